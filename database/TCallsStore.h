// The calls: the Calls table, the storage runs' cursor over it and the search result, owned here
// and changed only here. Everything runs on the main thread (the operations, the reading handles
// and the signals) except the record walk's worker methods (TRecordWalk: Restart, Next, Act,
// Save, Cancelled), which one worker thread calls; the walk hands each record step to
// TTableSteps, so the tables themselves are touched on the main thread only.
//
// What the program does to calls is an operation here: file a call, set memos, move calls to a
// folder, delete calls (or a folder's calls), set the medium of the recordings, show a folder's
// calls (the logger grid's filter), run, requery or close a search, prepare the export, walk the
// records for a storage run. The grids read rows through ShownCalls() and SearchResult(), and
// every rebuild of those rows is framed by a pair of signals (callsAboutToChange/callsChanged,
// searchAboutToChange/searchChanged) that the grid models follow to suspend their display.
// QtCore and the table engine only.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "ICallFiling.h"
#include "TDatasetRows.h"
#include "TRecordWalk.h"
#include "TVolgaQuery.h"
#include "TVolgaTable.h"

class QDate;
struct TLiveSettings;
class TPelmGlobals;
class TfmPelmorantDB;

class TCallsStore : public QObject, public ICallFiling {
    Q_OBJECT
public:
    // The rows a file action's row numbers count in: the shown calls or the search result.
    enum class Rows { Calls, Search };
    // A long change's progress: step of steps; step -1 when it is over.
    using Progress = std::function<void(int step, int steps)>;
    // What the repair at start does with a record (see FixMedia).
    enum class MediumFix { Keep, ToMain, Delete };

    // `db` is the database module the store belongs to: its database object, folder tree and
    // recordings folder.
    TCallsStore(TfmPelmorantDB& db, TPelmGlobals& globals, TLiveSettings& settings,
                QObject* parent = nullptr);
    ~TCallsStore() override;  // closes the datasets

    // Reading. The handles stay valid as long as the store; rows are read on the main thread.
    TDatasetRows ShownCalls();    // the Calls records of the folder shown
    TDatasetRows SearchResult();  // the last search's result (not active when there is none)
    bool IsOpen() const;          // the Calls table is open

    // Filing (ICallFiling): the Calls record of a kept call, or of a call recovered at start.
    void AddCall(const Tchannel& channel) override;
    void AddRecoveredCall(const Tchannel& channel, const QString& memo) override;
    QSet<QString> RecordedFileNames() const override;

    // The file actions on rows of `in` (row numbers as the grid shows them): a row of the search
    // result stands for the Calls record with its callID. More than four rows report progress.
    // The Calls table is written to its file, both row sets are brought up to date, and `in`'s
    // current row goes back to where it was (after a delete, the row that took its place). The
    // engine's error text, or empty.
    QString SetMemo(Rows in, const std::vector<int>& rows, const QString& memo,
                    const Progress& progress = {});
    QString MoveCalls(Rows in, const std::vector<int>& rows, const QString& folderId,
                      const Progress& progress = {});
    // The delete handler removes each recording and lowers the used space.
    QString DeleteCalls(Rows in, const std::vector<int>& rows, const Progress& progress = {});

    // The logger grid's folder: the shown calls are the folder's, the current row the last.
    // Nothing when the table is not open. Throws the engine's error.
    void ShowFolder(const QString& folderId);
    // Deletes every call of a folder with its recording and saves. Throws the engine's error.
    void DeleteFolderCalls(const QString& folderId);
    static QString FolderFilter(const QString& folderId);

    // The search: runs `statement` (the engine's error text, or empty; the result is then
    // closed), opens it again after calls changed, closes it.
    QString Search(const QString& statement);
    void RequerySearch();
    QString CloseSearch();

    // Every call back on the main storage medium ("Main storage medium", type 0), the table
    // written once; the used space is left as it is. Throws the engine's error.
    void ResetMediumLabels();
    // The repair at start: every Calls record from the last up (a deleted record moves no row
    // still to be looked at) through the runs' cursor; `fix` says what becomes of each: back on
    // the main medium, or deleted (its recording is the caller's business); a call on the main
    // medium ("Main storage medium", type 0) is kept without asking. Saved once when anything
    // changed. Throws the engine's error.
    void FixMedia(const std::function<MediumFix(const TRecordWalk::Record&)>& fix);
    // The storage runs' cursor is closed (no run walks it any more).
    void CloseWalk();
    // The calls whose folder is not in `folders` go to `folderId`; how many did.
    int MoveLostCalls(const QSet<QString>& folders, const QString& folderId);

    // The used space of the recordings on the main medium, in KiB; a large table reports its
    // progress (usedSpaceProgress) and lets events through meanwhile.
    int SumUsedSpace();
    // "Export data"'s table over Calls.d (its columns, named tblExport), in `database`, a
    // database object with the data folder and the formats of the program's. Both belong to the
    // caller, a worker thread may own them; the table is left closed.
    void PrepareExport(TVolgaDatabase& database, TVolgaTable& table) const;

    // For tests only: the datasets themselves, to set up and look at data directly.
    struct TestTables {
        TVolgaTable& Calls;
        TVolgaTable& Recycle;
        TVolgaQuery& Search;
    };
    TestTables ForTests() { return {tblCalls_, tblRecycle_, queSearch_}; }

signals:
    // A call was filed (its record saved) in the folder `folderId`; `channel` is its channel's
    // number. What reacts to filed calls listens here.
    void callFiled(int channel, const QString& folderId);
    // A channel whose call could not be filed properly leaves operation.
    void operationLost(int channel);
    // The software-error alarm and mail for a channel (sent when the settings ask for it).
    void softwareError(int channel);
    // After a call is filed, the folder tree's view shows the selected folder again; with an
    // empty folder shown, it expands the whole tree and selects its last node.
    void showSelectedFolder();
    void expandAllAndSelectLast();
    // The rows of the shown calls, or of the search result, are about to be rebuilt / were.
    void callsAboutToChange();
    void callsChanged();
    void searchAboutToChange();
    void searchChanged();
    // Summing the used space of a large table: `position` of `total` records; -1 when done.
    void usedSpaceProgress(int position, int total);

private:
    friend class TfmPelmorantDB;  // opens and closes the Calls table with the other tables
    friend class TRecordWalk;     // the walk's steps run on the runs' cursor

    // The about/changed signals of the shown calls (and of the search result) around a change,
    // the second also when it throws.
    class Changing {
    public:
        Changing(TCallsStore& store, bool calls, bool search);
        ~Changing();
        Changing(const Changing&) = delete;
        Changing& operator=(const Changing&) = delete;

    private:
        TCallsStore& store_;
        bool calls_;
        bool search_;
    };

    void Close();

    void FileCallRecord(const Tchannel& channel, const QDate& date, const QString* memo);
    static std::vector<TVolgaBookmark> RecordsOf(const TVolgaTable& calls, const QStringList& ids);
    QString ChangeRows(Rows in, const std::vector<int>& rows, const Progress& progress,
                       const std::function<void(TVolgaDataset& calls)>& change);
    TVolgaTable& OpenRecycle();
    void CallsCalcFields(TVolgaDataset& ds);
    void SearchCalcFields(TVolgaDataset& ds);
    void RemoveRecording(TVolgaDataset& ds);

    TfmPelmorantDB& db_;
    TPelmGlobals& globals_;
    TLiveSettings& settings_;
    TVolgaTable tblCalls_;
    // The storage runs' cursor: a clone of tblCalls_.
    TVolgaTable tblRecycle_;
    TVolgaQuery queSearch_;
};
