// TVolgaCustomQuery: the parameters, opening (the steps are in VolgaQueryParse.cpp,
// VolgaQueryPlan.cpp, VolgaQueryRows.cpp and VolgaQueryResult.cpp) and the write-back of the
// result's changes to the origin table.
#include "TVolgaCustomQuery.h"

#include <algorithm>
#include <utility>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "VolgaQueryInternal.h"
#include "VolgaText.h"

using namespace VolgaQuery;

namespace {

// A result field and the origin field it shows.
using FieldPair = std::pair<const TVolgaField*, const TVolgaField*>;

// The pairs of the unique fields among `columns`; `missing` gets the first name not among them.
std::vector<FieldPair> KeyPairs(const std::vector<FieldPair>& columns, const std::string& names,
                                std::string& missing) {
    std::vector<FieldPair> keys;
    for (const std::string& name : VolgaSplitNames(names)) {
        auto it = std::find_if(columns.begin(), columns.end(), [&](const FieldPair& p) {
            return VolgaSameTextCI(p.first->Name, name);
        });
        if (it == columns.end()) {
            if (missing.empty()) missing = name;
        } else {
            keys.push_back(*it);
        }
    }
    return keys;
}

// True when a result record was changed or deleted: its origin record is found by the keys.
bool HasKeyedChanges(const TVolgaCursor& rc) {
    bool needKeys = false;
    for (TVolgaRecord* r : rc.Records())
        if (r->Status == TVolgaRecordStatus::rsModified || r->Status == TVolgaRecordStatus::rsDeleted)
            needKeys = true;
    return needKeys;
}

// The origin's live records in key order.
std::vector<TVolgaRecord*> KeyOrder(const TVolgaCursor& oc, const std::vector<FieldPair>& keys) {
    std::vector<TVolgaRecord*> index;
    for (TVolgaRecord* r : oc.Records())
        if (r->IsLive()) index.push_back(r);
    std::stable_sort(index.begin(), index.end(), [&](const TVolgaRecord* a, const TVolgaRecord* b) {
        for (const FieldPair& k : keys)
            if (int c = KeyCompare(*k.second, a->Data, *k.second, b->Data)) return c < 0;
        return false;
    });
    return index;
}

// The live origin record (in `index`, made by KeyOrder) with the keys of the result buffer
// `key`, or null.
TVolgaRecord* FindByKeys(const std::vector<TVolgaRecord*>& index,
                         const std::vector<FieldPair>& keys, TVolgaRecordView key) {
    auto cmp = [&](const TVolgaRecord* o) {
        for (const FieldPair& k : keys)
            if (int c = KeyCompare(*k.second, o->Data, *k.first, key)) return c;
        return 0;
    };
    auto it = std::partition_point(index.begin(), index.end(),
                                   [&](const TVolgaRecord* o) { return cmp(o) < 0; });
    for (; it != index.end() && cmp(*it) == 0; ++it)
        if ((*it)->IsLive()) return *it;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Properties

TVolgaCustomQuery::TVolgaCustomQuery(TVolgaDatabase* database) : TVolgaDataset(database) {}

TVolgaCustomQuery::~TVolgaCustomQuery() {
    try {
        Close();
    } catch (...) {
    }
}

void TVolgaCustomQuery::SetSQL(const std::string& text) {
    if (text == sql_) return;
    Close();
    Unprepare();
    sql_ = text;
    std::vector<TVolgaQParam> old = std::move(params_);
    params_.clear();
    ForEachPlaceholder(sql_, [&](size_t b, size_t e) {
        std::string name = sql_.substr(b + 1, e - b - 1);
        for (const TVolgaQParam& p : params_)
            if (VolgaSameTextCI(p.Name, name)) return;
        TVolgaQParam p;
        p.Name = name;
        for (const TVolgaQParam& o : old)
            if (VolgaSameTextCI(o.Name, name)) p = o;
        params_.push_back(std::move(p));
    });
}

TVolgaQParam* TVolgaCustomQuery::FindParam(const std::string& name) {
    for (TVolgaQParam& p : params_)
        if (VolgaSameTextCI(p.Name, name)) return &p;
    return nullptr;
}

TVolgaQParam& TVolgaCustomQuery::ParamByName(const std::string& name) {
    TVolgaQParam* p = FindParam(name);
    if (!p) Error(VolgaFormat("Parameter '%s' not found", name.c_str()));
    return *p;
}

TVolgaDataset* TVolgaCustomQuery::QueryDataset(const std::string&) const { return nullptr; }
std::string TVolgaCustomQuery::TablePassword() const { return std::string(); }

int TVolgaCustomQuery::TableIndex(const std::string& alias) const {
    for (size_t i = 0; i < tables_.size(); ++i)
        if (VolgaSameTextCI(tables_[i].Alias, alias)) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Opening

void TVolgaCustomQuery::Evaluate(std::unique_ptr<TVolgaCursor>& result) {
    ReadTables();
    ResolveColumns();
    ResolveConditions();
    ResolveJoins();
    LoadTables();
    std::vector<TVolgaRecord*> tuples;
    BuildTuples(tuples);
    result = BuildResult(tuples);
    // The write-back reads the origin again: no table's records are kept.
    for (TVolgaQTable& t : tables_) t.Cursor.reset();
    headers_.clear();
    images_.clear();
}

void TVolgaCustomQuery::LoadData() {
    // Every open and every refresh reads the tables as they are now.
    if (Active()) Unprepare();
    try {
        if (!prepared_) PrepareInternal();
        std::unique_ptr<TVolgaCursor> result;
        Evaluate(result);
        SetCursor(result.release(), true);
    } catch (const EVolgaError& e) {
        Unprepare();
        Error(e.what());
    }
}

void TVolgaCustomQuery::ReleaseData() { Unprepare(); }

// ---------------------------------------------------------------------------------------------
// Writing back

void TVolgaCustomQuery::SaveModified() { WriteBack(); }

// The whole table of a file-based FROM entry as its file holds it now.
std::unique_ptr<TVolgaCursor> TVolgaCustomQuery::LoadWholeTable(const TVolgaQTable& t) const {
    TVolgaQImage image;
    if (!ReadImage(t, image)) Error(VolgaFormat("Error opening file %s", t.Path.c_str()));
    std::unique_ptr<TVolgaCursor> cursor = NewTableCursor();
    std::string message;
    if (!cursor->LoadFromImage(image.View(), message)) Error("Error opening table: " + message);
    return cursor;
}

// The result's changes are applied to the origin table as its file holds it at the save (the
// query kept only the records that passed its conditions), and the table is saved. A failure
// writes nothing and leaves the result's changes pending.
void TVolgaCustomQuery::WriteBack() {
    if (originTable_ < 0 || !cursor_) return;
    const TVolgaQTable& origin = tables_[static_cast<size_t>(originTable_)];  // a file table
    TVolgaCursor& rc = *cursor_;
    const std::unique_ptr<TVolgaCursor> whole = LoadWholeTable(origin);
    TVolgaCursor& oc = *whole;

    // (result field, origin field) for every result column that is a field of the origin, by
    // name: the file may have been rewritten since the query was opened.
    std::vector<FieldPair> columns;
    for (size_t k = 0; k < columns_.size(); ++k) {
        const TVolgaQColumn& c = columns_[k];
        if (c.Table != originTable_ || c.Kind != TVolgaQColumnKind::Field) continue;
        const TVolgaField* f = oc.FieldByName(c.SourceName);
        if (!f)
            Error("Error saving record: " +
                  VolgaFormat("Field '%s' not found", c.SourceName.c_str()));
        columns.emplace_back(rc.Field(static_cast<int>(k)), f);
    }
    std::string missing;
    const std::vector<FieldPair> keys = KeyPairs(columns, UniqueFieldNames, missing);
    const bool needKeys = HasKeyedChanges(rc);
    if (needKeys && !missing.empty())
        Error("Error saving record: " + VolgaFormat("Field '%s' not found", missing.c_str()));

    // The origin's records in key order, to find a result record's origin record.
    std::vector<TVolgaRecord*> index;
    if (needKeys) index = KeyOrder(oc, keys);
    auto find = [&](TVolgaRecordView key) { return FindByKeys(index, keys, key); };
    auto fill = [&](TVolgaRecordView from, TVolgaRecordData& to) {
        for (const FieldPair& p : columns) CopyValue(*p.first, from, *p.second, to);
    };

    std::string message;
    for (const auto& rp : rc.Records()) {
        const TVolgaRecord& r = *rp;
        // Keys as they were before the record's first change.
        const TVolgaRecordData* backup = rc.BackupOf(&r);
        const TVolgaRecordView before = backup ? TVolgaRecordView(*backup) : r.Data;
        switch (r.Status) {
            case TVolgaRecordStatus::rsModified: {
                TVolgaRecord* o = find(before);
                if (!o) Error("Error saving record: Record is not found");
                TVolgaRecordData d = o->Data.Copy();
                fill(r.Data, d);
                oc.BackupRecord(o);
                if (!oc.PostRecord(d, o, message)) Error("Error saving record: " + message);
                break;
            }
            case TVolgaRecordStatus::rsInserted: {
                TVolgaRecordData d = oc.NewBuffer();
                fill(r.Data, d);
                if (!oc.PostRecord(d, nullptr, message))
                    Error("Error saving new record: " + message);
                break;
            }
            case TVolgaRecordStatus::rsDeleted: {
                TVolgaRecord* o = find(before);
                if (!o) Error("Error deleting record: Record is not found");
                if (!oc.DeleteRecord(o, message)) Error("Error deleting record: " + message);
                break;
            }
            default:
                break;
        }
    }
    oc.SaveToFile(origin.Path, SaveOptions, (SortOptions() & vsoCaseInsensitive) != 0,
                  IndexFieldNames());
    // The result now matches the file: a second write-back must not apply the same changes.
    CommitChanges();
}
