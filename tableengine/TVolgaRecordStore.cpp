/*
 * Implements the record store. Fixed record bytes go into blocks mapped straight from the system
 * and aligned to kBlockSize, each opening with a 64-byte header that holds the store's address and
 * the block's index, so masking a record's address finds both its store and its number. Values go
 * into a text area of 1 MiB chunks, each as a length prefix of 7 bits a byte (high bit set while
 * more bytes follow) and then its bytes; a 32-bit reference packs the chunk index and the offset.
 * Short values are looked up in shared_ before they are added, so equal short texts share one
 * copy. MarkNow and DropNewest bracket the making of one record, so a record the caller rejects
 * gives back its slot and the values added for it.
 */
#include "TVolgaRecordStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "EVolgaError.h"
#include "TVolgaRecordView.h"

namespace {

// The block header: the store's address, then the block's place among the store's blocks.
constexpr size_t kHeader = 64;
// The top 12 bits of a reference pick the chunk and the low 20 the offset, so 4096 chunks of 1 MiB
// give the 4 GB the error texts name.
constexpr size_t kChunkSize = size_t{1} << 20;  // a reference: chunk (12 bits), offset (20)
constexpr size_t kOffsetBits = 20;
constexpr size_t kMaxChunks = size_t{1} << 12;
// Values up to 32 bytes are shared; once 16384 are entered, further short values are stored
// without being entered.
constexpr size_t kMaxShared = 32;  // longest value shared between records
constexpr size_t kMaxSharedCount = 16384;

// A block of `bytes` (a multiple of the block size) aligned to the block size, taken from the
// system directly: an aligned allocation of the C library writes its bookkeeping into two pages
// outside such a block, which then take memory for nothing (1.5 MiB for a million calls).
void* NewBlock(size_t bytes) {
    // Mapping one block size more than needed makes sure an aligned address with `bytes` of room
    // lies inside the span; the pages on either side of it are then unmapped.
    const size_t span = bytes + TVolgaRecordStore::kBlockSize;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t block =
        (start + TVolgaRecordStore::kBlockSize - 1) & ~uintptr_t{TVolgaRecordStore::kBlockSize - 1};
    // The pages before and after the block go back.
    if (block > start) munmap(mapped, block - start);
    // When mmap already returned an aligned address, the whole extra kBlockSize is the tail and
    // goes back here.
    if (start + span > block + bytes)
        munmap(reinterpret_cast<void*>(block + bytes), start + span - (block + bytes));
    return reinterpret_cast<void*>(block);
}

// Gives the size of the length prefix AddText writes: 127 takes one byte, 128 two, 16384 three.
size_t LengthBytes(size_t n) {
    size_t b = 1;
    while (n >= 0x80) {
        n >>= 7;
        ++b;
    }
    return b;
}

}  // namespace

TVolgaRecordStore::TVolgaRecordStore() = default;

TVolgaRecordStore::~TVolgaRecordStore() {
    Clear();
}

void TVolgaRecordStore::Reset(size_t recordSize, std::vector<uint32_t> varOffsets) {
    Clear();
    recordSize_ = recordSize;
    varOffsets_ = std::move(varOffsets);
    const size_t dataOffset = offsetof(TVolgaRecord, Data);
    // The 4-byte state header plus the fixed bytes (at least one), rounded up to a multiple of 4:
    // recordSize 10 gives (4 + 10 + 3) & ~3 = 16.
    stride_ = (dataOffset + std::max<size_t>(recordSize, 1) + 3) & ~size_t{3};
    if (kHeader + stride_ <= kBlockSize) {
        // Example: stride 16 gives (1048576 - 64) / 16 = 65532 records a block.
        perBlock_ = (kBlockSize - kHeader) / stride_;
        blockBytes_ = kBlockSize;
    } else {  // one record a block, the block a multiple of the alignment
        perBlock_ = 1;
        // A record larger than a block still starts on an aligned block, so Of and Number can mask
        // its address back to the header.
        blockBytes_ = (kHeader + stride_ + kBlockSize - 1) & ~(kBlockSize - 1);
    }
}

void TVolgaRecordStore::Clear() {
    // Blocks are unmapped with blockBytes_, the size they were mapped with; Reset clears before it
    // changes that size.
    for (void* b : blocks_) munmap(b, blockBytes_);
    blocks_.clear();
    usedInLast_ = 0;
    chunks_.clear();
    spare_.reset();
    current_ = 0;
    shared_.clear();
    sharedSinceMark_.clear();
}

TVolgaRecord* TVolgaRecordStore::NewRecord() {
    // Slots fill in order; a new block is mapped only when the last one is full.
    if (blocks_.empty() || usedInLast_ == perBlock_) {
        void* block = NewBlock(blockBytes_);
        const TVolgaRecordStore* self = this;
        // This header is what Of reads back (the store pointer) and what Number reads (the four
        // bytes after it).
        std::memcpy(block, &self, sizeof self);
        const auto place = static_cast<uint32_t>(blocks_.size());
        std::memcpy(static_cast<char*>(block) + sizeof self, &place, sizeof place);
        blocks_.push_back(block);
        usedInLast_ = 0;
    }
    char* at = static_cast<char*>(blocks_.back()) + kHeader + usedInLast_ * stride_;
    ++usedInLast_;
    // Built in place with its default state; the memset zeroes the fixed bytes, reference bytes
    // among them, so every value reads as no data.
    auto* record = new (at) TVolgaRecord;
    std::memset(record->Data.Bytes(), 0, recordSize_);
    return record;
}

uint32_t TVolgaRecordStore::Number(const TVolgaRecord* record) const {
    const auto at = reinterpret_cast<uintptr_t>(record);
    const auto* block = reinterpret_cast<const char*>(at & ~(uintptr_t{kBlockSize} - 1));
    uint32_t place;
    std::memcpy(&place, block + sizeof(TVolgaRecordStore*), sizeof place);
    // The distance past the header over the stride gives the slot. Example: place 2, perBlock
    // 65532, slot 5 gives 131069; At turns it back as 131069 / 65532 = 2 and 131069 % 65532 = 5.
    const size_t slot = (reinterpret_cast<const char*>(record) - block - kHeader) / stride_;
    return static_cast<uint32_t>(place * perBlock_ + slot);
}

TVolgaRecord* TVolgaRecordStore::At(uint32_t number) const {
    char* block = static_cast<char*>(blocks_[number / perBlock_]);
    return reinterpret_cast<TVolgaRecord*>(block + kHeader + (number % perBlock_) * stride_);
}

TVolgaRecordStore::Mark TVolgaRecordStore::MarkNow() {
    // A new list of shared entries starts here, so DropNewest forgets only the entries made after
    // this mark.
    sharedSinceMark_.clear();
    Mark m;
    m.Chunks = chunks_.size();
    m.Current = current_;
    m.Used = chunks_.empty() ? 0 : chunks_[current_].Used;
    return m;
}

void TVolgaRecordStore::DropNewest(TVolgaRecord* record, const Mark& mark) {
    // The memory stays for the next record: a load that keeps few of many records, or a walk
    // that shows each record in turn, then makes no allocation per record.
    if (usedInLast_ > 0 && reinterpret_cast<char*>(record) == static_cast<char*>(blocks_.back()) +
                                                                  kHeader +
                                                                  (usedInLast_ - 1) * stride_) {
        // Only a record in the last filled slot is taken back; the values added since the mark are
        // rolled back whichever record is passed.
        record->~TVolgaRecord();
        --usedInLast_;
    }
    // Shared entries are erased before the chunk bytes their keys view are given up.
    for (std::string_view v : sharedSinceMark_) shared_.erase(v);
    sharedSinceMark_.clear();
    while (chunks_.size() > mark.Chunks) {
        // A full-size chunk is kept as the spare for the next short-value chunk; a chunk made for
        // one long value is freed.
        if (chunks_.back().Size == kChunkSize) spare_ = std::move(chunks_.back().Data);
        chunks_.pop_back();
    }
    current_ = mark.Current;
    // Rewinding Used lets the next values overwrite the bytes added since the mark.
    if (!chunks_.empty()) chunks_[current_].Used = mark.Used;
}

void TVolgaRecordStore::Write(TVolgaRecord* record, const TVolgaRecordData& source) {
    uint8_t* bytes = record->Data.Bytes();
    // The references are kept apart while the fixed bytes are copied over them.
    std::vector<uint32_t> refs(varOffsets_.size());
    // The record's references are kept because the copy of the source's fixed bytes writes over
    // them.
    for (size_t i = 0; i < refs.size(); ++i) std::memcpy(&refs[i], bytes + varOffsets_[i], 4);
    std::memcpy(bytes, source.Bytes.data(), std::min(recordSize_, source.Bytes.size()));
    for (size_t i = 0; i < refs.size(); ++i) {
        // A value missing from the source counts as empty and clears the field.
        const std::string_view value =
            i < source.Vars.size() ? std::string_view(source.Vars[i]) : std::string_view();
        // With the old reference back in place, Var compares the stored value with the new one.
        std::memcpy(bytes + varOffsets_[i], &refs[i], 4);
        if (Var(bytes, i) != value)
            SetVar(bytes, i, value);  // an unchanged value is not added again
    }
}

void TVolgaRecordStore::SetVar(uint8_t* bytes, size_t var, std::string_view value) {
    // An empty value is stored as reference 0, not as text of length zero; the old text stays in
    // the area with nothing pointing at it.
    const uint32_t ref = value.empty() ? 0 : AddText(value);
    std::memcpy(bytes + varOffsets_[var], &ref, 4);
}

std::string_view TVolgaRecordStore::Var(const uint8_t* bytes, size_t var) const {
    uint32_t ref;
    std::memcpy(&ref, bytes + varOffsets_[var], 4);
    if (ref == 0) return {};
    const Chunk& c = chunks_[ref >> kOffsetBits];
    const auto* p = reinterpret_cast<const uint8_t*>(c.Data.get()) + (ref & (kChunkSize - 1));
    size_t n = 0;
    // Example: prefix bytes 0x81 0x01 give 1 + (1 << 7) = 129.
    for (int shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        n |= size_t{b & 0x7Fu} << shift;
        if (!(b & 0x80)) break;
    }
    return {reinterpret_cast<const char*>(p), n};
}

char* TVolgaRecordStore::TextRoom(size_t bytes, uint32_t& ref) {
    // A value over a quarter of a chunk (256 KiB) gets a chunk of exactly its size, referred to at
    // offset 0; current_ does not move, so short values keep filling the current chunk.
    if (bytes > kChunkSize / 4) {  // a long value has a chunk of its own
        if (chunks_.size() >= kMaxChunks) throw EVolgaError("Table values exceed 4 GB");
        Chunk c;
        c.Data.reset(new char[bytes]);
        c.Size = c.Used = bytes;
        chunks_.push_back(std::move(c));
        ref = static_cast<uint32_t>((chunks_.size() - 1) << kOffsetBits);
        return chunks_.back().Data.get();
    }
    // When the current chunk lacks room a new one starts, and the rest of the old chunk stays
    // unused.
    if (chunks_.empty() || chunks_[current_].Size - chunks_[current_].Used < bytes) {
        if (chunks_.size() >= kMaxChunks) throw EVolgaError("Table values exceed 4 GB");
        Chunk c;
        c.Data = spare_ ? std::move(spare_) : std::unique_ptr<char[]>(new char[kChunkSize]);
        c.Size = kChunkSize;
        // Only the first chunk needs this: in any later chunk the index bits already make a
        // reference nonzero.
        c.Used = chunks_.empty() ? 1 : 0;  // reference 0 is "no data"
        chunks_.push_back(std::move(c));
        current_ = chunks_.size() - 1;
    }
    Chunk& c = chunks_[current_];
    // Example: current_ 3 and Used 100 give (3 << 20) | 100 = 3145828.
    ref = static_cast<uint32_t>((current_ << kOffsetBits) | c.Used);
    char* at = c.Data.get() + c.Used;
    c.Used += bytes;
    return at;
}

uint32_t TVolgaRecordStore::AddText(std::string_view value) {
    const bool shareable = value.size() <= kMaxShared;
    if (shareable) {
        auto it = shared_.find(value);
        // A short value already in the area returns its existing reference.
        if (it != shared_.end()) return it->second;
    }
    const size_t lengthBytes = LengthBytes(value.size());
    uint32_t ref = 0;
    auto* at = reinterpret_cast<uint8_t*>(TextRoom(lengthBytes + value.size(), ref));
    // Example: length 300 is written as 0xAC 0x02.
    for (size_t n = value.size();; n >>= 7) {
        *at++ = static_cast<uint8_t>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
        if (n < 0x80) break;
    }
    std::memcpy(at, value.data(), value.size());
    if (shareable && shared_.size() < kMaxSharedCount) {
        // The key views the stored copy, not the caller's text, so it stays valid as long as the
        // chunk does.
        const std::string_view stored(reinterpret_cast<const char*>(at), value.size());
        shared_.emplace(stored, ref);
        sharedSinceMark_.push_back(stored);
    }
    return ref;
}

size_t TVolgaRecordStore::MemoryUse() const {
    size_t bytes = 0;
    for (size_t i = 0; i < blocks_.size(); ++i)
        bytes += i + 1 < blocks_.size() ? blockBytes_ : kHeader + usedInLast_ * stride_;
    for (const Chunk& c : chunks_) bytes += c.Used;
    return bytes;
}

TVolgaRecordData TVolgaRecordView::Copy() const {
    TVolgaRecordData d;
    if (!bytes_) return d;
    d.Bytes.assign(bytes_, bytes_ + byteCount_);
    if (!store_) {
        d.Vars = *vars_;
        return d;
    }
    // Reference bytes are zeroed in the copy because they point into this store's area, and the
    // texts go to Vars instead; a buffer view above copies its Vars as they are.
    d.Vars.resize(store_->VarCount());
    for (size_t i = 0; i < d.Vars.size(); ++i) {
        d.Vars[i] = std::string(store_->Var(bytes_, i));
        std::memset(d.Bytes.data() + store_->VarOffset(i), 0, 4);
    }
    return d;
}

// The view built from the body finds the store through the block header.
TVolgaRecordData TVolgaRecordBody::Copy() const {
    return TVolgaRecordView(*this).Copy();
}
