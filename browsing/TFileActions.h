// The file actions on the call grid in view (the logger grid over the Calls table, or the
// search grid over the search result): "Memo...", "Delete File(s)...", "Move to...", "Copy to
// folder..." and "Email wav file to...", and the enabled states of the file and player actions
// for the current row. An action works on the grid's target rows
// (its selected rows in selection order, or its current row): the selection is cleared and the
// calls store changes their Calls records (TCallsStore::SetMemo, MoveCalls, DeleteCalls: in the
// search view a row stands for the Calls record with the same callID; more than four rows show
// the progress bar; both grids' display is suspended meanwhile, the table is written to its file,
// both views are brought up to date and the grid's rows go back to the row they were on, after a
// delete the row that took its place, before the display resumes; the grids' current rows follow
// their datasets' records when it does). "Copy to folder..." copies on a worker thread of its own
// (a TBackgroundJob, with its window and Cancel), and the mail hand-off does not wait for the mail
// program. Main thread only (the copy's worker touches only the files and what it was given).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "TBackgroundJob.h"
#include "TCallsStore.h"
#include "TMailHandOff.h"
#include "TPlayer.h"

class ICallRows;
struct TLiveSettings;
class TfmPelmorantDB;

class TFileActions : public QObject {
    Q_OBJECT
public:
    enum class View { Logger, Search };
    struct States {
        bool Player = false;    // play, stop, pause, to start, rewind, fast forward, to end
        bool Edit = false;      // "Memo...", "Move to...", "Delete File(s)...", "Select all"
        bool CopyMail = false;  // "Copy to folder...", "Email wav file to..."
        bool Print = false;     // "Print Preview", "Print..." (with a Logger or Search view)
        bool operator==(const States&) const = default;
    };

    TFileActions(TfmPelmorantDB& db, TLiveSettings& settings, ICallRows& logger, ICallRows& search,
                 QObject* parent = nullptr);

    // The grid in view.
    std::function<View()> ViewInUse;
    std::function<void(int step, int steps)> Progress;  // step -1: hide

    // Recomputes the states for the current row of the grid in view.
    void UpdateFileActions();
    const States& Current() const { return states_; }

    void Memo();
    void DeleteFiles();
    // Sets the folder of the target rows' calls (what "Move to..." and a drop on the tree do).
    void MoveTo(const QString& folderId);
    // Copies the target rows' recordings into `folder`, on a worker thread: returns at once,
    // and copyFinished() says when the copy has ended. A file of the same name there is
    // replaced only when the user says so (Yes, No, Yes to all or Cancel, asked once per file
    // on the main thread while the worker waits; `confirmedName` was already agreed to in the
    // save dialog), and only by a whole copy: a copy that fails (full disk, read-only folder,
    // missing recording) leaves the old file as it was. A file that is its own target (the
    // recordings folder itself) is left as it is. The job's Cancel stops the copy: the file in
    // progress leaves nothing behind, the files already copied stay. The failures are shown
    // together at the end and logged one line each. Nothing starts while a copy runs.
    void CopyToFolder(const QString& folder, const QString& confirmedName = QString());
    // The copy running, if any.
    TBackgroundJob* CopyJob() const { return copyJob_; }
    // The current row of the grid in view as the player takes it; none without a row.
    std::optional<TPlayer::Call> CurrentCall() const;
    // The name the copy dialog suggests: the current row's file, or "Selected Files".
    QString CopySuggestion() const;
    // The target rows' recordings attached to a new message in the mail program ("SMDR" rows
    // passed over; a missing file is said and the others attached), handed over without waiting
    // for the mail program. False when there is no mail program to start (said to the user); a
    // failure xdg-email reports when it ends is said then.
    bool EmailFiles();
    TMailHandOff& MailHandOff() { return mail_; }
    // The body of that message.
    static QString MailBody();

signals:
    void statesChanged();
    // A copy to a folder has ended (its failures shown).
    void copyFinished();

private:
    View InUse() const { return ViewInUse ? ViewInUse() : View::Logger; }
    // The rows of the grid in `view`, as the calls store shows them.
    TDatasetRows Rows(View view) const;
    // Has the store change the calls of the target rows (`change` returns the engine's error),
    // with the steps the header tells.
    void ChangeTargets(
        const std::function<QString(TCallsStore::Rows in, const std::vector<int>& rows)>& change);

    // The recording file names of the target rows, read from the grid's own rows.
    QStringList TargetFileNames();
    ICallRows& GridInUse() const;

    TfmPelmorantDB& db_;
    TLiveSettings& settings_;
    ICallRows& logger_;
    ICallRows& search_;
    States states_;
    TMailHandOff mail_;
    QPointer<TBackgroundJob> copyJob_;
};
