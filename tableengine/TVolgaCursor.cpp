// TVolgaCursor: the fields and the records (posting, deleting, undoing, sorting). Loading an
// image is in VolgaCursorLoad.cpp, building and saving one in VolgaCursorSave.cpp.
#include "TVolgaCursor.h"

#include <algorithm>
#include <cstring>

#include "VolgaCompare.h"
#include "VolgaText.h"

TVolgaCursor::TVolgaCursor() = default;
TVolgaCursor::~TVolgaCursor() = default;

void TVolgaCursor::Clear() {
    fields_.clear();
    records_.clear();
    sectionText_.clear();
    Notes.clear();
    recordSize_ = 0;
    varCount_ = 0;
    autoIncField_ = nullptr;
    lastAutoInc_ = 0;
    skippedRecords_ = 0;
}

void TVolgaCursor::Swap(TVolgaCursor& o) {
    std::swap(fields_, o.fields_);
    std::swap(records_, o.records_);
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

void TVolgaCursor::ClearRecords() { records_.clear(); }

void TVolgaCursor::AddField(std::unique_ptr<TVolgaField> f) {
    f->Index = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
}

void TVolgaCursor::Layout() {
    recordSize_ = 0;
    varCount_ = 0;
    autoIncField_ = nullptr;
    for (auto& f : fields_) {
        f->Offset = static_cast<int32_t>(recordSize_);
        recordSize_ += f->DataSize;
        f->VarIndex = IsVarType(f->DataType) ? static_cast<int>(varCount_++) : -1;
        if (!autoIncField_ && f->DataType == TVolgaFieldType::AutoInc) autoIncField_ = f.get();
    }
}

int32_t TVolgaCursor::ComputeStoredSize(const TVolgaRecordData& d) const {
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
                const char* p = reinterpret_cast<const char*>(d.Bytes.data() + f.Offset);
                size += strnlen(p, f.DataSize);
                break;
            }
            default: {
                size_t len = d.Vars[static_cast<size_t>(f.VarIndex)].size();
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
        auto rec = std::make_unique<TVolgaRecord>();
        rec->Data = source;
        if (autoIncField_) autoIncField_->SetInt(rec->Data, ++lastAutoInc_);
        rec->Status = TVolgaRecordStatus::rsInserted;
        rec->StoredSize = ComputeStoredSize(rec->Data);
        records_.push_back(std::move(rec));
        return records_.back().get();
    }
    auto it = std::find_if(records_.begin(), records_.end(),
                           [existing](const auto& r) { return r.get() == existing; });
    if (it == records_.end()) {
        message = "Record is not found";
        return nullptr;
    }
    if (!existing->IsLive()) {
        message = "Record has been deleted";
        return nullptr;
    }
    TVolgaRecordData copy = source;
    if (autoIncField_)  // the engine owns the AutoInc value
        autoIncField_->SetInt(copy, autoIncField_->GetInt(existing->Data));
    existing->Data = std::move(copy);
    if (existing->Status == TVolgaRecordStatus::rsUnchanged)
        existing->Status = TVolgaRecordStatus::rsModified;
    existing->StoredSize = ComputeStoredSize(existing->Data);
    return existing;
}

bool TVolgaCursor::DeleteRecord(TVolgaRecord* record, std::string& message) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [record](const auto& r) { return r.get() == record; });
    if (it == records_.end()) {
        message = "Record is not found";
        return false;
    }
    if (!record->IsLive()) {
        message = "Record has been deleted";
        return false;
    }
    if (record->Status == TVolgaRecordStatus::rsInserted) {
        // The values are kept: other datasets over the same records may still show it until
        // their next rebuild.
        record->Status = TVolgaRecordStatus::rsDiscarded;
        record->Backup.reset();
    } else {
        record->Status = TVolgaRecordStatus::rsDeleted;
    }
    return true;
}

void TVolgaCursor::BackupRecord(TVolgaRecord* record) {
    if (!record->Backup) record->Backup = std::make_unique<TVolgaRecordData>(record->Data);
}

void TVolgaCursor::RestoreRecord(TVolgaRecord* record) {
    if (record->Backup) {
        record->Data = *record->Backup;
        record->StoredSize = ComputeStoredSize(record->Data);
    }
    if (record->IsLive() && record->Status != TVolgaRecordStatus::rsInserted)
        record->Status = TVolgaRecordStatus::rsUnchanged;
}

void TVolgaCursor::UndoAllChanges() {
    for (auto& r : records_) {
        switch (r->Status) {
            case TVolgaRecordStatus::rsModified:
            case TVolgaRecordStatus::rsDeleted:
                if (r->Backup) {
                    r->Data = *r->Backup;
                    r->StoredSize = ComputeStoredSize(r->Data);
                }
                r->Status = TVolgaRecordStatus::rsUnchanged;
                break;
            case TVolgaRecordStatus::rsInserted:
                r->Status = TVolgaRecordStatus::rsDiscarded;
                break;
            default: break;
        }
        r->Backup.reset();
    }
}

void TVolgaCursor::CommitAllChanges() {
    for (auto& r : records_) {
        if (r->Status == TVolgaRecordStatus::rsDeleted) {
            r->Status = TVolgaRecordStatus::rsDiscarded;
        } else if (r->Status != TVolgaRecordStatus::rsDiscarded) {
            r->Status = TVolgaRecordStatus::rsUnchanged;
        }
        r->Backup.reset();
    }
}

void TVolgaCursor::SortRecords(const std::string& indexFieldNames, bool caseInsensitive) {
    std::vector<TVolgaField*> keys = FieldList(indexFieldNames);
    if (keys.empty()) return;
    std::stable_sort(records_.begin(), records_.end(),
                     [&](const std::unique_ptr<TVolgaRecord>& a,
                         const std::unique_ptr<TVolgaRecord>& b) {
                         return VolgaCompareRecords(keys, a->Data, b->Data, caseInsensitive) < 0;
                     });
}
