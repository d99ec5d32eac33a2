/*
 * Reads and writes one field's value inside a record. Fixed-width types sit in the record's byte
 * buffer at Offset, while fields with VarIndex >= 0 keep their value in the record's Vars list.
 * SetType has to run first, because DataSize and Numeric drive every later read, write, zero test
 * and clear. The integer and float accessors hand off to each other by type, so any numeric getter
 * or setter works on any numeric or date field. Other types read as zero and ignore numeric
 * writes.
 */
#include "TVolgaField.h"

#include <cstring>

#include "VolgaText.h"

// Size and Numeric are reset first, so only the string cases keep a declared length and only the
// arithmetic types end up with Numeric set.
void TVolgaField::SetType(TVolgaFieldType type, int declaredSize) {
    DataType = type;
    Size = 0;
    Numeric = 0;
    switch (type) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Boolean: DataSize = 2; break;
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Date:
        case TVolgaFieldType::Time:
        case TVolgaFieldType::AutoInc: DataSize = 4; break;
        case TVolgaFieldType::Int64:
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        case TVolgaFieldType::DateTime: DataSize = 8; break;
        case TVolgaFieldType::SmallStr:
            Size = static_cast<int16_t>(declaredSize);
            // One byte more than the declared length, so a SmallStr declared as 20 takes 21 buffer
            // bytes. The last byte stays zero after SetText, which writes at most Size bytes after
            // clearing the whole slot.
            DataSize = static_cast<uint16_t>(declaredSize + 1);
            break;
        case TVolgaFieldType::String:
        case TVolgaFieldType::Unknown:
            Size = static_cast<int16_t>(declaredSize);
            DataSize = 4;
            break;
        case TVolgaFieldType::BLOB:
        case TVolgaFieldType::Memo:
        case TVolgaFieldType::FmtMemo:
        case TVolgaFieldType::Graphic: DataSize = 8; break;
    }
    // Boolean, Date, Time, DateTime, the strings and the BLOB family stay non-numeric.
    switch (type) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Int64:
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        case TVolgaFieldType::AutoInc: Numeric = 1; break;
        default: break;
    }
}

// The value is copied at the field's own width, so the buffer needs no alignment, and it is
// sign-extended to 64 bits. A Boolean stored as 0xFFFF by SetBool reads back as -1.
int64_t TVolgaField::GetInt(TVolgaRecordView r) const {
    const uint8_t* p = r.Bytes() + Offset;
    switch (DataType) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Boolean: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Date:
        case TVolgaFieldType::Time:
        case TVolgaFieldType::AutoInc: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case TVolgaFieldType::Int64: {
            int64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        // Stored doubles are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. GetFloat
        // reads these types directly, so the two getters never call each other in a loop.
        case TVolgaFieldType::DateTime: return static_cast<int64_t>(GetFloat(r));
        default: return 0;
    }
}

// Narrow types keep only the low bits of the value. For example, 70000 written to a SmallInt keeps
// 70000 & 0xFFFF = 4464, and 65535 reads back as -1.
void TVolgaField::SetInt(TVolgaRecordData& r, int64_t v) const {
    uint8_t* p = r.Bytes.data() + Offset;
    switch (DataType) {
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Boolean: {
            auto x = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
            std::memcpy(p, &x, 2);
            break;
        }
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Date:
        case TVolgaFieldType::Time:
        case TVolgaFieldType::AutoInc: {
            auto x = static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF));
            std::memcpy(p, &x, 4);
            break;
        }
        case TVolgaFieldType::Int64: std::memcpy(p, &v, 8); break;
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        // The integer is stored as a double. SetFloat writes these types directly, so the two
        // setters never call each other in a loop.
        case TVolgaFieldType::DateTime: SetFloat(r, static_cast<double>(v)); break;
        default: break;
    }
}

double TVolgaField::GetFloat(TVolgaRecordView r) const {
    switch (DataType) {
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        case TVolgaFieldType::DateTime: {
            double v;
            std::memcpy(&v, r.Bytes() + Offset, 8);
            return v;
        }
        case TVolgaFieldType::SmallInt:
        case TVolgaFieldType::Integer:
        case TVolgaFieldType::Int64:
        case TVolgaFieldType::Date:
        case TVolgaFieldType::Time:
        // Integer types are widened through GetInt. An Int64 above 2^53 may lose low digits as a
        // double.
        case TVolgaFieldType::AutoInc: return static_cast<double>(GetInt(r));
        default: return 0.0;
    }
}

void TVolgaField::SetFloat(TVolgaRecordData& r, double v) const {
    switch (DataType) {
        case TVolgaFieldType::Double:
        case TVolgaFieldType::Currency:
        case TVolgaFieldType::DateTime: std::memcpy(r.Bytes.data() + Offset, &v, 8); break;
        // For a non-float type the value is cut toward zero and then masked to the field's width
        // by SetInt. Non-numeric types are left unchanged.
        default: SetInt(r, static_cast<int64_t>(v)); break;
    }
}

bool TVolgaField::GetBool(TVolgaRecordView r) const {
    return GetInt(r) != 0;
}

// True is stored as 0xFFFF, which reads back as -1. GetBool treats any non-zero value as true.
void TVolgaField::SetBool(TVolgaRecordData& r, bool v) const { SetInt(r, v ? 0xFFFF : 0); }

std::string TVolgaField::GetText(TVolgaRecordView r) const {
    return std::string(TextView(r));
}

// A var field returns its var value. A SmallStr ends at its first zero byte, or after DataSize
// bytes. Any other type gives an empty view.
std::string_view TVolgaField::TextView(TVolgaRecordView r) const {
    if (VarIndex >= 0) return r.Var(static_cast<size_t>(VarIndex));
    if (DataType == TVolgaFieldType::SmallStr) {
        const char* p = reinterpret_cast<const char*>(r.Bytes() + Offset);
        return std::string_view(p, strnlen(p, DataSize));
    }
    return std::string_view();
}

void TVolgaField::SetText(TVolgaRecordData& r, const std::string& s) const {
    if (VarIndex >= 0) {
        // Only String fields with a positive declared length are cut. BLOB-family var values are
        // stored whole.
        if (DataType == TVolgaFieldType::String && Size > 0)
            r.Vars[static_cast<size_t>(VarIndex)] = VolgaCutUtf8(s, static_cast<size_t>(Size));
        else
            r.Vars[static_cast<size_t>(VarIndex)] = s;
        return;
    }
    if (DataType == TVolgaFieldType::SmallStr) {
        std::string cut = VolgaCutUtf8(s, static_cast<size_t>(Size));
        // A zero byte ends the stored text; keep only what reads back.
        size_t z = cut.find('\0');
        if (z != std::string::npos) cut.resize(z);
        uint8_t* p = r.Bytes.data() + Offset;
        // Zeroing the whole slot first removes the tail of a longer earlier value and leaves the
        // terminating zero byte.
        std::memset(p, 0, DataSize);
        std::memcpy(p, cut.data(), cut.size());
    }
}

// For a buffer field every one of its DataSize bytes must be zero. So 0 and 0.0 count as zero, but
// -0.0 does not, because its sign bit is set.
bool TVolgaField::IsZero(TVolgaRecordView r) const {
    if (VarIndex >= 0) return r.Var(static_cast<size_t>(VarIndex)).empty();
    const uint8_t* p = r.Bytes() + Offset;
    for (uint16_t i = 0; i < DataSize; ++i)
        if (p[i]) return false;
    return true;
}

// Afterwards IsZero is true for the field: its var value is empty or its buffer bytes are zero.
void TVolgaField::Clear(TVolgaRecordData& r) const {
    if (VarIndex >= 0) {
        r.Vars[static_cast<size_t>(VarIndex)].clear();
        return;
    }
    std::memset(r.Bytes.data() + Offset, 0, DataSize);
}
