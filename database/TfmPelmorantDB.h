// The calls database module: the database object and every table of the program (the calls in
// its calls store, TCallsStore, the one place where calls change), the folder tree, the salvage
// of damaged tables at start and the database copies. Needs QtCore only; its developer window is
// TfmCallsDbWindow. Main thread only: workers reach the tables through TTableSteps.
#pragma once

#include <QObject>
#include <QString>

#include "TCallsStore.h"
#include "TFolderTree.h"
#include "TTableSalvage.h"
#include "TVolgaDatabase.h"
#include "TVolgaTable.h"

class TIniFile;
struct TLiveSettings;
class TPelmGlobals;

class TfmPelmorantDB : public QObject {
    Q_OBJECT
public:
    TfmPelmorantDB(TPelmGlobals& globals, TLiveSettings& settings, QObject* parent = nullptr);
    ~TfmPelmorantDB() override;  // closes the tables

    TVolgaDatabase dbPelmorant;
    TVolgaTable tblChannels;
    TVolgaTable tblAlarms;
    TVolgaTable tblTree;
    TFolderTree Tree;
    QString MainFolderId;
    TDateInUse DateInUse;

    // Opens or creates the tables and loads the folder tree. Errors of a table that cannot be
    // opened are shown; false when the folder tree could not be loaded (start-up is then
    // aborted).
    bool OpenDatabase();
    // The calls: the Calls table, the storage runs' cursor over it and the search result.
    TCallsStore& Calls() { return calls_; }
    const TCallsStore& Calls() const { return calls_; }
    // The tables that could not be loaded at this start and what became of them; the calls
    // whose folder was lost and that Main shows now.
    QList<TTableSalvage::Result> Salvaged;
    int CallsMovedToMain = 0;
    // What the user is told, once, of the tables salvaged (empty when none was), with the calls
    // filed again from their recordings.
    QStringList SalvageReport(int callsFromRecordings) const;
    void BackupDatabaseFiles();

    // The recording of a Calls record, or empty when its file name would leave the recordings
    // folder (a damaged or hostile table).
    QString RecordingPath(const QString& fileName) const;
    static bool IsSafeFileName(const QString& fileName);
    // Size of a recording in KiB: bytes / 1024, halves rounded to even.
    static int RoundFileSizeKb(qint64 bytes);

    // Field layouts of the tables.
    static std::vector<TVolgaFieldDef> CallsFields();
    static std::vector<TVolgaFieldDef> ChannelsFields();
    static std::vector<TVolgaFieldDef> AlarmsFields();
    static std::vector<TVolgaFieldDef> TreeFields();

private:
    void ShowLostFoldersInMain();

    void OpenOrCreate(TVolgaTable& table, const QString& fileName,
                      const std::vector<TVolgaFieldDef>& defs, bool& created);
    // OpenOrCreate; a damaged file is salvaged first (records keyed by `key`, if any).
    void OpenOrSalvage(TVolgaTable& table, const QString& fileName,
                       const std::vector<TVolgaFieldDef>& defs, const char* key, bool& created);
    void AlarmsCalcFields(TVolgaDataset& ds);

    TPelmGlobals& globals_;
    TLiveSettings& settings_;
    // After the tables it reads (the tree's, for the search's folder names).
    TCallsStore calls_;
};
