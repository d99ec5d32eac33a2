// What the files of the SELECT share (TVolgaCustomQuery is spread over TVolgaCustomQuery.cpp,
// VolgaQueryParse.cpp, VolgaQueryPlan.cpp, VolgaQueryRows.cpp and VolgaQueryResult.cpp): the
// errors, the type classes and the comparison and copying of field values. The comparisons run
// in sorting and joining loops, so they stay inline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "EVolgaError.h"
#include "TVolgaCField.h"
#include "TVolgaField.h"
#include "TVolgaRecordData.h"
#include "TVolgaToken.h"
#include "VolgaText.h"

namespace VolgaQuery {

using K = TVolgaTokenKind;
using Op = TVolgaCompareOp;

[[noreturn]] inline void Fail(const std::string& message) { throw EVolgaError(message); }

[[noreturn]] inline void NotInTable(const std::string& field, const std::string& table) {
    Fail(VolgaFormat("Field %s is not found in table %s", field.c_str(), table.c_str()));
}

[[noreturn]] inline void NotBelong(const std::string& alias, const std::string& name) {
    Fail(VolgaFormat("Field %s.%s is not belong to any table in FROM part", alias.c_str(),
                     name.c_str()));
}

inline bool IsTextType(TVolgaFieldType t) {
    return t == TVolgaFieldType::SmallStr || t == TVolgaFieldType::String ||
           t == TVolgaFieldType::Memo || t == TVolgaFieldType::FmtMemo;
}
inline bool IsIntClass(TVolgaFieldType t) {
    return t == TVolgaFieldType::SmallInt || t == TVolgaFieldType::Integer ||
           t == TVolgaFieldType::Int64 || t == TVolgaFieldType::Date ||
           t == TVolgaFieldType::Time || t == TVolgaFieldType::AutoInc;
}
inline bool IsFloatClass(TVolgaFieldType t) {
    return t == TVolgaFieldType::Double || t == TVolgaFieldType::Currency ||
           t == TVolgaFieldType::DateTime;
}
inline bool IsLikeOp(Op op) { return op == Op::Like || op == Op::NotLike; }

// The text of a text field without copying it; false when the buffer has no room for it.
inline bool TextOf(const TVolgaField& f, TVolgaRecordView r, std::string_view& out) {
    if (f.VarIndex >= 0 ? static_cast<size_t>(f.VarIndex) >= r.VarCount()
                        : static_cast<size_t>(f.Offset) + f.DataSize > r.ByteCount())
        return false;
    out = f.TextView(r);
    return true;
}

template <typename T>
int Cmp(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A total order for doubles: NaN after every number, equal to itself (sorting needs one).
inline int CmpDouble(double a, double b) {
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return Cmp(a, b);
}

// Orders the values of two joinable fields (or of one field in two records): integers exactly,
// mixed numbers as doubles, texts by bytes, true before false.
inline int KeyCompare(const TVolgaField& fa, TVolgaRecordView a, const TVolgaField& fb,
                      TVolgaRecordView b) {
    if (IsIntClass(fa.DataType) && IsIntClass(fb.DataType)) return Cmp(fa.GetInt(a), fb.GetInt(b));
    if ((IsIntClass(fa.DataType) || IsFloatClass(fa.DataType)) &&
        (IsIntClass(fb.DataType) || IsFloatClass(fb.DataType)))
        return CmpDouble(fa.GetFloat(a), fb.GetFloat(b));
    if (IsTextType(fa.DataType) && IsTextType(fb.DataType)) {
        std::string_view x, y;
        TextOf(fa, a, x);
        TextOf(fb, b, y);
        return VolgaCompareText(x, y, false);
    }
    if (fa.DataType == TVolgaFieldType::Boolean && fb.DataType == TVolgaFieldType::Boolean) {
        bool x = fa.GetBool(a), y = fb.GetBool(b);
        return x == y ? 0 : (x ? -1 : 1);
    }
    return 0;
}

// Copies the value of `from` (in `src`) to `to` (in `dst`); both fields have the same type.
inline void CopyValue(const TVolgaField& from, TVolgaRecordView src, const TVolgaField& to,
                      TVolgaRecordData& dst) {
    if (from.VarIndex >= 0) {
        if (static_cast<size_t>(from.VarIndex) < src.VarCount() && to.VarIndex >= 0)
            dst.Vars[static_cast<size_t>(to.VarIndex)] =
                src.Var(static_cast<size_t>(from.VarIndex));
        return;
    }
    if (static_cast<size_t>(from.Offset) + from.DataSize > src.ByteCount()) return;
    std::memcpy(dst.Bytes.data() + to.Offset, src.Bytes() + from.Offset,
                std::min(from.DataSize, to.DataSize));
}

// A name as a field description entry can hold it: no blanks or control characters (and, for
// an alias, no dot).
std::string EntryName(const std::string& name, bool alias);

inline bool IsParamStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool IsParamChar(char c) { return IsParamStart(c) || (c >= '0' && c <= '9'); }

// Calls `f(begin, end)` for every ":name" outside quoted texts (begin at the colon).
template <typename F>
void ForEachPlaceholder(const std::string& s, F f) {
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && IsParamStart(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && IsParamChar(s[j])) ++j;
            f(i, j);
            i = j - 1;
        }
    }
}

}  // namespace VolgaQuery
