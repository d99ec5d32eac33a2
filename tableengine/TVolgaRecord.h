// One record of a cursor: its state, then its fixed bytes. Records live in their cursor's
// record store (TVolgaRecordStore), which makes, places and frees them; they are never made,
// copied or freed on their own.
#pragma once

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
    // A copy of the values as an edit buffer (the reference bytes zero).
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

class TVolgaRecord {
public:
    TVolgaRecord() = default;
    TVolgaRecord(const TVolgaRecord&) = delete;
    TVolgaRecord& operator=(const TVolgaRecord&) = delete;

    int32_t StoredSize = 0;  // bytes the record takes in the file
    TVolgaRecordStatus Status = TVolgaRecordStatus::rsUnchanged;
    uint8_t Reserved[3] = {};
    TVolgaRecordBody Data;  // must stay last: the fixed bytes follow

    bool IsLive() const {
        return Status != TVolgaRecordStatus::rsDeleted &&
               Status != TVolgaRecordStatus::rsDiscarded;
    }
};
