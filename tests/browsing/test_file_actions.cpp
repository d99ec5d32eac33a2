// The file actions without a window: the enabled states for no records, an "SMDR" row and an
// ordinary row; the memo rules; deleting with the recordings; the search view's rows standing
// for Calls records by callID; copying out on a worker, replacing a file only when the user says
// so, keeping it when the volume is full or read-only, and a Cancel that leaves no partial file;
// the mail hand-off, which does not wait for the mail program.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "BrowsingTexts.h"
#include "DatabaseFixture.h"
#include "ICallRows.h"
#include "TBackgroundJob.h"
#include "TFakeXdgEmail.h"
#include "TFileActions.h"
#include "TFullDisk.h"
#include "TMailHandOff.h"
#include "TReadOnlyFolder.h"
#include "Tchannel.h"
#include "TfmMoveTo.h"
#include "TfmPelmorantDB.h"

namespace {

class FakeRows : public ICallRows {
public:
    std::vector<int> Rows;
    int Cleared = 0;
    std::vector<int> TargetRows() const override { return Rows; }
    void SetCurrentRow(int) override {}
    void ClearRowSelection() override {
        ++Cleared;
        Rows.clear();
    }
};

class FileActionsTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        settings.cbxPostByDate = false;
        settings.cbxSaveCallerName = true;
        db = std::make_unique<TfmPelmorantDB>(globals, settings);
        ASSERT_TRUE(db->OpenDatabase());
        actions = std::make_unique<TFileActions>(*db, settings, logger, search);
        actions->ViewInUse = [this] { return view; };
    }
    // A call of `channel` with its recording of `kb` KiB and `memo`.
    void File(int channel, const QString& memo, int kb = 4) {
        Tchannel c;
        c.Number = channel;
        c.CallerId = "555" + QString::number(calls);
        c.CallerName = memo;
        c.StartTime = ToDateTime(QDateTime(QDate(2026, 12, 9), QTime(9, 0, calls)));
        c.StopTime = c.StartTime + 30 / 86400.0;
        c.FileName = QString("%1_20261209_0900%2.wav").arg(channel).arg(calls, 2, 10, QChar('0'));
        WriteRecording(c.FileName, kb * 1024);
        db->Calls().AddCall(c);
        ++calls;
    }
    QString MemoOfRow(int row) {
        TVolgaTable& t = db->Calls().ForTests().Calls;
        t.SetRecNo(row + 1);
        return QString::fromStdString(t.FieldByName("Memo").AsString());
    }
    static QByteArray Contents(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QByteArray TableFile() { return Contents(globals.AppDataDir + "/Calls.d"); }
    static void Write(const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(data), data.size());
    }
    static QStringList Entries(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // "Copy to folder..." to its end.
    void Copy(const QString& folder, const QString& confirmedName = QString()) {
        QSignalSpy finished(actions.get(), &TFileActions::copyFinished);
        actions->CopyToFolder(folder, confirmedName);
        ASSERT_TRUE(finished.wait(30000));
    }
    // The first call's recording copied into `folder`, which holds an older file of its name
    // and which `refuse` then makes refuse the copy, returning the reason the system gives. The
    // old file stays byte for byte, nothing is left beside it, and the failure is shown once and
    // logged once.
    void ExpectTheOldFileKept(const QString& folder, const std::function<QString()>& refuse) {
        const QString name = "0_20261209_090000.wav";
        const QByteArray old(3000, 'o');
        Write(folder + "/" + name, old);
        const QString reason = refuse();
        ASSERT_FALSE(reason.isEmpty());
        const QStringList entries = Entries(folder);
        messages.shown.clear();
        log.Clear();
        logger.Rows = {0};
        Copy(folder, name);  // agreed to in the save dialog
        EXPECT_EQ(Contents(folder + "/" + name), old);
        EXPECT_EQ(Entries(folder), entries);
        EXPECT_EQ(messages.shown, QStringList{QString(BrowsingTexts::kCopyFailed).arg(folder) +
                                              "\n" + name + ": " + reason});
        ASSERT_EQ(log.LineCount(), 1);
        EXPECT_TRUE(log.Lines().first().endsWith(
            "(" + QString(BrowsingTexts::kCopyFailedLog).arg(name, folder, reason) + ")"));
    }

    std::unique_ptr<TfmPelmorantDB> db;
    FakeRows logger, search;
    TFileActions::View view = TFileActions::View::Logger;
    std::unique_ptr<TFileActions> actions;
    int calls = 0;
};

}  // namespace

TEST_F(FileActionsTest, StatesFollowTheCurrentRowOfTheGridInView) {
    QSignalSpy changed(actions.get(), &TFileActions::statesChanged);
    actions->UpdateFileActions();
    EXPECT_EQ(actions->Current(), TFileActions::States{});  // no records: everything off
    EXPECT_EQ(changed.count(), 0);

    settings.cbxRecordCalls = 3;  // records only: the row's file is "SMDR"
    File(0, "smdr");
    settings.cbxRecordCalls = 2;
    File(1, "ordinary");
    db->Calls().ForTests().Calls.First();
    actions->UpdateFileActions();
    EXPECT_EQ(actions->Current(), (TFileActions::States{false, true, false, true}));
    db->Calls().ForTests().Calls.Last();
    actions->UpdateFileActions();
    EXPECT_EQ(actions->Current(), (TFileActions::States{true, true, true, true}));
    EXPECT_EQ(changed.count(), 2);

    // The search grid in view, with no result open.
    view = TFileActions::View::Search;
    actions->UpdateFileActions();
    EXPECT_EQ(actions->Current(), TFileActions::States{});
}

TEST_F(FileActionsTest, MemoRules) {
    File(0, "Ann");
    File(1, "Bob");
    File(0, "Cy");
    db->Calls().ForTests().Calls.SetRecNo(1);  // the current row: Ann
    const QByteArray before = TableFile();

    messages.inputOk = false;  // cancelled
    logger.Rows = {0, 2};
    actions->Memo();
    messages.inputOk = true;
    messages.inputAnswer = "Ann";  // the current row's own text: nothing changes for any row
    actions->Memo();
    EXPECT_EQ(TableFile(), before);
    EXPECT_EQ(MemoOfRow(2), "Cy");

    db->Calls().ForTests().Calls.SetRecNo(1);
    messages.inputAnswer = "call back";
    actions->Memo();
    EXPECT_EQ(MemoOfRow(0), "call back");
    EXPECT_EQ(MemoOfRow(1), "Bob");
    EXPECT_EQ(MemoOfRow(2), "call back");
    EXPECT_EQ(logger.Cleared, 1);

    // An empty memo is stored as one space; written to the file.
    db->Calls().ForTests().Calls.SetRecNo(2);
    logger.Rows = {1};
    messages.inputAnswer = "";
    actions->Memo();
    TfmPelmorantDB again(globals, settings);
    ASSERT_TRUE(again.OpenDatabase());
    again.Calls().ForTests().Calls.SetRecNo(2);
    EXPECT_EQ(again.Calls().ForTests().Calls.FieldByName("Memo").AsString(), " ");
}

TEST_F(FileActionsTest, DeletingTakesTheRecordingsAndTheirSpace) {
    File(0, "a", 4);
    File(1, "b", 8);
    File(0, "c", 16);
    const int used = globals.UsedSpaceKb.load();
    const QString second = settings.edtFolder + "1_20261209_090001.wav";
    ASSERT_TRUE(QFileInfo::exists(second));

    logger.Rows = {1, 2};
    messages.confirmAnswer = false;
    actions->DeleteFiles();
    EXPECT_EQ(db->Calls().ForTests().Calls.RecordCount(), 3);
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_EQ(messages.asked.first(), "Delete selected record(s)?");

    messages.confirmAnswer = true;
    actions->DeleteFiles();
    EXPECT_EQ(db->Calls().ForTests().Calls.RecordCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(settings.edtFolder + "0_20261209_090002.wav"));
    EXPECT_TRUE(QFileInfo::exists(settings.edtFolder + "0_20261209_090000.wav"));
    EXPECT_EQ(globals.UsedSpaceKb.load(), used - 24);
    TfmPelmorantDB again(globals, settings);
    ASSERT_TRUE(again.OpenDatabase());
    EXPECT_EQ(again.Calls().ForTests().Calls.RecordCount(), 1);
}

TEST_F(FileActionsTest, InTheSearchViewARowStandsForTheCallWithItsCallId) {
    for (int i = 0; i < 7; ++i) File(i % 2, "m" + QString::number(i));
    db->Calls().ForTests().Calls.SetFilter("Channel=1");
    db->Calls().ForTests().Calls.SetFiltered(true);
    db->Calls().ForTests().Search.SetSQL("SELECT * FROM calls WHERE calls.channel = 0");
    db->Calls().ForTests().Search.Open();
    ASSERT_EQ(db->Calls().ForTests().Search.RecordCount(), 4);
    view = TFileActions::View::Search;
    std::vector<std::pair<int, int>> progress;
    actions->Progress = [&](int step, int steps) { progress.push_back({step, steps}); };

    search.Rows = {3, 0, 1, 2, 3};  // more than four rows: the progress bar shows
    db->Calls().ForTests().Search.First();
    messages.inputAnswer = "seen";
    actions->Memo();
    EXPECT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back(), (std::pair<int, int>{-1, 0}));
    db->Calls().ForTests().Calls.SetFiltered(false);
    for (db->Calls().ForTests().Calls.First(); !db->Calls().ForTests().Calls.Eof();
         db->Calls().ForTests().Calls.Next()) {
        const bool channel0 = db->Calls().ForTests().Calls.FieldByName("Channel").AsInteger() == 0;
        EXPECT_EQ(db->Calls().ForTests().Calls.FieldByName("Memo").AsString() == "seen", channel0);
    }
    db->Calls().ForTests().Calls.SetFiltered(true);
    // The search result shows the change, and the logger's filter is as it was.
    db->Calls().ForTests().Search.First();
    EXPECT_EQ(db->Calls().ForTests().Search.FieldByName("Memo").AsString(), "seen");
    EXPECT_EQ(db->Calls().ForTests().Calls.RecordCount(), 3);
}

TEST_F(FileActionsTest, MovingSetsTheFolderInBothViews) {
    for (int i = 0; i < 3; ++i) File(0, "m");
    const QString folder = "OTHERFLD";
    logger.Rows = {0, 2};
    actions->MoveTo(QString());  // cancelled: nothing
    actions->MoveTo(folder);
    db->Calls().ForTests().Calls.SetFiltered(false);
    QStringList folders;
    for (db->Calls().ForTests().Calls.First(); !db->Calls().ForTests().Calls.Eof();
         db->Calls().ForTests().Calls.Next())
        folders << QString::fromStdString(
            db->Calls().ForTests().Calls.FieldByName("FolderId").AsString());
    EXPECT_EQ(folders, (QStringList{folder, db->MainFolderId, folder}));
}

TEST_F(FileActionsTest, CopyingRecordingsOutAndOntoThemselves) {
    File(0, "a", 4);
    settings.cbxRecordCalls = 3;
    File(1, "smdr");  // no recording: passed over
    settings.cbxRecordCalls = 2;
    File(0, "c", 8);
    QFile::remove(settings.edtFolder + "0_20261209_090002.wav");  // gone since
    File(1, "d", 2);
    QTemporaryDir out;
    db->Calls().ForTests().Calls.SetRecNo(1);
    logger.Rows = {0};
    EXPECT_EQ(actions->CopySuggestion(), "0_20261209_090000.wav");
    logger.Rows = {0, 1, 2, 3};
    EXPECT_EQ(actions->CopySuggestion(), "Selected Files");
    Copy(out.path());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              (QStringList{"0_20261209_090000.wav", "1_20261209_090003.wav"}));
    EXPECT_EQ(QFileInfo(out.path() + "/0_20261209_090000.wav").size(), 4 * 1024);
    EXPECT_EQ(logger.Cleared, 1);

    // The recording gone since is said; the SMDR row is not.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().contains("0_20261209_090002.wav"));
    EXPECT_FALSE(messages.shown.first().contains("SMDR"));

    // Into the recordings folder itself: every recording stays whole, and nothing is asked.
    logger.Rows = {0, 3};
    Copy(settings.edtFolder);
    EXPECT_EQ(QFileInfo(settings.edtFolder + "0_20261209_090000.wav").size(), 4 * 1024);
    EXPECT_EQ(QFileInfo(settings.edtFolder + "1_20261209_090003.wav").size(), 2 * 1024);
    EXPECT_TRUE(messages.choices.isEmpty());
}

TEST_F(FileActionsTest, AFileOfTheSameNameIsReplacedOnlyAfterAYes) {
    for (int i = 0; i < 3; ++i) File(0, "m", 4);
    const QStringList names{"0_20261209_090000.wav", "0_20261209_090001.wav",
                            "0_20261209_090002.wav"};
    // The answers by button: 0 Yes, 1 No, 2 Yes to all, 3 Cancel; none left: the box closed.
    struct Case {
        const char* what;
        QString confirmed;  // the name agreed to in the save dialog
        QList<int> answers;
        QString replaced;  // per file: Y replaced, N kept
        int asked;
    };
    const Case cases[] = {
        {"yes, then cancel: nothing more is copied", "", {0, 3}, "YNN", 2},
        {"no, then yes to all", "", {1, 2}, "NYY", 2},
        {"the box closed stops like cancel", "", {}, "NNN", 1},
        {"the name agreed to in the save dialog is not asked again", names[1], {1, 1}, "NYN", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        for (const QString& name : names) Write(out.filePath(name), "old");
        messages.choices.clear();
        messages.chooseAnswers = c.answers;
        logger.Rows = {0, 1, 2};
        Copy(out.path(), c.confirmed);
        QString replaced;
        for (const QString& name : names)
            replaced += QFileInfo(out.filePath(name)).size() == 4 * 1024 ? 'Y' : 'N';
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(messages.choices.size(), c.asked);
        EXPECT_EQ(messages.choices.first(),
                  QString(BrowsingTexts::kReplaceQuestion).arg(out.filePath(names[0])));
        EXPECT_EQ(Entries(out.path()), names);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FileActionsTest, ACopyOntoAFullOrReadOnlyVolumeKeepsTheOldFile) {
    File(0, "a", 200);
    {
        TFullDisk disk;
        // Some room, but less than the recording needs: the copy is cut short by the full disk.
        ExpectTheOldFileKept(disk.Path(), [&] {
            Write(disk.Path() + "/spare", QByteArray(64 * 1024, 's'));
            if (!disk.Fill() || !QFile::remove(disk.Path() + "/spare")) return QString();
            return QString(disk.RealFileSystem() ? "No space left on device" : "File too large");
        });
    }
    TReadOnlyFolder folder;
    ExpectTheOldFileKept(folder.Path(), [&] {
        if (!folder.Protect()) return QString();
        return QString(folder.RealFileSystem() ? "Read-only file system" : "Permission denied");
    });
}

TEST_F(FileActionsTest, TheCopyRunsOnAWorkerAndACancelLeavesNoPartialFile) {
    File(0, "a");
    File(1, "b");  // a pipe: the worker waits in it for its data, as on a slow medium
    File(0, "c");
    const QString slow = settings.edtFolder + "1_20261209_090001.wav";
    ASSERT_TRUE(QFile::remove(slow));
    ASSERT_EQ(::mkfifo(QFile::encodeName(slow).constData(), 0600), 0);
    QTemporaryDir out;
    logger.Rows = {0, 1, 2};
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    QSignalSpy finished(actions.get(), &TFileActions::copyFinished);
    actions->CopyToFolder(out.path());
    TBackgroundJob* job = actions->CopyJob();
    ASSERT_TRUE(job);
    QSignalSpy progress(job, &TBackgroundJob::progress);
    // The first file copied and said while the main thread goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !progress.isEmpty() && progress.last() == QVariantList{qint64(1), qint64(3)};
        },
        10000));
    const int ticked = ticks;
    // Part of the second file, then a Cancel.
    QFile pipe(slow);
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(pipe.write(QByteArray(1000, 'p')), 1000);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QFileInfoList entries =
                QDir(out.path()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
            return entries.size() == 2 && entries[0].fileName().startsWith(".copying-") &&
                   entries[0].size() == 1000;
        },
        10000));
    job->Cancel();
    ASSERT_EQ(pipe.write(QByteArray(1000, 'q')), 1000);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_GT(ticked, 1);  // the main thread ran on while the worker copied
    // The first file stays, the one in progress left nothing, the third was not begun.
    EXPECT_EQ(Entries(out.path()), QStringList{"0_20261209_090000.wav"});
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(logger.Cleared, 1);
}

TEST_F(FileActionsTest, EmailAttachesTheRecordingsThatExistThroughXdgEmail) {
    File(0, "a");
    settings.cbxRecordCalls = 3;
    File(1, "smdr");
    settings.cbxRecordCalls = 2;
    File(0, "c");
    QFile::remove(settings.edtFolder + "0_20261209_090002.wav");
    File(1, "d");
    db->Calls().ForTests().Calls.Last();
    actions->UpdateFileActions();
    TFakeXdgEmail mail;
    logger.Rows = {3, 1, 2, 0};
    QSignalSpy ended(&actions->MailHandOff(), &TMailHandOff::ended);
    EXPECT_TRUE(actions->EmailFiles());
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(mail.Arguments(),
              (QStringList{"--body", TFileActions::MailBody(), "--attach",
                           settings.edtFolder + "1_20261209_090003.wav", "--attach",
                           settings.edtFolder + "0_20261209_090000.wav"}));
    EXPECT_EQ(TFileActions::MailBody(), "Hello,\n\n\nRecorded with Pelmorant\n" +
                                            QString(BrowsingTexts::kProductAddress) + "\n");
    // The missing file is said, the SMDR row is not.
    EXPECT_EQ(messages.shown, QStringList{"file 0_20261209_090002.wav not found"});
    EXPECT_EQ(logger.Cleared, 1);
}

TEST_F(FileActionsTest, AMailProgramThatCannotTakeTheMessageIsSaid) {
    File(0, "a");
    actions->UpdateFileActions();
    const QString failed = BrowsingTexts::kMailFailed;
    struct Case {
        const char* what;
        int exitCode;
        bool staysOpen;  // until the test ends it
        QByteArray said;
        QString shown;  // at xdg-email's end
    };
    const Case cases[] = {
        {"a mail program that stays open, then ends", 0, true, "", ""},
        {"failed", 4, false, "", failed.arg(BrowsingTexts::kMailGeneralFailure)},
        {"failed while a mail program was open", 4, true, "",
         failed.arg(BrowsingTexts::kMailGeneralFailure)},
        {"no tool, with its reason", 3, false, "no method available",
         failed.arg(QString(BrowsingTexts::kMailNotSupported) + " (no method available)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        TFakeXdgEmail mail(c.exitCode, c.staysOpen, c.said);
        QSignalSpy ended(&actions->MailHandOff(), &TMailHandOff::ended);
        logger.Rows = {0};
        EXPECT_TRUE(actions->EmailFiles());
        if (c.staysOpen) {
            // Handed over, nothing said, and the window goes on while the mail program is open.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !mail.Arguments().isEmpty(); }, 10000));
            QTest::qWait(100);
            EXPECT_EQ(actions->MailHandOff().Running(), 1);
            EXPECT_TRUE(messages.shown.isEmpty());
            mail.Release();
        }
        ASSERT_TRUE(ended.wait(10000));
        EXPECT_EQ(actions->MailHandOff().Running(), 0);
        EXPECT_EQ(messages.shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
    // No xdg-email at all: said at once.
    messages.shown.clear();
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    logger.Rows = {0};
    EXPECT_FALSE(actions->EmailFiles());
    qputenv("PATH", path);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown.first().contains("xdg-email"));
}

TEST_F(FileActionsTest, TheMoveDialogGivesTheChosenFolderOrNothing) {
    TfmMoveTo dialog(db->Tree);
    EXPECT_EQ(dialog.windowTitle(), "Move");
    QTimer::singleShot(0, [&] { dialog.OkButton()->click(); });
    EXPECT_EQ(dialog.ChooseFolder(), db->MainFolderId);
    QTimer::singleShot(0, [&] { dialog.reject(); });
    EXPECT_EQ(dialog.ChooseFolder(), QString());
}
