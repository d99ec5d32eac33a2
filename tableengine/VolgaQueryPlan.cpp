// TVolgaCustomQuery: reading the tables' headers and resolving the statement's names against
// their fields (the result columns, the row conditions and the join keys).
#include "TVolgaCustomQuery.h"

#include <algorithm>
#include <memory>

#include "EVolgaError.h"
#include "TVolgaDatabase.h"
#include "TVolgaEnv.h"
#include "VolgaConvert.h"
#include "VolgaQueryInternal.h"
#include "VolgaText.h"

using namespace VolgaQuery;

namespace {

// SUM and AVG accept these types only, so Boolean, text, Date and Time fields are rejected.
bool IsSummable(TVolgaFieldType t) {
    return t == TVolgaFieldType::SmallInt || t == TVolgaFieldType::Integer ||
           t == TVolgaFieldType::Int64 || t == TVolgaFieldType::AutoInc ||
           t == TVolgaFieldType::Double || t == TVolgaFieldType::Currency;
}

// The rule a filter applies to two fields of one record.
void CheckComparable(const TVolgaField& a, const TVolgaField& b) {
    // Integer, Date, Time and AutoInc compare with one another. SmallInt and Int64 are not in this
    // group, so Integer against SmallInt fails while Integer against Date passes.
    auto intGroup = [](TVolgaFieldType t) {
        return t == TVolgaFieldType::Integer || t == TVolgaFieldType::Date ||
               t == TVolgaFieldType::Time || t == TVolgaFieldType::AutoInc;
    };
    if (a.DataType == b.DataType) return;
    if (intGroup(a.DataType) && intGroup(b.DataType)) return;
    // Any two float-class types compare with each other, whatever their exact kinds.
    if (IsFloatClass(a.DataType) && IsFloatClass(b.DataType)) return;
    Fail("Types of compared fields are not equal");
}

// Join keys of two tables: numbers with numbers, texts with texts, Booleans with Booleans.
void CheckJoinable(const TVolgaField& a, const TVolgaField& b) {
    // This is looser than CheckComparable: any int-class type may meet any float-class type.
    bool numA = IsIntClass(a.DataType) || IsFloatClass(a.DataType);
    bool numB = IsIntClass(b.DataType) || IsFloatClass(b.DataType);
    if (numA && numB) return;
    if (IsTextType(a.DataType) && IsTextType(b.DataType)) return;
    if (a.DataType == TVolgaFieldType::Boolean && b.DataType == TVolgaFieldType::Boolean) return;
    Fail("Types of compared fields are not equal");
}

// The fields of a table while the query is evaluated: its dataset's, its loaded cursor's, or
// those of the header read before loading.
const TVolgaCursor& FieldsOf(const TVolgaQTable& t, const std::unique_ptr<TVolgaCursor>& header) {
    // A dataset table always uses its dataset's cursor. A file table uses its loaded cursor, or
    // else the header, which must then be non-null, as ReadTables makes it.
    if (!t.FileBased) return *t.Dataset->Cursor();
    return t.Cursor ? *t.Cursor : *header;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Evaluating

void TVolgaCustomQuery::ReleaseTables() {
    // Frees each file table's loaded cursor and the headers and images read for the tables; the
    // table list itself stays.
    for (TVolgaQTable& t : tables_) t.Cursor.reset();
    headers_.clear();
    images_.clear();
}

bool TVolgaCustomQuery::ReadImage(const TVolgaQTable& t, TVolgaQImage& image) const {
    TVolgaEnv* env = FileAccess();
    std::string error;
    // A missing file fails before any load is tried. The load's error text is dropped, and
    // ReadTables reports the path instead.
    return env->FileExists(t.Path) && image.Load(env, t.Path, error);
}

std::unique_ptr<TVolgaCursor> TVolgaCustomQuery::NewTableCursor() const {
    // Every table cursor gets the query's file access and table password.
    auto cursor = std::make_unique<TVolgaCursor>();
    cursor->Env = FileAccess();
    cursor->Password = TablePassword();
    return cursor;
}

void TVolgaCustomQuery::ReadTables() {
    headers_.clear();
    images_.clear();
    // Both vectors are sized to match tables_, so slot i belongs to tables_[i]; the slots for
    // dataset tables stay empty.
    headers_.resize(tables_.size());
    images_.resize(tables_.size());
    for (size_t i = 0; i < tables_.size(); ++i) {
        TVolgaQTable& t = tables_[i];
        if (!t.FileBased) {
            // A dataset table is opened if it is not active and gets no header, because its fields
            // come from the dataset's cursor.
            if (!t.Dataset->Active()) t.Dataset->Open();
            continue;
        }
        if (!ReadImage(t, images_[i])) Fail(VolgaFormat("Error opening file %s", t.Path.c_str()));
        headers_[i] = std::make_unique<TVolgaCursor>();
        std::string message;
        if (!headers_[i]->LoadHeader(images_[i].View(), message))
            Fail("Error opening table: " + message);
    }
}

void TVolgaCustomQuery::ResolveColumns() {
    columns_.clear();
    for (const TVolgaQColumn& sc : statement_.Columns) {
        // The alias always exists here, because CheckAliases rejected unknown aliases and filled
        // in empty ones.
        const int ti = TableIndex(sc.Alias);
        const TVolgaQTable& t = tables_[static_cast<size_t>(ti)];
        const TVolgaCursor& fields = FieldsOf(t, headers_[static_cast<size_t>(ti)]);
        auto fromField = [&](TVolgaQColumn& c, const TVolgaField& f) {
            c.Table = ti;
            c.SourceField = f.Index;
            c.Type = f.DataType;
            c.Size = f.Size;
            c.DefaultValue = f.DefaultValue;
        };
        // A star expands into one Field column per field of its table, in field order, and each
        // column is named after its field.
        if (sc.Kind == TVolgaQColumnKind::Star) {
            for (int i = 0; i < fields.FieldCount(); ++i) {
                const TVolgaField& f = *fields.Field(i);
                TVolgaQColumn c = sc;
                c.Kind = TVolgaQColumnKind::Field;
                c.Alias = t.Alias;
                c.SourceName = f.Name;
                c.OutputName = f.Name;
                fromField(c, f);
                columns_.push_back(std::move(c));
            }
            continue;
        }
        TVolgaQColumn c = sc;
        // A numeric constant has no source field and is always typed Double.
        if (c.Kind == TVolgaQColumnKind::NumberConst) {
            c.Type = TVolgaFieldType::Double;
            columns_.push_back(std::move(c));
            continue;
        }
        const TVolgaField* f = fields.FieldByName(sc.SourceName);
        if (!f) {
            // A quoted name that is not a field becomes a text constant. Its length, capped at
            // 8191, sets its type: "hello" gives a SmallStr of size 5, and a 40-character text
            // gives a String of size 40.
            if (c.Kind == TVolgaQColumnKind::Field && c.Quoted) {
                c.Kind = TVolgaQColumnKind::TextConst;
                const int len = static_cast<int>(std::min<size_t>(c.SourceName.size(), 8191));
                c.Size = len;
                c.Type = len <= 35 ? TVolgaFieldType::SmallStr : TVolgaFieldType::String;
                columns_.push_back(std::move(c));
                continue;
            }
            // Any other unknown name is reported as not in the table.
            NotInTable(sc.SourceName, t.Name);
        }
        fromField(c, *f);
        switch (c.Kind) {
            case TVolgaQColumnKind::Count:
                // COUNT yields an Integer whatever field it counts.
                c.Type = TVolgaFieldType::Integer;
                c.Size = 0;
                break;
            case TVolgaQColumnKind::Sum:
            case TVolgaQColumnKind::Avg:
                if (!IsSummable(f->DataType))
                    Fail(VolgaFormat("Field %s cannot be used in aggregate function %s",
                                     f->Name.c_str(),
                                     c.Kind == TVolgaQColumnKind::Sum ? "SUM" : "AVG"));
                // Sums of integers and every average are floats (no overflow, no truncation);
                // Int64, Double and Currency sums keep their type.
                if (c.Kind == TVolgaQColumnKind::Avg ||
                    (f->DataType != TVolgaFieldType::Int64 && !IsFloatClass(f->DataType)))
                    c.Type = TVolgaFieldType::Double;
                c.Size = 0;
                break;
            default: break;
        }
        // Aggregate columns drop the source field's default, which would otherwise be written into
        // the result's field description.
        if (IsAggregateKind(c.Kind)) c.DefaultValue.clear();
        columns_.push_back(std::move(c));
    }
    // Output names: as a description entry holds them, then unique ("_1" appended while one
    // clashes with an earlier column).
    for (size_t i = 0; i < columns_.size(); ++i) {
        // EntryName replaces spaces and control characters before uniqueness is checked, so "unit
        // price" becomes "unit_price".
        std::string name = EntryName(columns_[i].OutputName, false);
        auto taken = [&](const std::string& n) {
            for (size_t k = 0; k < i; ++k)
                if (VolgaSameTextCI(columns_[k].OutputName, n)) return true;
            return false;
        };
        while (taken(name)) name += "_1";
        columns_[i].OutputName = name;
    }
}

void TVolgaCustomQuery::ResolveConditions() {
    const TVolgaFormatSettings& fmt = FormatSettings();
    for (size_t ti = 0; ti < tables_.size(); ++ti) {
        TVolgaQTable& t = tables_[ti];
        // Both sides of a row condition are resolved against the fields of the condition's own
        // table.
        const TVolgaCursor& fields = FieldsOf(t, headers_[ti]);
        for (TVolgaQRowCondition& rc : t.Conditions) {
            TVolgaCField& c = rc.C;
            const TVolgaField* left = fields.FieldByName(c.LeftName);
            if (!left) NotInTable(c.LeftName, t.Name);
            const TVolgaField* right = nullptr;
            // A quoted right side is a literal unless an alias and a dot precede it.
            if (c.RightKind == K::Identifier || (c.RightKind == K::Quoted && !c.RightAlias.empty())) {
                right = fields.FieldByName(c.RightText);
                if (!right) NotInTable(c.RightText, t.Name);
            }
            rc.LeftField = left->Index;
            rc.RightField = right ? right->Index : -1;
            c.Left = left;
            c.Right = right;
            // Earlier results are cleared first, so a condition that is resolved again keeps no
            // literal, mask or value from before.
            c.Literal.clear();
            c.Mask.reset();
            c.LiteralValue = TVolgaRecordData();
            rc.TextLiteral = false;
            if (right) {
                // LIKE against a field has no pattern: it matches nothing.
                if (!IsLikeOp(c.Op) && c.Op != Op::OuterJoin) CheckComparable(*left, *right);
                continue;
            }
            c.Literal = c.RightText;
            c.LiteralValue = fields.NewBuffer();
            // The literal is converted once into a record-shaped buffer, using the left field's
            // type and the query's formats, so rows are compared with a value that is already
            // converted.
            VolgaTextToValue(*left, c.Literal, c.LiteralValue, fmt);
            // A LIKE literal is also compiled into a mask that uses the condition's escape
            // character.
            if (IsLikeOp(c.Op)) c.Mask = std::make_shared<TVolgaMask>(c.Literal, c.Escape);
            // Marks a literal that is compared with a text field.
            rc.TextLiteral = IsTextType(left->DataType);
        }
        // All must hold, so the order is free: plain comparisons are cheaper than patterns.
        std::stable_partition(t.Conditions.begin(), t.Conditions.end(),
                              [](const TVolgaQRowCondition& rc) { return !IsLikeOp(rc.C.Op); });
    }
}

void TVolgaCustomQuery::ResolveJoins() {
    // The k-th name in LeftFields pairs with the k-th name in RightFields, and LeftIndex and
    // RightIndex keep the same pairing.
    for (TVolgaQJoin& j : joins_) {
        const TVolgaQTable& lt = tables_[static_cast<size_t>(j.LeftTable)];
        const TVolgaQTable& rt = tables_[static_cast<size_t>(j.RightTable)];
        const TVolgaCursor& lf = FieldsOf(lt, headers_[static_cast<size_t>(j.LeftTable)]);
        const TVolgaCursor& rf = FieldsOf(rt, headers_[static_cast<size_t>(j.RightTable)]);
        // The index lists are cleared first, so resolving again does not append duplicates.
        j.LeftIndex.clear();
        j.RightIndex.clear();
        for (size_t k = 0; k < j.LeftFields.size(); ++k) {
            const TVolgaField* a = lf.FieldByName(j.LeftFields[k]);
            if (!a) NotInTable(j.LeftFields[k], lt.Name);
            const TVolgaField* b = rf.FieldByName(j.RightFields[k]);
            if (!b) NotInTable(j.RightFields[k], rt.Name);
            CheckJoinable(*a, *b);
            j.LeftIndex.push_back(a->Index);
            j.RightIndex.push_back(b->Index);
        }
    }
}
