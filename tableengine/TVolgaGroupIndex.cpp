/*
 * Keeps, for each upper-cased text, a byte list of ascending record numbers stored as 7-bit
 * variable-length differences. Add appends in place when the number is above the list's Last.
 * Otherwise Add, like Remove, decodes the whole list, edits the sorted vector and encodes it
 * again. KeyOf builds into the shared key_ buffer, so its reference holds only until the next
 * call.
 */
#include "TVolgaGroupIndex.h"

#include <algorithm>

#include "VolgaText.h"

const std::string& TVolgaGroupIndex::KeyOf(std::string_view text) const {
    key_.clear();
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {  // the upper case of other letters
            // The whole text is redone by VolgaUpper, and the bytes already pushed are discarded;
            // a text made only of ASCII never reaches this call.
            key_ = VolgaUpper(text);
            break;
        }
        key_.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    return key_;
}

void TVolgaGroupIndex::Append(List& list, uint32_t number) {
    // The first number is stored as itself, each next one as its distance from the one before.
    uint32_t delta = list.Bytes.empty() ? number : number - list.Last;
    // Low groups come first, and the high bit marks that more groups follow: a delta of 300 gives
    // 0xAC (44 with the flag), then 0x02.
    while (delta >= 0x80) {
        list.Bytes.push_back(static_cast<uint8_t>(delta | 0x80));
        delta >>= 7;
    }
    list.Bytes.push_back(static_cast<uint8_t>(delta));
    list.Last = number;
}

std::vector<uint32_t> TVolgaGroupIndex::Decode(const List& list) {
    std::vector<uint32_t> out;
    uint32_t value = 0, delta = 0;
    int shift = 0;
    for (uint8_t b : list.Bytes) {
        delta |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (b & 0x80) {
            shift += 7;
            continue;
        }
        // The first decoded value is absolute and later ones add to the running total, mirroring
        // how Append measured them.
        value = out.empty() ? delta : value + delta;
        out.push_back(value);
        delta = 0;
        shift = 0;
    }
    return out;
}

void TVolgaGroupIndex::Encode(List& list, const std::vector<uint32_t>& numbers) {
    list.Bytes.clear();
    list.Last = 0;
    for (uint32_t n : numbers) Append(list, n);
    list.Bytes.shrink_to_fit();
}

void TVolgaGroupIndex::Add(std::string_view text, uint32_t number) {
    List& list = lists_[KeyOf(text)];
    // A number above Last keeps the list ascending when appended; an equal or smaller number needs
    // the full decode and rewrite below.
    if (list.Bytes.empty() || number > list.Last) {  // the usual case: a new record
        Append(list, number);
        return;
    }
    std::vector<uint32_t> numbers = Decode(list);
    auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
    if (at != numbers.end() && *at == number) return;
    numbers.insert(at, number);
    Encode(list, numbers);
}

void TVolgaGroupIndex::Remove(std::string_view text, uint32_t number) {
    auto it = lists_.find(KeyOf(text));
    // A number above Last cannot be listed, so the list is not decoded for it.
    if (it == lists_.end() || number > it->second.Last) return;
    std::vector<uint32_t> numbers = Decode(it->second);
    auto at = std::lower_bound(numbers.begin(), numbers.end(), number);
    if (at == numbers.end() || *at != number) return;
    numbers.erase(at);
    // An emptied list is erased so its key leaves lists_.
    if (numbers.empty())
        lists_.erase(it);
    else
        Encode(it->second, numbers);
}

void TVolgaGroupIndex::Shrink() {
    for (auto& [key, list] : lists_) list.Bytes.shrink_to_fit();
}

std::vector<uint32_t> TVolgaGroupIndex::Numbers(std::string_view text) const {
    auto it = lists_.find(KeyOf(text));
    return it == lists_.end() ? std::vector<uint32_t>() : Decode(it->second);
}
