// TVolgaDataset: editing (Edit, Insert, Post, Cancel, Delete), and saving and undoing changes.
#include "TVolgaDataset.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "VolgaCompare.h"
#include "VolgaConvert.h"
#include "VolgaText.h"

namespace {

// Returns the local date and time with millisecond precision, as the sum of an encoded date and an
// encoded time of day.
TDateTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r fills `tm` in local time without sharing the static buffer that localtime uses.
    localtime_r(&t, &tm);
    // Seconds come from `tm`; only the millisecond remainder is taken from the clock value.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    TDateTime date = 0, time = 0;
    TVolgaFormatSettings::EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
    TVolgaFormatSettings::EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, ms, time);
    return date + time;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Editing

void TVolgaDataset::ApplyDefaults() {
    // Fills the insert buffer with default values of stored fields; calculated fields and fields
    // with no stored counterpart are skipped.
    const TVolgaFormatSettings& fmt = FormatSettings();
    for (auto& f : fields_) {
        if (f->Calculated() || !f->stored_) continue;
        // A default expression set on the dataset field wins over the default stored in the table.
        std::string def = !f->DefaultExpression.empty() ? f->DefaultExpression
                                                        : f->stored_->DefaultValue;
        if (def.empty()) continue;
        const TVolgaField& sf = *f->stored_;
        // The clock is read once per field that has a default, using the injected Now when one is
        // set.
        TDateTime now = Now ? Now() : SystemNow();
        // Keywords are matched in upper case, so "today" and "Today" behave like "TODAY".
        std::string upper = VolgaUpper(def);
        if (upper == "TODAY" && sf.DataType == TVolgaFieldType::Date) {
            sf.SetInt(editBuffer_, TVolgaFormatSettings::DateToDayNumber(now));
        } else if (upper == "NOW" && sf.DataType == TVolgaFieldType::DateTime) {
            sf.SetFloat(editBuffer_, TVolgaFormatSettings::DateTimeToStamp(now));
        } else if (upper == "NOW" && sf.DataType == TVolgaFieldType::Time) {
            sf.SetInt(editBuffer_, TVolgaFormatSettings::TimeToMs(now));
        } else if (upper == "UNICOD" && (sf.DataType == TVolgaFieldType::SmallStr ||
                                         sf.DataType == TVolgaFieldType::String)) {
            if (UniqueIdGenerator) sf.SetText(editBuffer_, UniqueIdGenerator());
        } else if (sf.DataType != TVolgaFieldType::AutoInc) {
            VolgaTextToValue(sf, def, editBuffer_, fmt);
        }
    }
}

// Starts editing the current record in a copy; with no current record it becomes an insert.
void TVolgaDataset::Edit() {
    CheckActive();
    // Calling Edit again while already editing or inserting changes nothing.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    if (ReadOnly) Error("Read-only record cannot be changed");
    TVolgaRecord* rec = CurrentRecord();
    if (!rec) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    if (!rec->IsLive()) return;  // deleted through another dataset of the same records
    // The record is backed up before any change so it can be restored later; the +1 is undone by
    // Cancel.
    cursor_->BackupRecord(rec);
    ChangeCountDelta(+1);
    // Edits go into this copy, so the stored record stays as it was until Post.
    editBuffer_ = rec->Data.Copy();
    editCalc_ = currentCalc_;
    state_ = TDataSetState::dsEdit;
    if (AfterEdit) AfterEdit(*this);
}

// Starts a new record in a fresh buffer filled with defaults; Append does the same.
void TVolgaDataset::Insert() {
    CheckActive();
    if (ReadOnly) Error("You have read only access, you can not add records!");
    // Called before the fresh buffer below replaces editBuffer_.
    PostPendingEdit();
    if (BeforeInsert) BeforeInsert(*this);
    ChangeCountDelta(+1);
    editBuffer_ = cursor_->NewBuffer();
    editCalc_.Values.assign(static_cast<size_t>(calcCount_), TVolgaValue());
    state_ = TDataSetState::dsInsert;
    // If a default or OnNewRecord throws, the state and change count go back to what they were
    // before the insert, and AfterInsert is not called.
    try {
        ApplyDefaults();
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        state_ = TDataSetState::dsBrowse;
        ChangeCountDelta(-1);
        throw;
    }
    if (AfterInsert) AfterInsert(*this);
}

void TVolgaDataset::Append() { Insert(); }

// Returns false when a live record other than `self` has the same unique-key values as `buffer`;
// with no unique fields every buffer passes.
bool TVolgaDataset::CheckKey(TVolgaRecordView buffer, const TVolgaRecord* self) const {
    std::vector<TVolgaField*> keys = cursor_->FieldList(UniqueFieldNames);
    if (keys.empty()) return true;
    for (const TVolgaRecord* r : cursor_->Records()) {
        // Skipping `self` keeps an edited record from clashing with its own stored copy; deleted
        // records never clash.
        if (r == self || !r->IsLive()) continue;
        // Compared case-sensitively, by a linear scan over all records.
        if (VolgaCompareRecords(keys, buffer, r->Data, false) == 0) return false;
    }
    return true;
}

// Binary search in visible_ for where `key` belongs; visible_ must already be ordered by `keys`
// and the sort options.
int TVolgaDataset::FindSortedPosition(TVolgaRecordView key, const std::vector<TVolgaField*>& keys,
                                      bool leftmost) const {
    const bool ci = (sortOptions_ & vsoCaseInsensitive) != 0;
    const bool desc = (sortOptions_ & vsoDescendSort) != 0;
    // With visible keys [1,3,3,5] and key 3, leftmost returns 1 (before the equal ones) and
    // otherwise 3 (after them).
    int lo = 0, hi = static_cast<int>(visible_.size());
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        int c = VolgaCompareRecords(keys, visible_[static_cast<size_t>(mid)]->Data, key, ci);
        // Negating the comparison lets the same search run over a descending list.
        if (desc) c = -c;
        if (c < 0 || (!leftmost && c == 0)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Stores the edit or insert buffer in the cursor and returns to browsing; the change was already
// counted by Edit or Insert.
void TVolgaDataset::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    if (BeforePost) BeforePost(*this);
    const bool inserting = state_ == TDataSetState::dsInsert;
    TVolgaRecord* rec = inserting ? nullptr : CurrentRecord();
    // The key check runs before anything is stored; on insert `rec` is null, so every live record
    // is compared.
    if (CheckKeyViolation && !UniqueFieldNames.empty() && !CheckKey(editBuffer_, rec))
        Error(std::string(inserting ? "Error saving new record: " : "Error saving record: ") +
              "Key violation");
    std::string message;
    if (inserting) {
        TVolgaRecord* added = cursor_->PostRecord(editBuffer_, nullptr, message);
        if (!added) Error("Error saving new record: " + message);
        state_ = TDataSetState::dsBrowse;
        // A new record goes to the end of the visible list and becomes current.
        visible_.push_back(added);
        current_ = static_cast<int>(visible_.size()) - 1;
        std::vector<TVolgaField*> keys = cursor_->FieldList(indexFieldNames_);
        // With in-order insertion on a sorted list it is moved to its sorted place, in front of
        // records with equal keys.
        if (!keys.empty() && sorted_ && (sortOptions_ & vsoInsertInOrder)) {
            visible_.pop_back();
            int pos = FindSortedPosition(added->Data, keys, true);
            visible_.insert(visible_.begin() + pos, added);
            current_ = pos;
        }
    } else {
        std::vector<TVolgaField*> keys = cursor_->FieldList(indexFieldNames_);
        bool keyChanged = false;
        // Old and new keys are compared before PostRecord, while rec->Data still holds the stored
        // values.
        if (rec && !keys.empty())
            keyChanged = VolgaCompareRecords(keys, rec->Data, editBuffer_, false) != 0;
        if (!cursor_->PostRecord(editBuffer_, rec, message)) Error("Error saving record: " + message);
        // A changed key can break the list order, so the list is marked unsorted rather than
        // moved.
        if (keyChanged) sorted_ = false;
        state_ = TDataSetState::dsBrowse;
    }
    // The edit buffer is emptied and the current record's calculated fields are recomputed from
    // the stored data.
    editBuffer_ = TVolgaRecordData();
    if (AutoCalcFields)
        ComputeCalcFields(
            CurrentRecord() ? TVolgaRecordView(CurrentRecord()->Data) : TVolgaRecordView(),
            currentCalc_);
    if (AfterPost) AfterPost(*this);
}

// Drops the edit or insert buffer; outside those states it does nothing, and it does not check
// that the dataset is active.
void TVolgaDataset::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    if (BeforeCancel) BeforeCancel(*this);
    // The edit happened in the edit buffer only: dropping it leaves the record as it was
    // before this edit (earlier posted changes stay posted).
    editBuffer_ = TVolgaRecordData();
    state_ = TDataSetState::dsBrowse;
    // Balances the +1 made by Edit or Insert.
    ChangeCountDelta(-1);
    if (AutoCalcFields)
        ComputeCalcFields(
            CurrentRecord() ? TVolgaRecordView(CurrentRecord()->Data) : TVolgaRecordView(),
            currentCalc_);
    if (AfterCancel) AfterCancel(*this);
}

// Deletes the current record; an insert in progress is only cancelled, since nothing is stored
// yet.
void TVolgaDataset::Delete() {
    CheckActive();
    if (ReadOnly) Error("Read-only record cannot be deleted");
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // A pending edit is dropped, not posted, before the record is deleted.
    if (state_ == TDataSetState::dsEdit) Cancel();
    TVolgaRecord* rec = CurrentRecord();
    if (!rec) return;
    if (BeforeDelete) BeforeDelete(*this);
    std::string message;
    if (!cursor_->DeleteRecord(rec, message)) Error("Error deleting record: " + message);
    // current_ indexes visible_, so the record leaves the list at the current position.
    visible_.erase(visible_.begin() + current_);
    // A deletion counts as one more unsaved change.
    ChangeCountDelta(+1);
    // Deleting the last row moves to the new last row; an empty list gives -1.
    if (current_ >= static_cast<int>(visible_.size())) current_ = static_cast<int>(visible_.size()) - 1;
    eof_ = visible_.empty();
    // bof_ is set both at the first row and when the list is empty.
    bof_ = current_ <= 0;
    Scrolled();
    if (AfterDelete) AfterDelete(*this);
}

// ---------------------------------------------------------------------------------------------
// Saving and undoing

void TVolgaDataset::SaveChanges() {
    // A pending edit is posted first so it is part of what gets saved.
    CheckActive();
    PostPendingEdit();
    SaveIfModified();
}

void TVolgaDataset::SaveIfModified() {
    // Saves only when changes are counted.
    if (changeCount_ > 0) SaveModified();
}

void TVolgaDataset::SaveToFile(const std::string& fileName) {
    CheckActive();
    // Hands over the database's environment, or null so the cursor uses the default one.
    cursor_->Env = database_ ? database_->Env : nullptr;
    cursor_->SaveToFile(fileName, SaveOptions, (sortOptions_ & vsoCaseInsensitive) != 0,
                        indexFieldNames_);
}

void TVolgaDataset::CancelChanges() {
    // Throws away all unsaved changes; does nothing when there are none.
    if (!Active() || changeCount_ == 0) return;
    // The edit is dropped without its own count change, since the count is reset below anyway.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        editBuffer_ = TVolgaRecordData();
        state_ = TDataSetState::dsBrowse;
    }
    // After the cursor restores its records the visible list is rebuilt, and sharing datasets are
    // told the records changed.
    cursor_->UndoAllChanges();
    BuildVisibleList(true);
    ResetChangeCount();
    NotifySharers();
}

void TVolgaDataset::CommitChanges() {
    if (!Active() || changeCount_ == 0) return;
    // A pending edit is posted first so it is committed along with the rest.
    PostPendingEdit();
    cursor_->CommitAllChanges();
    BuildVisibleList(true);
    ResetChangeCount();
    NotifySharers();
}

void TVolgaDataset::EmptyTable() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        editBuffer_ = TVolgaRecordData();
        state_ = TDataSetState::dsBrowse;
    }
    // visible_ points into the cursor's records, so it is emptied together with them; the change
    // count is not touched here.
    visible_.clear();
    cursor_->ClearRecords();
    current_ = -1;
    NotifySharers();
    First();
}

void TVolgaDataset::Refresh() {
    CheckActive();
    // Reloads the table and tries to return to the same record, found again by its unique-field
    // values read as text.
    std::vector<TVolgaValue> remembered;
    std::vector<std::string> uniqueNames = VolgaSplitNames(UniqueFieldNames);
    if (CurrentRecord() && !uniqueNames.empty()) {
        for (const std::string& n : uniqueNames) {
            TVolgaDataField* f = FindField(n);
            if (!f) {
                // If any unique name is not a field, nothing is remembered and Refresh ends on the
                // first record.
                remembered.clear();
                break;
            }
            remembered.push_back(TVolgaValue(f->AsString()));
        }
    }
    // Unsaved changes are saved before the reload so they are not lost.
    if (changeCount_ > 0) SaveChanges();
    visible_.clear();
    current_ = -1;
    LoadData();
    RebindFields();
    // A new key buffer is made because the reloaded table may have a different record layout.
    keyBuffer_ = cursor_->NewBuffer();
    BuildVisibleList(false);
    NotifySharers();
    if (!remembered.empty()) {
        std::string names;
        // Rejoins the names with ';', e.g. "Id" and "Code" become "Id;Code", matched against the
        // remembered values in order.
        for (const std::string& n : uniqueNames) names += (names.empty() ? "" : ";") + n;
        if (!Locate(names, remembered)) First();
    } else {
        First();
    }
}

void TVolgaDataset::ResyncAfterCursorReset() {
    if (!Active()) return;
    // An edit in progress is dropped and its count undone, since its record may no longer exist.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        editBuffer_ = TVolgaRecordData();
        state_ = TDataSetState::dsBrowse;
        ChangeCountDelta(-1);
    }
    // The records this list pointed at may be gone: never look at them again.
    visible_.clear();
    current_ = -1;
    RebindFields();
    // A new key buffer matches the cursor's current layout.
    keyBuffer_ = cursor_->NewBuffer();
    BuildVisibleList(false);
}
