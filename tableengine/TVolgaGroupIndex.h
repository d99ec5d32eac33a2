// The records of a table grouped by the text of one field (the program's calls by folder): for
// each text, the numbers of the records that hold it (TVolgaRecordStore::Number), ascending,
// kept as the differences between them in 7-bit groups, so that a list of numbers close to each
// other takes one or two bytes a record. The key of a text is its upper-case form: texts equal
// with or without regard to case have the same key, so a list holds every record that can match
// a text; the reader checks each record it takes from a list (the list may also name records
// that are no longer live).
//
// Threads: as its cursor (see TVolgaCursor.h): one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TVolgaGroupIndex {
public:
    void Clear() { lists_.clear(); }
    // Adds a record's number to the list of `text` (no change when it is there).
    void Add(std::string_view text, uint32_t number);
    // Takes a record's number out of the list of `text` (no change when it is not there).
    void Remove(std::string_view text, uint32_t number);
    // Gives back the room the lists grew into (after they were built).
    void Shrink();
    // The numbers listed under `text`, ascending.
    std::vector<uint32_t> Numbers(std::string_view text) const;

private:
    struct List {
        std::vector<uint8_t> Bytes;
        uint32_t Last = 0;  // the highest number listed
    };
    // The key of `text`, made in key_ (whose room is reused: an ASCII text makes no
    // allocation).
    const std::string& KeyOf(std::string_view text) const;
    static void Append(List& list, uint32_t number);
    static std::vector<uint32_t> Decode(const List& list);
    static void Encode(List& list, const std::vector<uint32_t>& numbers);

    std::unordered_map<std::string, List> lists_;
    mutable std::string key_;
};
