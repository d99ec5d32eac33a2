// The memory of one table's records. The records' fixed bytes lie in large blocks, one after
// another in the layout the fields describe (TVolgaField::Offset), each behind its small state
// header (TVolgaRecord). The values of String and BLOB-family fields lie in one text area of
// large chunks; the four bytes such a field has in the fixed layout hold its value's reference
// there (0: no data). A value is never changed in place: a new one is added (a short value the
// area already holds is shared), so what a view of a value shows stays valid until the store is
// cleared. Loading, scanning, filtering, sorting and exporting make no allocation per record.
//
// Threads: as its cursor (see TVolgaCursor.h): one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TVolgaRecord.h"

class TVolgaRecordStore {
public:
    // Every record block is aligned to its size, so a record finds its store from its address.
    static constexpr size_t kBlockSize = size_t{1} << 20;

    TVolgaRecordStore();
    ~TVolgaRecordStore();
    TVolgaRecordStore(const TVolgaRecordStore&) = delete;
    TVolgaRecordStore& operator=(const TVolgaRecordStore&) = delete;

    // Frees every record and value and sets the layout: the fixed size, and the offset of each
    // String/BLOB-family field's reference in var order (TVolgaField::VarIndex).
    void Reset(size_t recordSize, std::vector<uint32_t> varOffsets);
    // Frees every record and value; the layout stays.
    void Clear();

    size_t RecordSize() const { return recordSize_; }
    size_t VarCount() const { return varOffsets_.size(); }
    size_t VarOffset(size_t var) const { return varOffsets_[var]; }

    // A new record: fixed bytes zero, no values, rsUnchanged, stored size 0.
    TVolgaRecord* NewRecord();
    // Where the values end now: a record made after it can be taken back with DropNewest.
    struct Mark {
        size_t Chunks = 0, Current = 0, Used = 0;
    };
    Mark MarkNow();
    // Takes back the newest record (one a load did not keep) and the values added since `mark`.
    void DropNewest(TVolgaRecord* record, const Mark& mark);

    // Copies the values of `source` (a buffer of this layout) into `record`.
    void Write(TVolgaRecord* record, const TVolgaRecordData& source);
    // Sets one value of a record; empty is "no data".
    void SetVar(uint8_t* bytes, size_t var, std::string_view value);
    std::string_view Var(const uint8_t* bytes, size_t var) const;

    // A record's number: its place among the records the store made since it was last cleared
    // (records taken back leave no gap). Numbers stay as they are while the store lives.
    uint32_t Number(const TVolgaRecord* record) const;
    TVolgaRecord* At(uint32_t number) const;

    // The store of a record (its block's header names it).
    static const TVolgaRecordStore& Of(const TVolgaRecordBody& body) {
        const auto block = reinterpret_cast<uintptr_t>(&body) & ~(uintptr_t{kBlockSize} - 1);
        return **reinterpret_cast<const TVolgaRecordStore* const*>(block);
    }

    // Bytes taken by records and values (for the benchmarks and tests).
    size_t MemoryUse() const;

private:
    struct Block;
    struct Chunk {
        std::unique_ptr<char[]> Data;
        size_t Size = 0;
        size_t Used = 0;
    };
    uint32_t AddText(std::string_view value);
    char* TextRoom(size_t bytes, uint32_t& ref);

    size_t recordSize_ = 0;
    size_t stride_ = 0;
    size_t perBlock_ = 0;
    size_t blockBytes_ = 0;
    std::vector<uint32_t> varOffsets_;
    std::vector<void*> blocks_;
    size_t usedInLast_ = 0;  // records in the last block
    std::vector<Chunk> chunks_;
    size_t current_ = 0;             // the chunk short values go to
    std::unique_ptr<char[]> spare_;  // a chunk taken back, for the next one
    // Short values already in the area, shared by the records that hold them.
    std::unordered_map<std::string_view, uint32_t> shared_;
    std::vector<std::string_view> sharedSinceMark_;
};
