// The records of a table found by the text of one field meant to hold a value of its own in each
// record (the program's calls by callID). The record numbers (TVolgaRecordStore::Number) lie in
// buckets by a hash of the text, 32 to 64 records a bucket (more beyond two million records),
// ascending in each and kept as the differences between them in two bytes (a larger difference
// takes six): about two bytes a record. Numbers noted after the build (a record posted, a text
// changed) wait in a short list beside the buckets until the owner builds the index again, which
// Add asks for when the list has grown. The index may name records that no longer hold the text
// (changed, deleted, or two records with one text): the reader checks each record it takes.
// Texts are compared exactly.
//
// Threads: as its cursor (see TVolgaCursor.h): one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class TVolgaKeyIndex {
public:
    void Clear();
    // Building: Start with the number of records expected, then Next with the text of each record
    // in the order of their numbers (0, 1, ...), then Finish.
    void Start(uint32_t expected);
    void Next(std::string_view text) {
        pending_.push_back(static_cast<uint16_t>(Bucket(Hash(text))));
    }
    void Finish();
    // Notes that record `number` holds `text` now. True when the index should be built again.
    bool Add(std::string_view text, uint32_t number);
    // The numbers of the records that may hold `text`, ascending.
    void Find(std::string_view text, std::vector<uint32_t>& out) const;

private:
    static uint32_t Hash(std::string_view text);
    uint32_t Bucket(uint32_t hash) const { return bits_ == 0 ? 0 : hash >> (32 - bits_); }

    uint32_t bits_ = 0;  // 2^bits_ buckets
    uint32_t built_ = 0;
    // Bucket b's differences: units_[starts_[b] .. starts_[b + 1]).
    std::vector<uint32_t> starts_ = {0, 0};
    std::vector<uint16_t> units_;
    std::vector<uint16_t> pending_;  // while building: the bucket of each record
    std::vector<std::pair<uint32_t, uint32_t>> recent_;  // (hash, number) noted since the build
};
