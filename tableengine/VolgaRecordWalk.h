// The walk over the records of a table image, for the loading of a cursor
// (VolgaCursorLoad.cpp): what it needs of the fields, the walk that makes every check of the
// record format and hands the values to a sink, and the salvage read of a damaged image, which
// takes only records that check out as this engine writes them (VolgaRecordWalk.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EVolgaError.h"
#include "TVolgaField.h"
#include "VolgaTypes.h"
#include "VolgaWalkReader.h"

namespace VolgaWalk {

inline constexpr char kEndOfBuffer[] = "Unexpected end of buffer";
constexpr int32_t kMaxStringLength = 8191;
constexpr int32_t kMaxBlobLength = 1073741823;

// What the record walk needs of the fields, in flat arrays.
struct FieldStep {
    const TVolgaField* Field;
    int32_t Offset;
    int32_t VarIndex;  // -1: a fixed-size value, kept in the record's bytes
    int32_t MaxCount;  // String and BLOB family: the longest value a record may hold
    // The longest value this engine writes: a String is cut to its declared length.
    int32_t WrittenMaxCount;
};

// How a value that is not empty is written (see WrittenLength).
enum class ValueKind : uint8_t { Number, Float, Text, Var };

struct RecordPlan {
    std::vector<FieldStep> Steps;
    // A header byte `len` is valid when len <= HeaderMax[i] and (len & HeaderMask[i]) == 0:
    // fixed-size fields take up to their buffer size, String and BLOB-family fields 0 or 4.
    std::vector<uint8_t> HeaderMax, HeaderMask;
    std::vector<ValueKind> Kinds;

    explicit RecordPlan(const std::vector<std::unique_ptr<TVolgaField>>& fields) {
        for (const auto& f : fields) {
            const bool var = IsVarType(f->DataType);
            const bool string = f->DataType == TVolgaFieldType::String;
            const int32_t maxCount = string ? kMaxStringLength : kMaxBlobLength;
            Steps.push_back({f.get(), f->Offset, var ? f->VarIndex : -1, maxCount,
                             string && f->Size > 0 ? std::min<int32_t>(f->Size, maxCount)
                                                   : maxCount});
            HeaderMax.push_back(var ? 4 : static_cast<uint8_t>(std::min<int>(f->DataSize, 255)));
            HeaderMask.push_back(var ? 3 : 0);
            const bool real = f->DataType == TVolgaFieldType::Double ||
                              f->DataType == TVolgaFieldType::Currency ||
                              f->DataType == TVolgaFieldType::DateTime;
            Kinds.push_back(var                                         ? ValueKind::Var
                            : f->DataType == TVolgaFieldType::SmallStr ? ValueKind::Text
                            : real                                     ? ValueKind::Float
                                                                       : ValueKind::Number);
        }
    }
    size_t FieldCount() const { return Steps.size(); }
};

// Whether a header is one this engine writes: every length valid, a number's length its whole
// size, and at least one value in the record.
bool WrittenHeader(const uint8_t* header, const RecordPlan& plan);

// The length of the record at `p` (`left` bytes from there) when it checks out as this engine
// writes records, else 0. Beyond the format's own checks: the header is a written one (above),
// a number is not zero (a floating-point one not -0 either: zero is written as an empty value),
// a SmallStr holds no NUL, a String or BLOB-family value has at least one byte, and a String
// no more than its declared length. Damaged bytes, and bytes inside a record, seldom pass all
// of them.
size_t WrittenLength(const uint8_t* p, size_t left, const RecordPlan& plan);

constexpr size_t kNoRecord = static_cast<size_t>(-1);

// Whether the `len` bytes at `p` are also exactly one String or BLOB-family value: its length,
// then that many bytes. In a table of few fields a short text's length can read as a header
// (a first field of that length, the others empty) and its text as that field's value; such a
// record follows from the values of a damaged one as well as it follows a record, so it cannot
// show where records begin again.
bool LooksLikeOneValue(const uint8_t* p, size_t len);

// Where the reading goes on after a damaged stretch: the first position in [from, to) where a
// record checks out as written (WrittenLength), is not a mere value (LooksLikeOneValue) and is
// confirmed by what follows it; kNoRecord when there is none. The bytes after a record confirm
// it when they begin a written header (the record after it may be damaged itself, in its
// values), or when the record ends the image and is the last one the image declares. `room` is
// how many declared records may still come, counting one for each damaged stretch so far.
size_t FindNextRecord(const Reader& rd, size_t from, size_t to, const RecordPlan& plan,
                      int64_t room);

// What a salvage read.
struct SalvageTally {
    uint32_t Read = 0;       // records read
    uint32_t Stretches = 0;  // damaged stretches skipped
    size_t RecordBytes = 0;  // bytes of the records read
};

// Reads records until `declared` were read or fewer bytes are left than a record header takes,
// making every check of the record format, and hands each record to `sink`:
//   sink.Begin()                        a record starts (its header is valid)
//   sink.Fixed(step, bytes, length)     a fixed-size value (length 0: the value is empty)
//   sink.Var(step, bytes, count)        a String or BLOB-family value
//   sink.End(recordsRead, storedSize)   the record is complete
// Returns the number of records read. At the first fault `error` is set and the walk stops; the
// faulty record is not counted.
template <class Sink>
[[gnu::always_inline]] inline uint32_t WalkWith(Reader& rd, uint32_t declared,
                                                const RecordPlan& plan, Sink& sink,
                                                std::string& error) {
    const size_t n = plan.Steps.size();
    const FieldStep* steps = plan.Steps.data();
    const uint8_t* headerMax = plan.HeaderMax.data();
    const uint8_t* headerMask = plan.HeaderMask.data();
    uint32_t read = 0;
    while (read < declared && rd.Left() >= n) {
        const int recNo = static_cast<int>(read) + 1;
        const uint8_t* header = rd.Here();
        rd.Skip(n);
        // All lengths at once; the first wrong one is looked for only when there is one.
        unsigned bad = 0;
        for (size_t i = 0; i < n; ++i)
            bad |= static_cast<unsigned>(header[i] > headerMax[i]) | (header[i] & headerMask[i]);
        if (bad) {
            size_t i = 0;
            while (header[i] <= headerMax[i] && (header[i] & headerMask[i]) == 0) ++i;
            error = VolgaFormat("Field '%s' has wrong length %d in record %d",
                                steps[i].Field->Name.c_str(), header[i], recNo);
            return read;
        }
        sink.Begin();
        for (size_t i = 0; i < n; ++i) {
            const uint8_t len = header[i];
            const FieldStep& s = steps[i];
            if (s.VarIndex < 0) {  // an empty value (length 0) goes the same way
                if (rd.Left() < len) {
                    error = kEndOfBuffer;
                    return read;
                }
                sink.Fixed(s, rd.Here(), len);
                rd.Skip(len);
                continue;
            }
            if (len == 0) continue;
            int32_t count;
            if (!rd.I32(count)) {
                error = kEndOfBuffer;
                return read;
            }
            if (count < 0 || count > s.MaxCount) {
                error = s.Field->DataType == TVolgaFieldType::String
                            ? VolgaFormat("String field '%s' has wrong length %d in record %d",
                                          s.Field->Name.c_str(), count, recNo)
                            : VolgaFormat("BLOB field '%s' has wrong length %d in record %d",
                                          s.Field->Name.c_str(), count, recNo);
                return read;
            }
            if (rd.Left() < static_cast<size_t>(count)) {
                error = kEndOfBuffer;
                return read;
            }
            sink.Var(s, rd.Here(), static_cast<size_t>(count));
            rd.Skip(static_cast<size_t>(count));
        }
        ++read;
        sink.End(read, static_cast<int32_t>(rd.Here() - header));
    }
    return read;
}

// WalkWith on a copy of the reader, which the compiler keeps in registers (a reader seen through
// a reference is written to memory at every value: twice the time), written back at the end.
template <class Sink>
uint32_t WalkRecords(Reader& reader, uint32_t declared, const RecordPlan& plan, Sink& sink,
                     std::string& error) {
    Reader rd = reader;
    const uint32_t read = WalkWith(rd, declared, plan, sink, error);
    reader = rd;
    return read;
}

// Hands one record on to a sink as the record `Read` of the table.
template <class Sink>
struct Renumbered {
    Sink& To;
    uint32_t Read;
    void Begin() { To.Begin(); }
    void Fixed(const FieldStep& s, const uint8_t* bytes, size_t length) {
        To.Fixed(s, bytes, length);
    }
    void Var(const FieldStep& s, const uint8_t* bytes, size_t count) { To.Var(s, bytes, count); }
    void End(uint32_t, int32_t storedSize) { To.End(Read, storedSize); }
};

// Reads the records of an image that a walk found a fault in, as WalkRecords hands them over,
// taking only those that check out as written (WrittenLength). A damaged stretch is skipped:
// the reading goes on at the next record that checks out (FindNextRecord). A record followed by
// bytes that are not a written header is either followed by damage or damaged itself, its end
// misplaced by a damaged length: it is taken unless it is a mere value, a record checks out
// inside it, or the next one begins within a header's length of its end.
template <class Sink>
void SalvageRecords(Reader& rd, uint32_t declared, const RecordPlan& plan, Sink& sink,
                    SalvageTally& tally) {
    const size_t n = plan.FieldCount();
    const uint8_t* data = rd.Data();
    const size_t size = rd.Size();
    auto room = [&] { return int64_t{declared} - tally.Read - tally.Stretches; };
    auto take = [&](size_t start, size_t len) {
        Reader one(data, start + len);
        one.Seek(start);
        Renumbered<Sink> renumbered{sink, tally.Read + 1};
        std::string unused;
        WalkRecords(one, 1, plan, renumbered, unused);  // cannot fail: it checks out as written
        ++tally.Read;
        tally.RecordBytes += len;
        rd.Seek(start + len);
    };
    while (tally.Read < declared && rd.Left() >= n) {
        const size_t start = rd.Pos();
        const size_t len = WrittenLength(data + start, size - start, plan);
        const size_t end = start + len;
        if (len > 0) {
            const bool last = tally.Read + 1 == declared || end == size;
            if (last || (size - end >= n && WrittenHeader(data + end, plan))) {
                take(start, len);
                continue;
            }
            ++tally.Stretches;
            if (!LooksLikeOneValue(data + start, len) &&
                FindNextRecord(rd, start + 1, end, plan, room()) == kNoRecord) {
                // Taken, unless the next record then begins too soon after it for damage in
                // between to be a record's: a length in it read too short.
                const size_t next = FindNextRecord(rd, end, size, plan, room() - 1);
                if (next != kNoRecord && next - end < n) {
                    rd.Seek(next);
                    continue;
                }
                take(start, len);
                if (next == kNoRecord) return;
                rd.Seek(next);
                continue;
            }
        } else {
            ++tally.Stretches;
        }
        const size_t next = FindNextRecord(rd, start + 1, size, plan, room());
        if (next == kNoRecord) return;
        rd.Seek(next);
    }
}

}  // namespace VolgaWalk
