// One record of a cursor: its state, then its fixed bytes. Records live in their cursor's
// record store (TVolgaRecordStore), which makes, places and frees them; they are never made,
// copied or freed on their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TVolgaRecordData.h"
#include "VolgaTypes.h"

// The values of a stored record, read through a TVolgaRecordView (or copied into a buffer). The
// object marks where the record's fixed bytes begin; they run on past it for the table's record
// size, with the text area's references of the String and BLOB-family values among them.
struct TVolgaRecordBody {
    TVolgaRecordBody() = default;
    TVolgaRecordBody(const TVolgaRecordBody&) = delete;
    TVolgaRecordBody& operator=(const TVolgaRecordBody&) = delete;

    const uint8_t* Bytes() const { return Past(bytes_); }
    uint8_t* Bytes() { return Past(bytes_); }
    // A copy of the values as an edit buffer (the reference bytes zero). The engine copies with
    // Copy() where it means to; the conversion is for code that reads records as buffers.
    TVolgaRecordData Copy() const;
    operator TVolgaRecordData() const { return Copy(); }
    // The same values (in this or another table of the same layout).
    bool operator==(const TVolgaRecordBody& other) const { return Copy() == other.Copy(); }

private:
    // The compiler must not take the bytes for an array of no length (it warns of every write).
    template <typename T>
    static T* Past(T* p) {
        asm("" : "+r"(p));
        return p;
    }
    uint8_t bytes_[0];  // runs on for the record size (a trailing array of no fixed length)
};

// The bytes a record takes in the file, kept in three bytes; kUnknown stands for any size they
// cannot hold (it is then computed from the values when needed).
class TVolgaStoredSize {
public:
    static constexpr int32_t kUnknown = 0xFFFFFF;
    TVolgaStoredSize& operator=(int32_t size) {
        const auto v = static_cast<uint32_t>(size < 0 || size > kUnknown ? kUnknown : size);
        b_[0] = static_cast<uint8_t>(v);
        b_[1] = static_cast<uint8_t>(v >> 8);
        b_[2] = static_cast<uint8_t>(v >> 16);
        return *this;
    }
    operator int32_t() const { return b_[0] | b_[1] << 8 | b_[2] << 16; }

private:
    uint8_t b_[3] = {};
};

class TVolgaRecord {
public:
    TVolgaRecord() = default;
    TVolgaRecord(const TVolgaRecord&) = delete;
    TVolgaRecord& operator=(const TVolgaRecord&) = delete;

    TVolgaRecordStatus Status = TVolgaRecordStatus::rsUnchanged;
    TVolgaStoredSize StoredSize;  // bytes the record takes in the file
    TVolgaRecordBody Data;        // must stay last: the fixed bytes follow

    bool IsLive() const {
        return Status != TVolgaRecordStatus::rsDeleted &&
               Status != TVolgaRecordStatus::rsDiscarded;
    }
};

static_assert(offsetof(TVolgaRecord, Data) == 4, "a record's state takes four bytes");
