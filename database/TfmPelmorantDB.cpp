/*
 * Defines the field layouts of the Calls, Channels, Alarms and Tree tables and opens them at
 * start. A table file that exists is opened, a missing one is created from its layout, and one
 * that fails to load whole is salvaged first, with each result kept in Salvaged for SalvageReport.
 * The folder tree is then loaded from a legacy Tree.ini when one exists, or else from the Tree
 * table, and a "Main" root is added when it has no folders. Calls whose folder is not in the tree
 * are moved to Main. BackupDatabaseFiles writes the backupDB copies that salvage reads from.
 */
#include "TfmPelmorantDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cfenv>
#include <cmath>

#include "DatabaseTexts.h"
#include "SystemFormat.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TPelmGlobals.h"
#include "TUniqueId.h"
#include "TVolgaEnv.h"

namespace {

using FT = TFieldType;

}  // namespace

// The defs are used to create a missing Calls.d and to build an empty image when salvage finds
// neither file nor copy; with the generated fields there are 26 in all.
std::vector<TVolgaFieldDef> TfmPelmorantDB::CallsFields() {
    std::vector<TVolgaFieldDef> d = {
        {"callID", FT::ftString, 10},      {"Channel", FT::ftInteger, 0},
        {"FolderId", FT::ftString, 20},    {"Date", FT::ftDate, 0},
        {"startTime", FT::ftTime, 0},      {"stopTime", FT::ftTime, 0},
        {"inOut", FT::ftInteger, 0},       {"dtmf", FT::ftString, 20},
        {"callerID", FT::ftString, 20},    {"Memo", FT::ftString, 255},
        {"mediumLabel", FT::ftString, 64}, {"mediumType", FT::ftInteger, 0},
        {"fileName", FT::ftString, 25},    {"fileSize", FT::ftInteger, 0},
    };
    for (int i = 1; i <= 4; ++i) d.push_back({"bool" + std::to_string(i), FT::ftBoolean, 0});
    for (int i = 1; i <= 4; ++i) d.push_back({"st" + std::to_string(i), FT::ftString, 255});
    for (int i = 1; i <= 4; ++i) d.push_back({"real" + std::to_string(i), FT::ftFloat, 0});
    return d;
}

// Ten named fields, then an enable flag, start time, stop time and full-time flag for each of days
// D1 to D7, then the spare fields: 54 fields in all.
std::vector<TVolgaFieldDef> TfmPelmorantDB::ChannelsFields() {
    std::vector<TVolgaFieldDef> d = {
        {"Channel", FT::ftInteger, 0},       {"Tag", FT::ftString, 20},
        {"Operation", FT::ftBoolean, 0},     {"Trigger", FT::ftInteger, 0},
        {"LevelOn", FT::ftInteger, 0},       {"RunOn", FT::ftInteger, 0},
        {"RecordingGain", FT::ftInteger, 0}, {"PlayGain", FT::ftInteger, 0},
        {"DtrmVoltage", FT::ftInteger, 0},   {"AGC", FT::ftBoolean, 0},
    };
    for (int day = 1; day <= 7; ++day) {
        std::string p = "D" + std::to_string(day);
        d.push_back({p + "En", FT::ftBoolean, 0});
        d.push_back({p + "Start", FT::ftTime, 0});
        d.push_back({p + "Stop", FT::ftTime, 0});
        d.push_back({p + "FullTime", FT::ftBoolean, 0});
    }
    for (int i = 1; i <= 4; ++i) d.push_back({"Int" + std::to_string(i), FT::ftInteger, 0});
    for (int i = 1; i <= 4; ++i) d.push_back({"Bool" + std::to_string(i), FT::ftBoolean, 0});
    d.push_back({"st1", FT::ftString, 8});
    d.push_back({"st2", FT::ftString, 24});
    d.push_back({"st3", FT::ftString, 96});
    d.push_back({"st4", FT::ftString, 256});
    for (int i = 1; i <= 4; ++i) d.push_back({"real" + std::to_string(i), FT::ftFloat, 0});
    return d;
}

std::vector<TVolgaFieldDef> TfmPelmorantDB::AlarmsFields() {
    return {{"Time", FT::ftDateTime, 0}, {"Type", FT::ftInteger, 0}, {"Msg", FT::ftString, 255}};
}

std::vector<TVolgaFieldDef> TfmPelmorantDB::TreeFields() {
    return {{"FolderID", FT::ftString, 10},
            {"NodeText", FT::ftString, 255},
            {"NodePos", FT::ftString, 255},
            {"Expanded", FT::ftBoolean, 0}};
}

// The three tables are bound to dbPelmorant, and the Calls table is reached through calls_.
TfmPelmorantDB::TfmPelmorantDB(TPelmGlobals& globals, TLiveSettings& settings, QObject* parent)
    : QObject(parent),
      tblChannels(&dbPelmorant),
      tblAlarms(&dbPelmorant),
      tblTree(&dbPelmorant),
      globals_(globals),
      settings_(settings),
      calls_(*this, globals, settings) {
    dbPelmorant.FormatSettings = SystemFormat();

    tblChannels.Name = "tblChannels";
    tblAlarms.Name = "tblAlarms";
    // TypeSt exists only as a calculated field, filled by AlarmsCalcFields each time a record's
    // fields are calculated.
    tblAlarms.AddCalcField("TypeSt", FT::ftString, 20);
    tblAlarms.OnCalcFields = [this](TVolgaDataset& ds) { AlarmsCalcFields(ds); };
    tblTree.Name = "tblTree";
}

TfmPelmorantDB::~TfmPelmorantDB() {
    calls_.Close();
    // Each close has its own try so that one failing table does not leave the others open or let
    // an exception leave the destructor.
    for (TVolgaDataset* t :
         std::initializer_list<TVolgaDataset*>{&tblChannels, &tblAlarms, &tblTree}) {
        try {
            t->Close();
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Calculated fields and file names

void TfmPelmorantDB::AlarmsCalcFields(TVolgaDataset& ds) {
    static const char* const kTypes[] = {"Hardware", "HddFull", "OverTime", "Software", "Thread"};
    int64_t t = ds.FieldByName("Type").AsInteger();
    // A Type outside 0 to 4 leaves TypeSt unset.
    if (t >= 0 && t <= 4) ds.FieldByName("TypeSt").SetAsString(kTypes[t]);
}

// Rejects empty names, path separators of either kind, "." and "..", and embedded NULs, so a
// stored name cannot reach outside the recordings folder.
bool TfmPelmorantDB::IsSafeFileName(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains('/') && !fileName.contains('\\') &&
           fileName != "." && fileName != ".." && !fileName.contains(QChar(0));
}

QString TfmPelmorantDB::RecordingPath(const QString& fileName) const {
    if (!IsSafeFileName(fileName)) return QString();
    // No separator is inserted, so the path is right only when edtFolder ends with one; an unsafe
    // name gives an empty path.
    return settings_.edtFolder + fileName;
}

// ---------------------------------------------------------------------------------------------
// Opening

void TfmPelmorantDB::OpenOrCreate(TVolgaTable& table, const QString& fileName,
                                  const std::vector<TVolgaFieldDef>& defs, bool& created) {
    table.SetTableName(fileName.toStdString());
    created = false;
    // Only an existing file is opened, and it is left on its first record; FieldDefs are set only
    // when the table is being created.
    if (QFileInfo::exists(globals_.AppDataDir + "/" + fileName)) {
        table.Open();
        table.First();
        return;
    }
    table.FieldDefs = defs;
    table.CreateTable();
    created = true;
}

bool TfmPelmorantDB::OpenDatabase() {
    dbPelmorant.SetDatabasePath(globals_.AppDataDir.toStdString());
    dbPelmorant.DateFormat = "mm/dd/yyyy";
    DateInUse = {};
    // Each OpenOrCreate resets `created`, so after all four tables it tells only whether Tree.d
    // was new.
    bool created = false;
    try {
        // The key of each table's records (none for the tree: its order is its structure).
        OpenOrSalvage(calls_.tblCalls_, "Calls.d", CallsFields(), "callID", created);
        if (QFileInfo::exists(globals_.AppDataDir + "/Folders.d"))
            QFile::rename(globals_.AppDataDir + "/Folders.d",
                          globals_.AppDataDir + "/Folders.d.bak");
        OpenOrSalvage(tblChannels, "Channels.d", ChannelsFields(), "Channel", created);
        OpenOrSalvage(tblAlarms, "Alarms.d", AlarmsFields(), "", created);
        OpenOrSalvage(tblTree, "Tree.d", TreeFields(), "", created);
    } catch (const std::exception& e) {
        // The table that failed and those after it stay closed; start-up goes on.
        ShowMessage(QString::fromUtf8(e.what()));
        return true;
    }
    const QString treeIni = globals_.AppDataDir + "/Tree.ini";
    const bool haveIni = QFileInfo::exists(treeIni);
    // A new tree table with no INI to import starts with a single "Main" folder, which cannot be
    // renamed.
    if (created && !haveIni) {
        Tree.Clear();
        QStandardItem* main = Tree.AddChild(nullptr, "Main", GenerateUniqueId());
        main->setEditable(false);
        Tree.ToTable(tblTree);
    }
    if (haveIni) {
        TIniFile ini(treeIni);
        if (!Tree.FromIni(ini)) {
            ShowMessage(DatabaseTexts::kTreeFromIniFailed);
            globals_.StartupAbort = true;
            return false;
        }
        // The old .bak is removed first because QFile::rename does not overwrite. Once imported,
        // the tree is written to the Tree table, so the next start reads the table.
        QFile::remove(treeIni + ".bak");
        QFile::rename(treeIni, treeIni + ".bak");
        globals_.TreeIni.reset();
        Tree.ToTable(tblTree);
    } else if (!Tree.FromTable(tblTree)) {
        ShowMessage(DatabaseTexts::kTreeFromTableFailed);
        globals_.StartupAbort = true;
        return false;
    }
    if (Tree.Count() == 0) {
        // A tree table with no folder left (emptied, or nothing of it could be read): Main
        // again, so that every call is filed into a folder.
        QStandardItem* main = Tree.AddChild(nullptr, "Main", GenerateUniqueId());
        main->setEditable(false);
        Tree.ToTable(tblTree);
    }
    // The first root is taken as Main, the folder that lost calls are moved into.
    if (QStandardItem* first = Tree.FirstRoot()) MainFolderId = TFolderTree::FolderId(first);
    if (!Salvaged.isEmpty()) ShowLostFoldersInMain();
    return true;
}

void TfmPelmorantDB::OpenOrSalvage(TVolgaTable& table, const QString& fileName,
                                   const std::vector<TVolgaFieldDef>& defs, const char* key,
                                   bool& created) {
    try {
        OpenOrCreate(table, fileName, defs, created);
        return;
    } catch (const std::exception&) {
        // A file that does not load whole is salvaged (what it and its copy still hold), then
        // opened as the salvage left it; any other failure stands.
        const QString path = globals_.AppDataDir + "/" + fileName;
        // A missing file, or one that loads whole, means the failure lies elsewhere, so the
        // exception is passed on unchanged.
        if (!QFileInfo::exists(path) || TTableSalvage::Loads(path, nullptr)) throw;
        Salvaged << TTableSalvage::Salvage(globals_.AppDataDir, fileName, defs, key);
    }
    // Opening the salvaged file may still throw, and then OpenDatabase's handler stops opening the
    // remaining tables.
    OpenOrCreate(table, fileName, defs, created);
}

// Calls whose folder is not in the tree (the tree was rebuilt or taken from an older copy)
// would be in no folder, and no view would show them: Main takes them.
void TfmPelmorantDB::ShowLostFoldersInMain() {
    // Moving calls needs the calls open, the tree table active and a known Main folder; otherwise
    // nothing is moved and CallsMovedToMain keeps its value.
    if (!calls_.IsOpen() || !tblTree.Active() || MainFolderId.isEmpty()) return;
    QSet<QString> folders;
    for (int i = 0; i < Tree.Count(); ++i) folders.insert(TFolderTree::FolderId(Tree.NodeAt(i)));
    CallsMovedToMain = calls_.MoveLostCalls(folders, MainFolderId);
}

QStringList TfmPelmorantDB::SalvageReport(int callsFromRecordings) const {
    QStringList lines;
    for (const TTableSalvage::Result& r : Salvaged) {
        lines << QString(DatabaseTexts::kTableDamaged).arg(r.FileName, r.Reason);
        // When the new table could not be written, only the error is reported, since nothing was
        // kept aside or recovered.
        if (!r.Error.isEmpty()) {
            lines << QString(DatabaseTexts::kTableNotReplaced).arg(r.Error);
            continue;
        }
        lines << QString(DatabaseTexts::kDamagedKeptAs).arg(r.KeptAs);
        // The total is the sum of the two sources, e.g. 120 from the file and 5 from the copy
        // gives 125.
        lines << QString(DatabaseTexts::kRecordsRecovered)
                     .arg(r.FromFile + r.FromCopy)
                     .arg(r.FromFile)
                     .arg(r.FromCopy);
        if (r.Skipped > 0) lines << QString(DatabaseTexts::kRecordsSkipped).arg(r.Skipped);
    }
    // With no salvaged table there is no report, even when calls were taken from recordings or
    // moved to Main.
    if (lines.isEmpty()) return lines;
    if (callsFromRecordings > 0)
        lines << QString(DatabaseTexts::kCallsFromRecordings).arg(callsFromRecordings);
    if (CallsMovedToMain > 0) lines << QString(DatabaseTexts::kCallsToMain).arg(CallsMovedToMain);
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Sizes and copies

int TfmPelmorantDB::RoundFileSizeKb(qint64 bytes) {
    // The rounding mode is set for nearbyint and then restored, so the rest of the program keeps
    // its own mode. Ties go to even: 1536 bytes (1.5 KB) gives 2, and 2560 bytes (2.5 KB) also
    // gives 2.
    int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double kb = std::nearbyint(static_cast<double>(bytes) / 1024.0);
    std::fesetround(old);
    return static_cast<int>(kb);
}

void TfmPelmorantDB::BackupDatabaseFiles() {
    const QString dir = globals_.AppDataDir + "/backupDB";
    TPelmGlobals::MakePrivateDir(dir);
    // Each file is copied on its own and copy errors are ignored, so one missing file does not
    // stop the others. These copies are what TTableSalvage reads from backupDB.
    for (const char* name : {"Channels.d", "Calls.d", "Alarms.d", "Tree.d", "Filtered.d"}) {
        std::string error;
        TVolgaEnv::Default()->CopyFile((globals_.AppDataDir + "/" + name).toStdString(),
                                       (dir + "/" + name).toStdString(), error);
    }
}
