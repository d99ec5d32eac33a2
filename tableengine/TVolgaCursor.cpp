// TVolgaCursor: the fields and the records (posting, deleting, undoing, sorting). Loading an
// image is in VolgaCursorLoad.cpp, building and saving one in VolgaCursorSave.cpp.
#include "TVolgaCursor.h"

#include <algorithm>
#include <cstring>

#include "VolgaCompare.h"
#include "VolgaText.h"

// The store exists from construction, and Swap only exchanges it, so ClearRecords, Layout and
// PostRecord use store_ without a null check.
TVolgaCursor::TVolgaCursor() : store_(std::make_unique<TVolgaRecordStore>()) {}
TVolgaCursor::~TVolgaCursor() = default;

// Drops fields and records but leaves GroupField, KeyField, Password, PasswordBlock, PartialOpen
// and the callbacks as set, so a later load reuses them.
void TVolgaCursor::Clear() {
    fields_.clear();
    ClearRecords();
    sectionText_.clear();
    Notes.clear();
    recordSize_ = 0;
    varCount_ = 0;
    autoIncField_ = nullptr;
    lastAutoInc_ = 0;
    skippedRecords_ = 0;
}

// The records move with their store, so record pointers stay valid in the other cursor;
// PartialOpen, Env and the callbacks are not exchanged and stay with each cursor.
void TVolgaCursor::Swap(TVolgaCursor& o) {
    std::swap(fields_, o.fields_);
    std::swap(store_, o.store_);
    std::swap(records_, o.records_);
    std::swap(backups_, o.backups_);
    std::swap(GroupField, o.GroupField);
    std::swap(groupField_, o.groupField_);
    std::swap(group_, o.group_);
    std::swap(KeyField, o.KeyField);
    std::swap(keyField_, o.keyField_);
    std::swap(keys_, o.keys_);
    std::swap(storeOrder_, o.storeOrder_);
    std::swap(sectionText_, o.sectionText_);
    std::swap(recordSize_, o.recordSize_);
    std::swap(varCount_, o.varCount_);
    std::swap(autoIncField_, o.autoIncField_);
    std::swap(lastAutoInc_, o.lastAutoInc_);
    std::swap(skippedRecords_, o.skippedRecords_);
    std::swap(Notes, o.Notes);
    std::swap(Password, o.Password);
    std::swap(PasswordBlock, o.PasswordBlock);
}

// An empty list counts as ascending, so storeOrder_ goes back to true and the indexes start empty
// for the next load.
void TVolgaCursor::ClearRecords() {
    records_.clear();
    backups_.clear();
    store_->Clear();
    group_.Clear();
    keys_.Clear();
    storeOrder_ = true;
}

// ---------------------------------------------------------------------------------------------
// Grouping and the key index

namespace {

// A String field named `name`, or null.
const TVolgaField* TextField(const TVolgaCursor& cursor, const std::string& name) {
    // Only SmallStr and String fields qualify; an empty name or a field of another type turns that
    // index off.
    const TVolgaField* f = name.empty() ? nullptr : cursor.FieldByName(name);
    return f && (f->DataType == TVolgaFieldType::SmallStr || f->DataType == TVolgaFieldType::String)
               ? f
               : nullptr;
}

}  // namespace

// Before the records are read: the fields they are grouped and found by (they join the
// indexes as they are kept).
void TVolgaCursor::StartIndexes(uint32_t expected) {
    // The names are resolved to descriptors only here, so a GroupField or KeyField set later has
    // no effect until the next start.
    group_.Clear();
    groupField_ = TextField(*this, GroupField);
    keyField_ = TextField(*this, KeyField);
    keys_.Clear();
    if (keyField_) keys_.Start(expected);
}

// Call it after the last record of a load has joined the indexes.
void TVolgaCursor::FinishIndexes() {
    group_.Shrink();
    if (keyField_) keys_.Finish();
}

// The texts are copied into std::string so they survive the record's values being overwritten;
// Reindex compares the new values against them.
TVolgaCursor::IndexTexts TVolgaCursor::IndexedTexts(const TVolgaRecord* record) const {
    IndexTexts t;
    if (groupField_) t.Group = groupField_->TextView(record->Data);
    if (keyField_) t.Key = keyField_->TextView(record->Data);
    return t;
}

// A record's number joins the key index; the index is built again from every record when the
// numbers noted since its build have grown too many.
void TVolgaCursor::AddKey(const TVolgaRecord* record, uint32_t number) {
    // A true result from Add asks for a rebuild: every store number from 0 up to the record count
    // is passed in ascending order, each with only its text.
    if (!keys_.Add(keyField_->TextView(record->Data), number)) return;
    const auto count = static_cast<uint32_t>(records_.size());
    keys_.Start(count);
    for (uint32_t n = 0; n < count; ++n) keys_.Next(keyField_->TextView(store_->At(n)->Data));
    keys_.Finish();
}

// The index is used only while records_ is ascending; each hit is checked for range, liveness and
// exact text, because the index keeps entries for texts a record no longer holds.
TVolgaRecord* TVolgaCursor::FindKey(const TVolgaField& field, std::string_view text) const {
    if (&field == keyField_ && storeOrder_) {
        std::vector<uint32_t> numbers;
        keys_.Find(text, numbers);
        for (uint32_t n : numbers) {
            TVolgaRecord* r = n < records_.size() ? store_->At(n) : nullptr;
            if (r && r->IsLive() && field.TextView(r->Data) == text) return r;
        }
        return nullptr;
    }
    // Fallback for other fields or a sorted list: a pass in the cursor's order.
    for (TVolgaRecord* r : Records())
        if (r->IsLive() && field.TextView(r->Data) == text) return r;
    return nullptr;
}

// The indexes hold store numbers, so they stay correct after a reorder, but they are used only
// while the numbers are ascending: after sorting into 3, 1, 2, FindKey does a pass and
// GroupCandidates returns false.
void TVolgaCursor::RecordOrderChanged() {
    storeOrder_ = std::is_sorted(records_.begin(), records_.end());
}

bool TVolgaCursor::GroupCandidates(const TVolgaField& field, std::string_view text,
                                   std::vector<uint32_t>& out) const {
    // group_ lists numbers in store order, which matches the cursor's order only while storeOrder_
    // holds.
    if (&field != groupField_ || !storeOrder_) return false;
    out = group_.Numbers(text);
    return true;
}

// Index is the field's position; offsets and VarIndex come only from Layout.
void TVolgaCursor::AddField(std::unique_ptr<TVolgaField> f) {
    f->Index = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
}

// Fields are packed in order: sizes 4, 2, 8 give offsets 0, 4, 6 and a record size of 14. Variable
// fields get VarIndex 0, 1, … in order, and only the first AutoInc field is used.
void TVolgaCursor::Layout() {
    recordSize_ = 0;
    varCount_ = 0;
    autoIncField_ = nullptr;
    std::vector<uint32_t> varOffsets;
    for (auto& f : fields_) {
        f->Offset = static_cast<int32_t>(recordSize_);
        recordSize_ += f->DataSize;
        f->VarIndex = IsVarType(f->DataType) ? static_cast<int>(varCount_++) : -1;
        // A value's bytes in the fixed layout hold its reference in the text area.
        if (f->VarIndex >= 0) varOffsets.push_back(static_cast<uint32_t>(f->Offset));
        if (!autoIncField_ && f->DataType == TVolgaFieldType::AutoInc) autoIncField_ = f.get();
    }
    // Records shaped for the old layout cannot stay, so the list, backups and store are dropped
    // and both indexes are off until StartIndexes runs.
    records_.clear();
    backups_.clear();
    store_->Reset(recordSize_, std::move(varOffsets));
    groupField_ = nullptr;
    group_.Clear();
    keyField_ = nullptr;
    keys_.Clear();
    storeOrder_ = true;
}

// The count starts at one per field and adds each nonzero integer field's DataSize, 8 for a
// nonzero float, a SmallStr's bytes up to its first zero, and 4 plus the length of a nonempty
// variable value. A nonzero field of DataSize 4 and an empty variable field give 2 + 4 = 6.
int32_t TVolgaCursor::ComputeStoredSize(TVolgaRecordView d) const {
    size_t size = fields_.size();
    for (const auto& fp : fields_) {
        const TVolgaField& f = *fp;
        switch (f.DataType) {
            case TVolgaFieldType::SmallInt:
            case TVolgaFieldType::Boolean:
            case TVolgaFieldType::Integer:
            case TVolgaFieldType::Date:
            case TVolgaFieldType::Time:
            case TVolgaFieldType::AutoInc:
            case TVolgaFieldType::Int64:
                if (f.GetInt(d) != 0) size += f.DataSize;
                break;
            case TVolgaFieldType::Double:
            case TVolgaFieldType::Currency:
            case TVolgaFieldType::DateTime:
                if (f.GetFloat(d) != 0.0) size += 8;
                break;
            case TVolgaFieldType::SmallStr: {
                const char* p = reinterpret_cast<const char*>(d.Bytes() + f.Offset);
                size += strnlen(p, f.DataSize);
                break;
            }
            default: {
                size_t len = d.Var(static_cast<size_t>(f.VarIndex)).size();
                if (len > 0) size += 4 + len;
                break;
            }
        }
    }
    return static_cast<int32_t>(size);
}

TVolgaField* TVolgaCursor::FieldByName(std::string_view name) const {
    for (const auto& f : fields_)
        if (VolgaSameTextCI(f->Name, name)) return f.get();
    return nullptr;
}

// Splits on ';', trims each piece and skips empty ones: "Name; ;Code;" yields Name and Code when
// both exist. The loop ends once pos passes the end after the last piece.
std::vector<TVolgaField*> TVolgaCursor::FieldList(std::string_view names) const {
    std::vector<TVolgaField*> out;
    size_t pos = 0;
    while (pos <= names.size()) {
        size_t end = names.find(';', pos);
        if (end == std::string_view::npos) end = names.size();
        std::string name = VolgaTrim(names.substr(pos, end - pos));
        if (!name.empty()) {
            TVolgaField* f = FieldByName(name);
            if (f && !IsBlobType(f->DataType)) out.push_back(f);
        }
        pos = end + 1;
    }
    return out;
}

TVolgaRecordData TVolgaCursor::NewBuffer() const {
    TVolgaRecordData d;
    d.Reset(recordSize_, varCount_);
    return d;
}

TVolgaRecord* TVolgaCursor::PostRecord(const TVolgaRecordData& source, TVolgaRecord* existing,
                                       std::string& message) {
    if (!existing) {
        // The new record is appended to records_; its AutoInc value is written after the copy, so
        // any value in source is replaced.
        TVolgaRecord* rec = store_->NewRecord();
        const uint32_t number = store_->Number(rec);
        records_.push_back(number);
        store_->Write(rec, source);
        // lastAutoInc_ is bumped first: after Clear, the first posted record gets 1.
        if (autoIncField_) SetAutoInc(rec, ++lastAutoInc_);
        if (groupField_) group_.Add(groupField_->TextView(rec->Data), number);
        if (keyField_) AddKey(rec, number);
        rec->Status = TVolgaRecordStatus::rsInserted;
        // Computed last, so the size counts the AutoInc value just set.
        rec->StoredSize = ComputeStoredSize(rec->Data);
        return rec;
    }
    // A record from another store, or one this cursor's list does not hold, is refused before any
    // data is touched.
    if (!Holds(existing)) {
        message = "Record is not found";
        return nullptr;
    }
    if (!existing->IsLive()) {
        message = "Record has been deleted";
        return nullptr;
    }
    // The engine owns the AutoInc value.
    const int64_t autoInc = autoIncField_ ? autoIncField_->GetInt(existing->Data) : 0;
    // Captured before the write so Reindex can move the record out of its old group.
    const IndexTexts before = IndexedTexts(existing);
    store_->Write(existing, source);
    // The saved value is put back, so a post never changes an existing record's AutoInc value.
    if (autoIncField_) SetAutoInc(existing, autoInc);
    Reindex(existing, before);
    // An rsInserted record stays inserted after an edit.
    if (existing->Status == TVolgaRecordStatus::rsUnchanged)
        existing->Status = TVolgaRecordStatus::rsModified;
    existing->StoredSize = ComputeStoredSize(existing->Data);
    return existing;
}

void TVolgaCursor::SetAutoInc(TVolgaRecord* record, int64_t value) {
    // Keeps the low 32 bits, so 0x100000005 is stored as 5; the four bytes go in host byte order
    // at the field's offset.
    const auto v = static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF));
    std::memcpy(record->Data.Bytes() + autoIncField_->Offset, &v, 4);
}

// Unlike PostRecord, it neither keeps the AutoInc value nor changes the status.
void TVolgaCursor::SetRecordValues(TVolgaRecord* record, const TVolgaRecordData& source) {
    const IndexTexts before = IndexedTexts(record);
    store_->Write(record, source);
    record->StoredSize = ComputeStoredSize(record->Data);
    Reindex(record, before);
}

// After a record's values changed: it moves to the list of its new text, and is found by its
// new key.
void TVolgaCursor::Reindex(TVolgaRecord* record, const IndexTexts& before) {
    const uint32_t number = store_->Number(record);
    if (groupField_) {
        const std::string_view text = groupField_->TextView(record->Data);
        if (text != before.Group) {
            group_.Remove(before.Group, number);
            group_.Add(text, number);
        }
    }
    if (keyField_ && keyField_->TextView(record->Data) != before.Key) AddKey(record, number);
}

// Whether the record is one of this cursor's (not only of its store: a record a load did not
// keep is not).
bool TVolgaCursor::Holds(const TVolgaRecord* record) const {
    // The store check comes first, so Number is asked only of a record of this store; binary
    // search needs records_ ascending, else a linear search is used.
    if (&TVolgaRecordStore::Of(record->Data) != store_.get()) return false;
    const uint32_t number = store_->Number(record);
    if (storeOrder_) return std::binary_search(records_.begin(), records_.end(), number);
    return std::find(records_.begin(), records_.end(), number) != records_.end();
}

bool TVolgaCursor::DeleteRecord(TVolgaRecord* record, std::string& message) {
    if (!Holds(record)) {
        message = "Record is not found";
        return false;
    }
    if (!record->IsLive()) {
        message = "Record has been deleted";
        return false;
    }
    // Both statuses keep the record in records_; only an inserted one loses its backup, since it
    // has no earlier values to restore.
    if (record->Status == TVolgaRecordStatus::rsInserted) {
        // The values are kept: other datasets over the same records may still show it until
        // their next rebuild.
        record->Status = TVolgaRecordStatus::rsDiscarded;
        backups_.erase(record);
    } else {
        // The backup stays so an undo can bring the values back.
        record->Status = TVolgaRecordStatus::rsDeleted;
    }
    return true;
}

void TVolgaCursor::BackupRecord(TVolgaRecord* record) {
    // Only the first call since the load or the last commit copies, so the backup holds the values
    // from before the first edit.
    if (!backups_.count(record)) backups_.emplace(record, record->Data.Copy());
}

const TVolgaRecordData* TVolgaCursor::BackupOf(const TVolgaRecord* record) const {
    auto it = backups_.find(record);
    return it == backups_.end() ? nullptr : &it->second;
}

void TVolgaCursor::RestoreRecord(TVolgaRecord* record) {
    // Values return through SetRecordValues so the indexes follow; the backup itself stays in
    // backups_.
    if (const TVolgaRecordData* backup = BackupOf(record)) SetRecordValues(record, *backup);
    // A deleted, discarded or inserted record keeps its status.
    if (record->IsLive() && record->Status != TVolgaRecordStatus::rsInserted)
        record->Status = TVolgaRecordStatus::rsUnchanged;
}

void TVolgaCursor::UndoAllChanges() {
    // Modified and deleted records get their backup values and rsUnchanged; inserted ones become
    // rsDiscarded but stay in the list.
    for (TVolgaRecord* r : Records()) {
        switch (r->Status) {
            case TVolgaRecordStatus::rsModified:
            case TVolgaRecordStatus::rsDeleted:
                if (const TVolgaRecordData* backup = BackupOf(r)) SetRecordValues(r, *backup);
                r->Status = TVolgaRecordStatus::rsUnchanged;
                break;
            case TVolgaRecordStatus::rsInserted:
                r->Status = TVolgaRecordStatus::rsDiscarded;
                break;
            default: break;
        }
    }
    backups_.clear();
}

void TVolgaCursor::CommitAllChanges() {
    for (TVolgaRecord* r : Records()) {
        // Discarded records stay in records_ with their store number.
        if (r->Status == TVolgaRecordStatus::rsDeleted) {
            r->Status = TVolgaRecordStatus::rsDiscarded;
        } else if (r->Status != TVolgaRecordStatus::rsDiscarded) {
            r->Status = TVolgaRecordStatus::rsUnchanged;
        }
    }
    backups_.clear();
}

void TVolgaCursor::SortRecords(const std::string& indexFieldNames, bool caseInsensitive) {
    std::vector<TVolgaField*> keys = FieldList(indexFieldNames);
    // An empty or wholly unknown name list leaves the order and storeOrder_ untouched.
    if (keys.empty()) return;
    const TVolgaRecordStore& store = *store_;
    // stable_sort keeps the current order among records equal on every key, discarded records
    // included.
    std::stable_sort(records_.begin(), records_.end(), [&](uint32_t a, uint32_t b) {
        return VolgaCompareRecords(keys, store.At(a)->Data, store.At(b)->Data, caseInsensitive) < 0;
    });
    // A sort can leave the numbers ascending, for example when they were already in key order; the
    // indexes then stay in use.
    RecordOrderChanged();
}
