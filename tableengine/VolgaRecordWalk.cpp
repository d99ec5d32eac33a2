// The checks of the salvage read (see VolgaRecordWalk.h).
#include "VolgaRecordWalk.h"

namespace VolgaWalk {

bool WrittenHeader(const uint8_t* header, const RecordPlan& plan) {
    bool any = false;
    for (size_t i = 0; i < plan.FieldCount(); ++i) {
        const uint8_t len = header[i];
        if (len > plan.HeaderMax[i] || (len & plan.HeaderMask[i]) != 0) return false;
        const bool number = plan.Kinds[i] == ValueKind::Number || plan.Kinds[i] == ValueKind::Float;
        // A header with every length 0 is refused, so a run of zero bytes never checks out as a
        // record.
        if (number && len != 0 && len != plan.HeaderMax[i]) return false;
        any |= len != 0;
    }
    return any;
}

size_t WrittenLength(const uint8_t* p, size_t left, const RecordPlan& plan) {
    const size_t n = plan.FieldCount();
    // Returning 0 means "does not check out"; any record that passes is at least n bytes long, so
    // 0 is never a real length.
    if (left < n || !WrittenHeader(p, plan)) return 0;
    size_t pos = n;
    for (size_t i = 0; i < n; ++i) {
        const size_t len = p[i];
        if (len == 0) continue;
        const uint8_t* v = p + pos;
        switch (plan.Kinds[i]) {
            case ValueKind::Number: {
                // left - pos cannot wrap: pos starts at n <= left and grows only after each bounds
                // check.
                if (left - pos < len) return 0;
                uint8_t any = 0;
                for (size_t k = 0; k < len; ++k) any |= v[k];
                if (any == 0) return 0;
                pos += len;
                break;
            }
            case ValueKind::Float: {
                double d;
                if (left - pos < sizeof d) return 0;
                std::memcpy(&d, v, sizeof d);
                // d == 0.0 is also true for -0.0, so both zeros are refused, as zero is written as
                // an empty value.
                if (d == 0.0) return 0;
                pos += sizeof d;
                break;
            }
            case ValueKind::Text:
                if (left - pos < len || std::memchr(v, 0, len) != nullptr) return 0;
                pos += len;
                break;
            case ValueKind::Var: {
                int32_t count;
                if (left - pos < 4) return 0;
                std::memcpy(&count, v, 4);
                // A count of 0 is refused because an empty value is written as header length 0.
                if (count < 1 || count > plan.Steps[i].WrittenMaxCount ||
                    left - pos - 4 < static_cast<size_t>(count))
                    return 0;
                pos += 4 + static_cast<size_t>(count);
                break;
            }
        }
    }
    return pos;
}

bool LooksLikeOneValue(const uint8_t* p, size_t len) {
    if (len < 4) return false;
    uint32_t count;
    std::memcpy(&count, p, 4);
    // For example, bytes 05 00 00 00 followed by five text bytes with len 9 give count 5 == 9 - 4,
    // so the record reads as one value.
    return count == len - 4;
}

size_t FindNextRecord(const Reader& rd, size_t from, size_t to, const RecordPlan& plan,
                      int64_t room) {
    const size_t n = plan.FieldCount();
    const uint8_t* data = rd.Data();
    const size_t size = rd.Size();
    // With room below 1, no declared record can still come.
    if (room < 1) return kNoRecord;
    for (size_t q = from; q < to && q + n <= size; ++q) {
        const size_t len = WrittenLength(data + q, size - q, plan);
        if (len == 0 || LooksLikeOneValue(data + q, len)) continue;
        const size_t end = q + len;
        // A record ending the image confirms itself only as the last declared one (room 1);
        // otherwise room for two is needed and the bytes after it must begin a written header.
        if (end == size ? room == 1
                        : room >= 2 && size - end >= n && WrittenHeader(data + end, plan))
            return q;
    }
    return kNoRecord;
}

}  // namespace VolgaWalk
