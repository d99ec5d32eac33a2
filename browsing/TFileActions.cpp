/*
 * Carries out the file actions on whichever grid ViewInUse names, reading rows from the store's
 * search result or shown calls. Memo, delete and move go through ChangeTargets, which takes the
 * target rows, clears the selection, lets the store change the records, shows its error and
 * recomputes the action states. Copy to folder passes the file names to CopyRecordings in a
 * TBackgroundJob; a shared CopyOutcome is read in the finished handler, and copyJob_ blocks a
 * second copy meanwhile. Email collects the existing recording paths for the mail hand-off.
 */
#include "TFileActions.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "BrowsingTexts.h"
#include "CoreTexts.h"
#include "DatabaseTexts.h"
#include "ICallRows.h"
#include "TEventLog.h"
#include "TFileOps.h"
#include "TLiveSettings.h"
#include "TMailHandOff.h"
#include "TMessages.h"
#include "TfmPelmorantDB.h"

TFileActions::TFileActions(TfmPelmorantDB& db, TLiveSettings& settings, ICallRows& logger,
                           ICallRows& search, QObject* parent)
    : QObject(parent), db_(db), settings_(settings), logger_(logger), search_(search) {
    // The hand-off reports only when the mail program ends; an empty failure text means it went
    // well.
    connect(&mail_, &TMailHandOff::ended, this, [](const QString& failure) {
        if (!failure.isEmpty()) ShowMessage(failure);
    });
}

ICallRows& TFileActions::GridInUse() const {
    return InUse() == View::Search ? search_ : logger_;
}

TDatasetRows TFileActions::Rows(View view) const {
    return view == View::Search ? db_.Calls().SearchResult() : db_.Calls().ShownCalls();
}

void TFileActions::UpdateFileActions() {
    const TDatasetRows set = Rows(InUse());
    States s;
    if (set.Active() && set.RecordCount() > 0) {
        // A row whose file name is the SMDR marker has no recording: editing and printing stay on,
        // while play, copy and mail are off.
        const bool smdr = set.Text("fileName") == DatabaseTexts::kSmdr;
        s.Edit = true;
        s.Player = s.CopyMail = !smdr;
        s.Print = true;  // the main window narrows it to the Logger and Search views
    }
    // statesChanged fires only when at least one flag actually changed.
    if (s == states_) return;
    states_ = s;
    emit statesChanged();
}

std::optional<TPlayer::Call> TFileActions::CurrentCall() const {
    const TDatasetRows set = Rows(InUse());
    if (!set.Active() || set.RecordCount() == 0) return std::nullopt;
    // The label and file name are trimmed; date, time and memo are passed as the dataset holds
    // them.
    return TPlayer::Call{set.Text("mediumLabel").trimmed(), set.Text("fileName").trimmed(),
                         set.Text("Date"), set.Text("startTime"), set.Text("Memo")};
}

void TFileActions::Memo() {
    const TDatasetRows set = Rows(InUse());
    if (!set.Active() || set.RecordCount() == 0) return;
    const QString current = set.Text("Memo");
    const QString text = InputBox(BrowsingTexts::kMemoCaption, QString(), current);
    // Compared with the current row's memo only, also for a multi-selection.
    if (text == current) return;
    // text is captured by reference, which holds because ChangeTargets runs the change before Memo
    // returns.
    ChangeTargets([this, &text](TCallsStore::Rows in, const std::vector<int>& rows) {
        return db_.Calls().SetMemo(in, rows, text, Progress);
    });
}

void TFileActions::DeleteFiles() {
    const TDatasetRows set = Rows(InUse());
    if (!set.Active() || set.RecordCount() == 0) return;
    if (!ConfirmMessage(BrowsingTexts::kDeleteQuestion)) return;
    ChangeTargets([this](TCallsStore::Rows in, const std::vector<int>& rows) {
        return db_.Calls().DeleteCalls(in, rows, Progress);
    });
}

void TFileActions::MoveTo(const QString& folderId) {
    if (folderId.isEmpty()) return;
    ChangeTargets([this, &folderId](TCallsStore::Rows in, const std::vector<int>& rows) {
        return db_.Calls().MoveCalls(in, rows, folderId, Progress);
    });
}

QStringList TFileActions::TargetFileNames() {
    const TDatasetRows set = Rows(InUse());
    QStringList names;
    if (!set.Active() || set.RecordCount() == 0) return names;
    // The field number is looked up once and each target row is read by index, without moving the
    // dataset. Indexes beyond the record count are skipped, so a stale selection yields fewer
    // names.
    const int field = set.FieldNo("fileName");
    for (int r : GridInUse().TargetRows()) {
        if (r < 0 || r >= set.RecordCount()) continue;
        names << QString::fromStdString(set.TextAt(r, field)).trimmed();
    }
    return names;
}

QString TFileActions::CopySuggestion() const {
    const TDatasetRows set = Rows(InUse());
    // With more than one target row the placeholder is returned even before the dataset is
    // checked.
    if (GridInUse().TargetRows().size() > 1) return BrowsingTexts::kSelectedFiles;
    if (!set.Active() || set.RecordCount() == 0) return QString();
    return set.Text("fileName").trimmed();
}

namespace {

// What a copy to a folder did, handed from its worker to the main thread at its end.
struct CopyOutcome {
    QStringList Failed;  // a line each for the user
    QStringList Logged;  // a line each for the event log
};

// The copy's worker: each recording into `folder`, asking on the main thread before a file of
// its name is replaced.
void CopyRecordings(TBackgroundJob& job, const QStringList& names, const QString& recordings,
                    const QString& folder, const QString& confirmedName, CopyOutcome& outcome) {
    const QStringList buttons{BrowsingTexts::kYes, BrowsingTexts::kNo, BrowsingTexts::kYesToAll,
                              BrowsingTexts::kCancel};
    const int count = static_cast<int>(names.size());
    bool replaceAll = false;
    // Cancel is checked before each file, and Report follows each name, skipped ones included;
    // with 3 names the bar goes 1/3, 2/3, 3/3.
    for (int i = 0; i < count && !job.Cancelled(); job.Report(++i, count)) {
        const QString& name = names[i];
        // SMDR rows and names failing IsSafeFileName are passed over without an entry in the
        // outcome.
        if (name == DatabaseTexts::kSmdr || !TfmPelmorantDB::IsSafeFileName(name)) continue;
        const QString from = recordings + name;
        const QString to = QDir(folder).filePath(name);
        const QFileInfo source(from), target(to);
        // A question is asked only when the source exists and something, even a dangling link,
        // already sits at the target.
        if (source.exists() && (target.exists() || target.isSymLink())) {
            // Already where it goes (the recordings folder itself).
            if (source.canonicalFilePath() == target.canonicalFilePath()) continue;
            // confirmedName was already agreed to in the save dialog, and after "Yes to all" no
            // further file is asked about.
            if (!replaceAll && name != confirmedName) {
                const QString question = QString(BrowsingTexts::kReplaceQuestion).arg(to);
                // Answers index the buttons: 0 Yes, 1 No, 2 Yes to all, 3 Cancel. Cancel, or any
                // other index, ends the copy.
                const std::optional<int> answer = job.OnMain<int>([question, buttons] {
                    return TMessages::Instance().Choose(question, buttons);
                });
                if (!answer) return;         // cancelled meanwhile
                if (*answer == 1) continue;  // this one is left alone
                if (*answer != 0 && *answer != 2) return;
                replaceAll = *answer == 2;
            }
        }
        // A missing recording fails here with the system's reason too.
        QString error;
        if (TFileOps::CopyReplacing(from, to, &error, [&job] { return job.Cancelled(); })) continue;
        // A Cancel during the copy records no failure for the file in progress.
        if (job.Cancelled()) return;  // the file in progress left nothing behind
        outcome.Failed << QString(BrowsingTexts::kCopyFailedFile).arg(name, error);
        outcome.Logged << QString(BrowsingTexts::kCopyFailedLog).arg(name, folder, error);
    }
}

}  // namespace

void TFileActions::CopyToFolder(const QString& folder, const QString& confirmedName) {
    if (copyJob_) return;
    // The names are read on the main thread before the job starts; the worker gets its own copy of
    // the list.
    const QStringList names = TargetFileNames();
    auto outcome = std::make_shared<CopyOutcome>();
    auto* job = new TBackgroundJob(QString(BrowsingTexts::kCopyingJob).arg(folder), this);
    copyJob_ = job;
    connect(job, &TBackgroundJob::finished, this, [this, job, outcome, folder] {
        job->deleteLater();
        copyJob_ = nullptr;
        for (const QString& line : outcome->Logged) LogGeneral(line);
        // Unlike ChangeTargets, the copy clears the selection only at its end.
        GridInUse().ClearRowSelection();
        if (!outcome->Failed.isEmpty())
            ShowMessage(QString(BrowsingTexts::kCopyFailed).arg(folder) + "\n" +
                        outcome->Failed.join('\n'));
        emit copyFinished();
    });
    job->Start([names, recordings = settings_.edtFolder, folder, confirmedName,
                outcome](TBackgroundJob& self) {
        CopyRecordings(self, names, recordings, folder, confirmedName, *outcome);
    });
}

QString TFileActions::MailBody() {
    return QString(BrowsingTexts::kMailBodyStart) + CoreTexts::kAppTitle + "\n" +
           BrowsingTexts::kProductAddress + "\n";
}

bool TFileActions::EmailFiles() {
    if (!states_.CopyMail) return false;
    QStringList attachments;
    for (const QString& name : TargetFileNames()) {
        if (name == DatabaseTexts::kSmdr) continue;
        const QString path = db_.RecordingPath(name);
        // A missing recording is reported by name, and the others are still attached.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            attachments << path;
        else
            ShowMessage(QString(BrowsingTexts::kFileNotFound).arg(name));
    }
    // A multi-selection is cleared once its names are taken; a single current row is left as it
    // is.
    if (GridInUse().TargetRows().size() > 1) GridInUse().ClearRowSelection();
    QString error;
    if (mail_.Compose(MailBody(), attachments, &error)) return true;
    ShowMessage(error);
    return false;
}

void TFileActions::ChangeTargets(
    const std::function<QString(TCallsStore::Rows in, const std::vector<int>& rows)>& change) {
    const View view = InUse();
    ICallRows& grid = view == View::Search ? search_ : logger_;
    // The rows are read before the selection is cleared, since clearing it would leave only the
    // current row as the target.
    const std::vector<int> rows = grid.TargetRows();
    if (rows.empty()) return;
    // The rows are taken: the selection goes.
    grid.ClearRowSelection();
    const QString error =
        change(view == View::Search ? TCallsStore::Rows::Search : TCallsStore::Rows::Calls, rows);
    if (!error.isEmpty()) ShowMessage(error);
    UpdateFileActions();
}
