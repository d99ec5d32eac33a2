/*
 * Orders two stored values by the first field's type, returning negative, zero or positive, and
 * compares records by walking a key list through that pair comparison. Integer-stored types
 * compare as integers, floating ones as doubles, and texts through VolgaCompareText with optional
 * case folding. BLOB, Graphic and Unknown always compare equal.
 */
#include "VolgaCompare.h"

#include <cstring>

#include "VolgaText.h"

namespace {

template <typename T>
int Cmp(T a, T b) {
    // Two comparisons rather than a subtraction, so large Int64 values cannot overflow.
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int VolgaCompareFieldPair(const TVolgaField& fa, TVolgaRecordView a, const TVolgaField& fb,
                          TVolgaRecordView b, bool caseInsensitive) {
    switch (fa.DataType) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Date:
        case TVolgaFieldType::Time:
        case TVolgaFieldType::AutoInc:
        // Date and Time are stored as integers (day number, milliseconds), so integer order is
        // date and time order.
        case TVolgaFieldType::Int64: return Cmp(fa.GetInt(a), fb.GetInt(b));
        case TVolgaFieldType::Boolean: {
            bool x = fa.GetBool(a), y = fb.GetBool(b);
            if (x == y) return 0;
            return x ? -1 : 1;  // true sorts before false
        }
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        case TVolgaFieldType::DateTime: return Cmp(fa.GetFloat(a), fb.GetFloat(b));
        case TVolgaFieldType::SmallStr: {
            std::string_view x = fa.TextView(a), y = fb.TextView(b);
            // Numeric text compares by length first: "9" against "10" gives -1, where text order
            // alone would put "10" first.
            if (fa.Numeric && x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            return VolgaCompareText(x, y, caseInsensitive);
        }
        case TVolgaFieldType::String:
        case TVolgaFieldType::Memo:
        case TVolgaFieldType::FmtMemo:
            return VolgaCompareText(fa.TextView(a), fb.TextView(b), caseInsensitive);
        case TVolgaFieldType::BLOB:
        case TVolgaFieldType::Graphic:
        case TVolgaFieldType::Unknown: return 0;
    }
    return 0;
}

int VolgaCompareValues(const TVolgaField& f, TVolgaRecordView a, TVolgaRecordView b,
                       bool caseInsensitive) {
    return VolgaCompareFieldPair(f, a, f, b, caseInsensitive);
}

int VolgaCompareRecords(const std::vector<TVolgaField*>& keys, TVolgaRecordView a,
                        TVolgaRecordView b, bool caseInsensitive) {
    for (const TVolgaField* f : keys) {
        int c = VolgaCompareValues(*f, a, b, caseInsensitive);
        // The first differing key decides; an empty key list makes any two records equal.
        if (c != 0) return c;
    }
    return 0;
}
