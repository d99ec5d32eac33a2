/*
 * A filter is parsed from text into conditions by SetText, bound to one cursor by Prepare, and
 * tested on records by Evaluate, which needs every condition to hold. Prepare resolves each
 * condition's left field and either a right field or a literal. It converts each literal once into
 * a buffer with the cursor's layout and compiles LIKE patterns, so evaluation compares stored
 * forms only. EvaluateCondition is static and reads only the prepared condition, so it can run on
 * any record view. A record too small for a field fails the condition instead of being read out of
 * range.
 */
#include "TVolgaFilter.h"

#include "EVolgaError.h"
#include "TVolgaCursor.h"
#include "TVolgaParser.h"
#include "VolgaCompare.h"
#include "VolgaConvert.h"

namespace {

// Only the 4-byte integer types are grouped, so SmallInt and Int64 compare only with their own
// type.
bool IsIntegerGroup(TVolgaFieldType t) {
    return t == TVolgaFieldType::Integer || t == TVolgaFieldType::Date ||
           t == TVolgaFieldType::Time || t == TVolgaFieldType::AutoInc;
}
// The 8-byte double types.
bool IsFloatGroup(TVolgaFieldType t) {
    return t == TVolgaFieldType::Double || t == TVolgaFieldType::Currency ||
           t == TVolgaFieldType::DateTime;
}

// Two fields of one record can be compared when their stored forms agree.
void CheckComparable(const TVolgaField& a, const TVolgaField& b) {
    // Date against Integer passes, for example, while SmallInt against Integer throws.
    if (a.DataType == b.DataType) return;
    if (IsIntegerGroup(a.DataType) && IsIntegerGroup(b.DataType)) return;
    if (IsFloatGroup(a.DataType) && IsFloatGroup(b.DataType)) return;
    throw EVolgaError("Types of compared fields are not equal");
}

bool IsLike(TVolgaCompareOp op) {
    return op == TVolgaCompareOp::Like || op == TVolgaCompareOp::NotLike;
}

// True when `buffer` has room for field `f` (a literal that was never prepared has none).
bool Holds(TVolgaRecordView buffer, const TVolgaField& f) {
    // A field at Offset 10 with DataSize 4 needs at least 14 bytes. A default-constructed literal
    // buffer has none.
    if (static_cast<size_t>(f.Offset) + f.DataSize > buffer.ByteCount()) return false;
    return f.VarIndex < 0 || static_cast<size_t>(f.VarIndex) < buffer.VarCount();
}

// A text field's value without copying it; other types go through their text form.
bool MatchesMask(const TVolgaMask& mask, const TVolgaField& f, TVolgaRecordView r,
                 const TVolgaFormatSettings& fmt) {
    // String and Memo values are matched in place only when they live in Vars. Every other case
    // goes through VolgaValueToText.
    switch (f.DataType) {
        case TVolgaFieldType::String:
        case TVolgaFieldType::Memo:
        case TVolgaFieldType::FmtMemo:
            if (f.VarIndex >= 0) return mask.Matches(f.TextView(r));
            break;
        case TVolgaFieldType::SmallStr:
            return mask.Matches(f.TextView(r));
        default: break;
    }
    return mask.Matches(VolgaValueToText(f, r, fmt));
}

// r is the sign of a three-way comparison. Operators not listed here give false.
bool Decide(TVolgaCompareOp op, int r) {
    switch (op) {
        case TVolgaCompareOp::Equal: return r == 0;
        case TVolgaCompareOp::Greater: return r > 0;
        case TVolgaCompareOp::Less: return r < 0;
        case TVolgaCompareOp::GreaterEqual: return r >= 0;
        case TVolgaCompareOp::LessEqual: return r <= 0;
        case TVolgaCompareOp::NotEqual: return r != 0;
        default: return false;
    }
}

}  // namespace

// Both members are cleared before parsing, and the conditions are parsed into a local vector. So a
// throw leaves the filter empty, and the new text is kept only after success. Any result from
// ParseConditions other than 0 is an error.
void TVolgaFilter::SetText(std::string_view text, const TVolgaFormatSettings& fmt) {
    text_.clear();
    conditions_.clear();
    std::vector<TVolgaCField> parsed;
    std::vector<TVolgaToken> tokens = TVolgaParser::Tokenize(text, fmt.DecimalSeparator);
    // GROUP BY belongs to queries; a filter ends at the end of its text.
    if (TVolgaParser::ParseConditions(tokens, 0, parsed) != 0)
        throw EVolgaError("Error in comparison expression");
    text_ = std::string(text);
    conditions_ = std::move(parsed);
}

void TVolgaFilter::Prepare(const TVolgaCursor& cursor, const TVolgaFormatSettings& fmt) {
    // All bindings are reset before any lookup can throw, so no condition keeps fields, literals
    // or masks from an earlier Prepare.
    for (TVolgaCField& c : conditions_) {
        c.Left = nullptr;
        c.Right = nullptr;
        c.Literal.clear();
        c.LiteralValue = TVolgaRecordData();
        c.Mask.reset();
    }
    for (TVolgaCField& c : conditions_) {
        const TVolgaField* left = cursor.FieldByName(c.LeftName);
        if (!left) throw EVolgaError(VolgaFormat("Field %s is not found", c.LeftName.c_str()));
        const TVolgaField* right = nullptr;
        // An unquoted name on the right must be a field. A quoted text becomes a field only if one
        // has that name, and otherwise stays a literal.
        if (c.RightKind == TVolgaTokenKind::Identifier) {
            right = cursor.FieldByName(c.RightText);
            if (!right)
                throw EVolgaError(VolgaFormat("Field %s is not found", c.RightText.c_str()));
        } else if (c.RightKind == TVolgaTokenKind::Quoted && !IsLike(c.Op)) {
            // A quoted name of a field compares with that field. A LIKE pattern stays a
            // pattern even when it spells a field name.
            right = cursor.FieldByName(c.RightText);
        }
        c.Left = left;
        if (right) {
            c.Right = right;
            // LIKE and outer-join pairs skip the type check.
            if (!IsLike(c.Op) && c.Op != TVolgaCompareOp::OuterJoin) CheckComparable(*left, *right);
            continue;
        }
        c.Literal = c.RightText;
        // The literal is converted into a full record buffer of this cursor, at the left field's
        // offset, so the same field descriptor can read both sides.
        c.LiteralValue = cursor.NewBuffer();
        VolgaTextToValue(*left, c.Literal, c.LiteralValue, fmt);
        // The pattern is compiled from the raw literal text with the condition's escape character.
        if (IsLike(c.Op)) c.Mask = std::make_shared<TVolgaMask>(c.Literal, c.Escape);
    }
}

bool TVolgaFilter::Evaluate(TVolgaRecordView record, bool caseInsensitive,
                            const TVolgaFormatSettings& fmt) const {
    // Evaluation stops at the first failing condition. An empty filter accepts every record.
    for (const TVolgaCField& c : conditions_)
        if (!EvaluateCondition(c, record, caseInsensitive, fmt)) return false;
    return true;
}

bool TVolgaFilter::EvaluateCondition(const TVolgaCField& c, TVolgaRecordView record,
                                     bool caseInsensitive, const TVolgaFormatSettings& fmt) {
    const TVolgaField* left = c.Left;
    // A condition that was never prepared has no left field and fails.
    if (!left || !Holds(record, *left)) return false;
    if (c.Op == TVolgaCompareOp::OuterJoin) return true;  // a join marker, not a test
    if (IsLike(c.Op)) {
        // Without a pattern (a field on the right) nothing matches.
        bool match = c.Mask && MatchesMask(*c.Mask, *left, record, fmt);
        // With no mask, LIKE is false and NOT LIKE is true.
        return c.Op == TVolgaCompareOp::Like ? match : !match;
    }
    int r;
    if (c.Right) {
        if (!Holds(record, *c.Right)) return false;
        // The check also runs here, so a condition bound outside Prepare throws on incompatible
        // types.
        CheckComparable(*left, *c.Right);
        r = VolgaCompareFieldPair(*left, record, *c.Right, record, caseInsensitive);
    } else {
        // The literal buffer is read with the left field's offset and width.
        if (!Holds(c.LiteralValue, *left)) return false;
        r = VolgaCompareValues(*left, record, c.LiteralValue, caseInsensitive);
    }
    return Decide(c.Op, r);
}
