/*
 * Keeps the recorded calls. tblCalls_ holds the Calls table filtered to one folder, queSearch_ a
 * SQL search over it, and tblRecycle_ a clone of tblCalls_ walked row by row for media runs. Calls
 * are filed from a channel by FileCallRecord. The memo, move and delete actions go through
 * ChangeRows, which finds the records and then refreshes both views. Each change sits inside a
 * Changing guard, which emits the about-to-change signals at its start and the changed signals
 * when it goes out of scope. Deleting a record removes its recording file through the
 * before-delete handlers.
 */
#include "TCallsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "DatabaseTexts.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TLiveSettings.h"
#include "TPelmGlobals.h"
#include "TUniqueId.h"
#include "Tchannel.h"
#include "TfmPelmorantDB.h"

namespace {

using FT = TFieldType;

// The fractional part of a TDateTime, its time of day: 45123.75 gives 0.75 (18:00); fabs keeps it
// positive for a negative value.
double TimeOfDay(TDateTime v) {
    return std::fabs(v - std::trunc(v));
}

// The length of the current record's call (one that ran past midnight stopped the next day).
double CallLength(TVolgaDataset& ds) {
    // Times are day fractions: start 0.98 (23:31) and stop 0.02 (00:28) give -0.96, and adding 1.0
    // gives 0.04, about 58 minutes.
    const double d =
        ds.FieldByName("stopTime").AsDateTime() - ds.FieldByName("startTime").AsDateTime();
    return d < 0 ? d + 1.0 : d;
}

// The current record's direction as text: inbound, outbound, or `third` for direction 2; an
// unknown direction leaves the field as it is.
void SetDirectionText(TVolgaDataset& ds, const char* third) {
    // Indexed by inOut: 0 inbound, 1 outbound, 2 the caller's third text.
    const char* texts[] = {DatabaseTexts::kInbound, DatabaseTexts::kOutbound, third};
    const int64_t inOut = ds.FieldByName("inOut").AsInteger();
    if (inOut >= 0 && inOut < 3) ds.FieldByName("callDir").SetAsString(texts[inOut]);
}

}  // namespace

// The about-to-change signals go out at once; the destructor sends the matching changed signals,
// also when an exception leaves the scope.
TCallsStore::Changing::Changing(TCallsStore& store, bool calls, bool search)
    : store_(store), calls_(calls), search_(search) {
    if (calls_) emit store_.callsAboutToChange();
    if (search_) emit store_.searchAboutToChange();
}

TCallsStore::Changing::~Changing() {
    if (calls_) emit store_.callsChanged();
    if (search_) emit store_.searchChanged();
}

TCallsStore::TCallsStore(TfmPelmorantDB& db, TPelmGlobals& globals, TLiveSettings& settings,
                         QObject* parent)
    : QObject(parent),
      db_(db),
      globals_(globals),
      settings_(settings),
      tblCalls_(&db.dbPelmorant),
      tblRecycle_(&db.dbPelmorant),
      queSearch_(&db.dbPelmorant) {
    tblCalls_.Name = "tblCalls";
    tblCalls_.GroupField = "FolderId";  // a folder's calls are read without a pass over all
    tblCalls_.KeyField = "callID";      // and a call is found by its callID without one
    tblCalls_.AddCalcField("duration", FT::ftTime).DisplayFormat = "hh:nn:ss";
    tblCalls_.AddCalcField("callDir", FT::ftString, 20);
    // duration and callDir are computed per record and not stored.
    tblCalls_.OnCalcFields = [this](TVolgaDataset& ds) { CallsCalcFields(ds); };
    // A delete from the calls table removes the recording and subtracts its fileSize from the used
    // space; a delete through the search only removes the file.
    tblCalls_.BeforeDelete = [this](TVolgaDataset& ds) {
        RemoveRecording(ds);
        globals_.UsedSpaceKb.fetch_sub(
            static_cast<int32_t>(ds.FieldByName("fileSize").AsInteger()));
    };
    tblRecycle_.Name = "tblRecycle";
    // tblRecycle_ is a clone of tblCalls_; OpenRecycle opens or rebuilds it.
    tblRecycle_.SetCloneDS(&tblCalls_);
    queSearch_.Name = "queSearch";
    queSearch_.SetSQL("select * from calls");
    queSearch_.Origin = "Calls";
    queSearch_.UniqueFieldNames = "callID";
    queSearch_.AddCalcField("duration", FT::ftString, 10);
    queSearch_.AddCalcField("callDir", FT::ftString, 20).DisplayWidth = 20;
    // Folder shows the tree node's NodeText, looked up in tblTree by the call's FolderId.
    queSearch_
        .AddLookupField("Folder", FT::ftString, 50, "FolderId", &db.tblTree, "FolderID", "NodeText")
        .Alignment = TFieldAlignment::taCenter;
    queSearch_.OnCalcFields = [this](TVolgaDataset& ds) { SearchCalcFields(ds); };
    // The search does not change the used space.
    queSearch_.BeforeDelete = [this](TVolgaDataset& ds) { RemoveRecording(ds); };
}

TCallsStore::~TCallsStore() {
    Close();
}

// Each dataset is closed on its own and any exception swallowed, so one failing close neither
// stops the others nor escapes the destructor.
void TCallsStore::Close() {
    for (TVolgaDataset* t :
         std::initializer_list<TVolgaDataset*>{&tblRecycle_, &tblCalls_, &queSearch_}) {
        try {
            t->Close();
        } catch (...) {
        }
    }
}

TDatasetRows TCallsStore::ShownCalls() {
    return &tblCalls_;
}

TDatasetRows TCallsStore::SearchResult() {
    return &queSearch_;
}

bool TCallsStore::IsOpen() const {
    return tblCalls_.Active();
}

// ---------------------------------------------------------------------------------------------
// Calculated fields and the before-delete handlers

void TCallsStore::CallsCalcFields(TVolgaDataset& ds) {
    ds.FieldByName("duration").SetAsDateTime(CallLength(ds));
    SetDirectionText(ds, DatabaseTexts::kOnDemand);
}

void TCallsStore::SearchCalcFields(TVolgaDataset& ds) {
    // The search shows duration as elapsed text rather than a time field.
    ds.FieldByName("duration").SetAsString(ElapsedText(0, CallLength(ds)).toStdString());
    SetDirectionText(ds, DatabaseTexts::kUndefined);
}

// RecordingPath gives an empty path for a name it rejects: a non-empty rejected name is logged and
// its file kept. A file already gone is passed over.
void TCallsStore::RemoveRecording(TVolgaDataset& ds) {
    QString name = QString::fromStdString(ds.FieldByName("fileName").AsString());
    QString path = db_.RecordingPath(name);
    if (path.isEmpty()) {
        if (!name.isEmpty()) LogGeneral(DatabaseTexts::kUnsafeFileName + name);
    } else if (QFileInfo::exists(path)) {
        QFile::remove(path);
    }
}

// ---------------------------------------------------------------------------------------------
// Filing a call

void TCallsStore::AddCall(const Tchannel& channel) {
    // A call that just ended is dated by the clock's today; a recovered call by its own start
    // time.
    FileCallRecord(channel, TClock::Instance().Now().date(), nullptr);
}

void TCallsStore::AddRecoveredCall(const Tchannel& channel, const QString& memo) {
    FileCallRecord(channel, FromDateTime(channel.StartTime).date(), &memo);
}

// Reads the records through the cursor rather than the filtered view, so names from every folder
// are collected; deleted records are skipped and names trimmed. Returns an empty set when the
// table is closed or has no fileName field.
QSet<QString> TCallsStore::RecordedFileNames() const {
    QSet<QString> names;
    if (!tblCalls_.Active()) return names;
    const TVolgaCursor* cursor = tblCalls_.Cursor();
    const TVolgaField* field = cursor->FieldByName("fileName");
    if (!field) return names;
    const auto& records = cursor->Records();
    names.reserve(static_cast<qsizetype>(records.size()));
    for (const auto& r : records) {
        if (!r->IsLive()) continue;
        const std::string_view name = field->TextView(r->Data);
        names.insert(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed());
    }
    return names;
}

// `date` is the call's date (today for a call that just ended); `memo`, when given, replaces
// the caller's name as the memo.
void TCallsStore::FileCallRecord(const Tchannel& channel, const QDate& date, const QString* memo) {
    TVolgaTable& calls = tblCalls_;
    // A closed table is opened for the filing and closed again at the end; recNo is the row to
    // return to.
    const bool wasOpen = calls.Active();
    if (!wasOpen) calls.Open();
    const int recNo = calls.RecNo();
    const QDate today = date;

    QString folderId = db_.MainFolderId;
    // With posting by date, the call goes to the day's folder, created in the tree and written to
    // tblTree only when DateInUse is for another day; otherwise it goes to Main.
    if (settings_.cbxPostByDate) {
        if (db_.DateInUse.DateText != TFolderTree::DateFolderText(today)) {
            db_.Tree.FindOrCreateDateNode(today, db_.DateInUse, [] { return GenerateUniqueId(); });
            db_.Tree.ToTable(db_.tblTree);
        }
        folderId = db_.DateInUse.FolderId;
    }

    QString dtmf = channel.Dtmf;
    // Cuts the configured prefix from the dialled digits: prefix "9" turns "95551234" into
    // "5551234".
    if (settings_.cbxTrimDigits && !settings_.edtTrimDigits.isEmpty() &&
        dtmf.startsWith(settings_.edtTrimDigits))
        dtmf = dtmf.mid(settings_.edtTrimDigits.size());
    QString callerId = channel.CallerId;
    if (callerId == "P")
        callerId = DatabaseTexts::kPrivateNumber;
    else if (callerId == "O")
        callerId = DatabaseTexts::kLongDistance;
    // The memo is the given one, else the caller's name when that setting is on, else a space; an
    // empty result also becomes a space, as every text field here is filled with one.
    QString memoText = memo ? *memo : settings_.cbxSaveCallerName ? channel.CallerName : " ";
    if (memoText.isEmpty()) memoText = " ";

    QString fileName;
    int fileSize = 0;
    bool sizeFailed = false;
    // Mode 3 files the call under the SMDR name with size 0.
    if (settings_.cbxRecordCalls == 3) {
        fileName = DatabaseTexts::kSmdr;
    } else {
        fileName = channel.FileName;
        // The path is edtFolder followed directly by the name, with no separator added.
        QFile f(settings_.edtFolder + fileName);
        if (fileName.isEmpty()) {
            // A call during which nothing could be recorded: filed without a recording.
        } else if (TfmPelmorantDB::IsSafeFileName(fileName) && f.open(QIODevice::ReadOnly)) {
            fileSize = TfmPelmorantDB::RoundFileSizeKb(f.size());
        } else {
            sizeFailed = true;
        }
    }

    {
        // The calls view pauses for the append and resumes when this block ends, before the table
        // may be closed.
        const Changing changing(*this, true, false);
        try {
            calls.Append();
            auto set = [&calls](const char* field, const QString& v) {
                calls.FieldByName(field).SetAsString(v.toStdString());
            };
            set("callID", GenerateUniqueId());
            calls.FieldByName("Channel").SetAsInteger(channel.Number);
            set("FolderId", folderId);
            // Date holds the day at midnight, while start and stop hold only times of day; that is
            // why CallLength adds a day when stop comes before start.
            calls.FieldByName("Date").SetAsDateTime(ToDateTime(QDateTime(today, QTime(0, 0))));
            calls.FieldByName("startTime").SetAsDateTime(TimeOfDay(channel.StartTime));
            calls.FieldByName("stopTime").SetAsDateTime(TimeOfDay(channel.StopTime));
            calls.FieldByName("inOut").SetAsInteger(channel.InOut);
            set("dtmf", dtmf);
            set("callerID", callerId);
            set("Memo", memoText);
            set("mediumLabel", DatabaseTexts::kMainStorageMedium);
            calls.FieldByName("mediumType").SetAsInteger(0);
            set("fileName", fileName);
            calls.FieldByName("fileSize").SetAsInteger(fileSize);
            for (const char* b : {"bool1", "bool2", "bool3", "bool4"})
                calls.FieldByName(b).SetAsBoolean(false);
            // The spare fields get fixed values: false, a space and 0.
            for (const char* s : {"st1", "st2", "st3", "st4"}) set(s, " ");
            for (const char* r : {"real1", "real2", "real3", "real4"})
                calls.FieldByName(r).SetAsFloat(0);
            calls.Post();
            calls.SaveChanges();
        } catch (...) {
            // An append still being inserted is cancelled, and the exception goes to the caller
            // with the used space untouched.
            if (calls.State() == TDataSetState::dsInsert) calls.Cancel();
            throw;
        }
        // Added only after the save succeeded.
        globals_.UsedSpaceKb.fetch_add(fileSize);

        // A size that could not be read takes the channel out of operation; the soft-error alarm
        // is raised only when chkSoftErrorAl is on.
        if (sizeFailed) {
            globals_.SetSoftErrorText(DatabaseTexts::kFileSizeError);
            LogGeneral(DatabaseTexts::kFileSizeError);
            if (settings_.chkSoftErrorAl) emit softwareError(channel.Number);
            // The table's channel, not the copy, leaves operation.
            emit operationLost(channel.Number);
        }

        emit showSelectedFolder();
        // A view still empty after the append (its filter is on another folder) emits
        // expandAllAndSelectLast.
        if (calls.Active() && calls.RecordCount() == 0) emit expandAllAndSelectLast();
        if (calls.Active() && recNo > 0) calls.SetRecNo(recNo);
    }
    if (!wasOpen) calls.Close();
    // Emitted after the view has resumed and the table is back in its earlier open state.
    emit callFiled(channel.Number, folderId);
}

// ---------------------------------------------------------------------------------------------
// The file actions

QString TCallsStore::SetMemo(Rows in, const std::vector<int>& rows, const QString& memo,
                             const Progress& progress) {
    // An empty memo is stored as a single space, as in filing.
    const std::string value = memo.isEmpty() ? std::string(" ") : memo.toStdString();
    return ChangeRows(in, rows, progress, [&value](TVolgaDataset& calls) {
        calls.Edit();
        calls.FieldByName("Memo").SetAsString(value);
        calls.Post();
    });
}

QString TCallsStore::MoveCalls(Rows in, const std::vector<int>& rows, const QString& folderId,
                               const Progress& progress) {
    const std::string id = folderId.toStdString();
    return ChangeRows(in, rows, progress, [&id](TVolgaDataset& calls) {
        calls.Edit();
        calls.FieldByName("FolderId").SetAsString(id);
        calls.Post();
    });
}

QString TCallsStore::DeleteCalls(Rows in, const std::vector<int>& rows, const Progress& progress) {
    // Delete runs tblCalls_'s BeforeDelete, so each recording is removed and the used space
    // lowered.
    return ChangeRows(in, rows, progress, [](TVolgaDataset& calls) { calls.Delete(); });
}

// The records of the calls with these callIDs (null for a callID no call has), found through
// the callID index. Every call is shown (the caller lifts the filter): the first live record
// with a callID is the first shown.
std::vector<TVolgaBookmark> TCallsStore::RecordsOf(const TVolgaTable& calls,
                                                   const QStringList& ids) {
    // FindKey uses the callID key; a callID with no call gives a null bookmark, which ChangeRows
    // skips.
    const TVolgaCursor* cursor = calls.Cursor();
    const TVolgaField* id = cursor->FieldByName("callID");
    std::vector<TVolgaBookmark> marks;
    marks.reserve(static_cast<size_t>(ids.size()));
    for (const QString& text : ids) marks.push_back(cursor->FindKey(*id, text.toStdString()));
    return marks;
}

QString TCallsStore::ChangeRows(Rows in, const std::vector<int>& rows, const Progress& progress,
                                const std::function<void(TVolgaDataset& calls)>& change) {
    const bool search = in == Rows::Search;
    TVolgaDataset& set =
        search ? static_cast<TVolgaDataset&>(queSearch_) : static_cast<TVolgaDataset&>(tblCalls_);
    TVolgaTable& calls = tblCalls_;
    // The row is read before anything changes, so it can be restored at the end; an empty row list
    // changes nothing and returns no error.
    const int recNo = set.RecNo();
    if (rows.empty()) return QString();

    // The rows' records, taken before anything changes what the rows list: of the shown calls
    // the Calls records themselves, of the search result their callIDs.
    std::vector<TVolgaBookmark> marks;
    QStringList ids;
    // Rows out of range are skipped. Shown rows give bookmarks into tblCalls_ itself. Search rows
    // give callIDs, since the search has its own records; these are turned into tblCalls_
    // bookmarks once its filter is lifted.
    for (int r : rows) {
        if (r < 0 || r >= set.RecordCount()) continue;
        if (!search) {
            marks.push_back(set.VisibleRecord(r));
        } else {
            set.GotoBookmark(set.VisibleRecord(r));
            ids << QString::fromStdString(set.FieldByName("callID").AsString());
        }
    }
    const int count = static_cast<int>(search ? ids.size() : marks.size());
    // Progress is reported only for more than four calls: (done, count) after each call and (-1,
    // 0) at the end.
    const bool many = count > 4;
    QString error;
    // Both row sets show the records that change: their display waits for the end.
    const Changing changing(*this, true, true);
    try {
        if (search) {
            // The folder filter is lifted so calls in any folder can be reached; it is turned on
            // again after the try.
            calls.SetFiltered(false);
            marks = RecordsOf(calls, ids);
        }
        for (int i = 0; i < count; ++i) {
            const TVolgaBookmark mark = marks[static_cast<size_t>(i)];
            if (!mark) continue;  // a found call no longer in the table
            calls.GotoBookmark(mark);
            // A bookmark the table cannot go to leaves another record current, so the change is
            // skipped.
            if (calls.GetBookmark() != mark) continue;
            change(calls);
            if (many && progress) progress(i + 1, count);
        }
        if (many && progress) progress(-1, 0);
        // A single save for all the changes.
        calls.SaveChanges();
        // Both row sets up to date.
        if (search) {
            try {
                // The changes are already saved, so a failing requery is ignored.
                RequerySearch();
            } catch (const std::exception&) {
            }
        } else {
            // After a shown-calls action, the table is refreshed and an open search requeried.
            calls.Refresh();
            RequerySearch();
        }
    } catch (const std::exception& e) {
        // An edit in progress is cancelled; changes posted before the failure are not undone here,
        // and the error text is returned.
        if (calls.State() == TDataSetState::dsEdit) calls.Cancel();
        if (progress) progress(-1, 0);
        error = QString::fromUtf8(e.what());
    }
    if (!calls.Filtered()) calls.SetFiltered(true);
    // Back on the row it was on (after a delete, the row that took its place) before the display
    // resumes: each grid's current row is then put on its dataset's record.
    if (set.Active() && set.RecordCount() > 0 && recNo > 0)
        set.SetRecNo(std::min(recNo, set.RecordCount()));
    return error;
}

// ---------------------------------------------------------------------------------------------
// Folders

QString TCallsStore::FolderFilter(const QString& folderId) {
    // Quotes are doubled so the id stays inside the literal: a'b gives FolderID='a''b'.
    QString quoted = folderId;
    quoted.replace("'", "''");
    return "FolderID='" + quoted + "'";
}

void TCallsStore::ShowFolder(const QString& folderId) {
    if (!tblCalls_.Active()) return;
    const Changing changing(*this, true, false);
    tblCalls_.SetFilter(FolderFilter(folderId).toStdString());
    tblCalls_.SetFiltered(true);
    // The last record of the folder becomes current.
    tblCalls_.Last();
}

void TCallsStore::DeleteFolderCalls(const QString& folderId) {
    TVolgaTable& calls = tblCalls_;
    if (!calls.Active()) return;
    const Changing changing(*this, true, false);
    calls.SetFilter(FolderFilter(folderId).toStdString());
    calls.SetFiltered(true);
    calls.First();
    const std::string id = folderId.toStdString();
    // Next is called only after a kept record, since the loop relies on Delete leaving the
    // following record current; only records whose FolderId matches exactly are deleted.
    while (!calls.Eof() && calls.RecordCount() > 0) {
        if (calls.FieldByName("FolderId").AsString() == id) {
            calls.Delete();  // removes the recording and lowers the used space
            if (calls.RecordCount() == 0) break;
        } else {
            calls.Next();
        }
    }
    // A single save after all the deletes.
    calls.SaveChanges();
}

// Calls whose folder is not in the tree (the tree was rebuilt or taken from an older copy)
// would be in no folder, and no view would show them.
int TCallsStore::MoveLostCalls(const QSet<QString>& folders, const QString& folderId) {
    TVolgaTable& calls = tblCalls_;
    int moved = 0;
    try {
        // Every call is walked with the filter off; the filter stays off afterwards, with the
        // cursor on the first call.
        calls.SetFiltered(false);
        for (calls.First(); !calls.Eof(); calls.Next()) {
            const QString id =
                QString::fromStdString(calls.FieldByName("FolderId").AsString()).trimmed();
            // Ids are trimmed before the lookup; a call in a known folder is kept.
            if (folders.contains(id)) continue;
            calls.Edit();
            calls.FieldByName("FolderId").SetAsString(folderId.toStdString());
            calls.Post();
            ++moved;
        }
        // Saved only when something moved; an error is logged and the count moved so far returned.
        if (moved > 0) calls.SaveChanges();
        calls.First();
    } catch (const std::exception& e) {
        LogGeneral(QString::fromUtf8(e.what()));
    }
    return moved;
}

// ---------------------------------------------------------------------------------------------
// The search

QString TCallsStore::Search(const QString& statement) {
    // A failing statement leaves the search closed and returns the error text; empty means
    // success.
    const Changing changing(*this, false, true);
    try {
        queSearch_.Close();
        queSearch_.SetSQL(statement.toStdString());
        queSearch_.Open();
    } catch (const std::exception& e) {
        try {
            queSearch_.Close();
        } catch (...) {
        }
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void TCallsStore::RequerySearch() {
    // Nothing to do when no search is open; reopening runs the same statement again.
    if (!queSearch_.Active()) return;
    const Changing changing(*this, false, true);
    queSearch_.Close();
    queSearch_.Open();
}

QString TCallsStore::CloseSearch() {
    const Changing changing(*this, false, true);
    try {
        queSearch_.Close();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Media, the runs' cursor and the used space

TVolgaTable& TCallsStore::OpenRecycle() {
    // The clone needs tblCalls_ open; a clone already open is rebuilt so it reflects the current
    // calls.
    if (!tblCalls_.Active()) tblCalls_.Open();
    if (!tblRecycle_.Active())
        tblRecycle_.Open();
    else
        tblRecycle_.Rebuild();
    return tblRecycle_;
}

void TCallsStore::CloseWalk() {
    if (tblRecycle_.Active()) tblRecycle_.Close();
}

void TCallsStore::ResetMediumLabels() {
    TVolgaTable& calls = tblCalls_;
    if (!calls.Active()) return;
    // Every call, in any folder, is set to the main medium; the filter is put back afterwards,
    // also when a record fails, and then the row.
    const bool filtered = calls.Filtered();
    const int recNo = calls.RecNo();
    const Changing changing(*this, true, false);
    try {
        calls.SetFiltered(false);
        for (int row = 0; row < calls.RecordCount(); ++row) {
            // SetRecNo counts from 1, hence row + 1.
            calls.SetRecNo(row + 1);
            calls.Edit();
            calls.FieldByName("mediumLabel").SetAsString(DatabaseTexts::kMainStorageMedium);
            calls.FieldByName("mediumType").SetAsInteger(0);
            calls.Post();
        }
        calls.SaveChanges();
    } catch (...) {
        if (calls.State() == TDataSetState::dsEdit) calls.Cancel();
        calls.SetFiltered(filtered);
        throw;
    }
    calls.SetFiltered(filtered);
    if (recNo > 0 && recNo <= calls.RecordCount()) calls.SetRecNo(recNo);
}

void TCallsStore::FixMedia(const std::function<MediumFix(const TRecordWalk::Record&)>& fix) {
    if (!tblCalls_.Active()) return;
    // Records whether a walk was already open, so this call closes the clone only if it opened it.
    const bool walking = tblRecycle_.Active();
    TVolgaTable& t = OpenRecycle();
    const int idField = t.FieldByName("callID").FieldNo();
    const int labelField = t.FieldByName("mediumLabel").FieldNo();
    const int typeField = t.FieldByName("mediumType").FieldNo();
    const int sizeField = t.FieldByName("fileSize").FieldNo();
    const int nameField = t.FieldByName("fileName").FieldNo();
    const auto text = [&t](int row, int field) {
        return QString::fromStdString(t.TextAt(row, field));
    };
    // Most calls are on the main medium: read straight from the record, they cost no texts.
    const TVolgaField* label = t.Cursor()->FieldByName("mediumLabel");
    const TVolgaField* type = t.Cursor()->FieldByName("mediumType");
    const std::string_view main = DatabaseTexts::kMainStorageMedium;
    // Calls on the main medium are recognised straight from the record data; only the others are
    // turned into texts and passed to fix.
    const auto onMain = [&](int row) {
        const TVolgaRecord* rec = t.VisibleRecord(row);
        return type->GetInt(rec->Data) == 0 && label->TextView(rec->Data) == main;
    };
    bool changed = false;
    const Changing changing(*this, true, false);
    try {
        // Walked from the last row back, so a Delete does not shift the rows still to visit.
        for (int row = t.RecordCount() - 1; row >= 0; --row) {
            if (onMain(row)) continue;
            const TRecordWalk::Record r{text(row, idField), text(row, labelField),
                                        text(row, typeField).toInt(), text(row, sizeField).toInt(),
                                        text(row, nameField).trimmed()};
            const MediumFix what = fix(r);
            if (what == MediumFix::Keep) continue;
            t.SetRecNo(row + 1);
            if (what == MediumFix::ToMain) {
                t.Edit();
                t.FieldByName("mediumLabel").SetAsString(DatabaseTexts::kMainStorageMedium);
                t.FieldByName("mediumType").SetAsInteger(0);
                t.Post();
            } else {
                t.Delete();
            }
            changed = true;
        }
        if (changed) {
            t.SaveChanges();
            // The calls view is rebuilt to show what changed through the clone.
            if (tblCalls_.Active()) tblCalls_.Rebuild();
        }
        if (!walking) CloseWalk();  // its row list is as long as the table
    } catch (...) {
        if (t.State() == TDataSetState::dsEdit) t.Cancel();
        throw;
    }
}

// Reads every live record through the cursor, whatever the folder filter, and adds the fileSize of
// calls whose label is the main medium's.
int TCallsStore::SumUsedSpace() {
    if (!tblCalls_.Active()) return 0;
    TVolgaCursor* cursor = tblCalls_.Cursor();
    const TVolgaField* label = cursor->FieldByName("mediumLabel");
    const TVolgaField* size = cursor->FieldByName("fileSize");
    if (!label || !size) return 0;
    const auto& records = cursor->Records();
    const int total = static_cast<int>(records.size());
    // With 1000 records or more, progress goes out every 512 records and events are processed
    // between batches; (-1, total) marks the end.
    const bool report = total >= 1000;
    const std::string main = DatabaseTexts::kMainStorageMedium;
    // Summed as long long and cast to int on return.
    long long sum = 0;
    int position = 0;
    for (const auto& r : records) {
        ++position;
        if (!r->IsLive()) continue;
        const bool onMain = label->TextView(r->Data) == main;
        if (onMain) sum += size->GetInt(r->Data);
        if (report && position % 512 == 0) {
            emit usedSpaceProgress(position, total);
            QCoreApplication::processEvents();
        }
    }
    if (report) emit usedSpaceProgress(-1, total);
    return static_cast<int>(sum);
}

// Sets up a separate read-only table on the same database folder and formats, with the listed
// fields of Calls.d.
void TCallsStore::PrepareExport(TVolgaDatabase& database, TVolgaTable& table) const {
    const TVolgaDatabase& own = db_.dbPelmorant;
    database.SetDatabasePath(own.DatabasePath());
    database.DateFormat = own.DateFormat;
    database.FormatSettings = own.FormatSettings;
    database.Env = own.Env;
    table.Name = "tblExport";
    table.ReadOnly = true;
    for (const char* f : {"callID", "Channel", "Date", "startTime", "stopTime", "inOut", "dtmf",
                          "callerID", "Memo", "mediumLabel", "fileName", "fileSize"})
        table.AddDataField(f);
    table.SetTableName("Calls.d");
}
