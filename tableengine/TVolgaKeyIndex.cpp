/*
 * Builds a hash index in two passes over the bucket numbers that Next collects, one per record.
 * Finish first counts the 16-bit units each bucket needs. It then writes each bucket's ascending
 * numbers, as differences, into one shared units_ array addressed through starts_. Start must come
 * before Next and Finish, since it sizes bits_ and empties every container. After Finish, Add
 * keeps later numbers unsorted in recent_, and Find merges them with the decoded bucket.
 */
#include "TVolgaKeyIndex.h"

#include <algorithm>
#include <functional>

namespace {

constexpr uint16_t kEscape = 0xFFFF;  // the difference follows in two more units
constexpr uint32_t kMaxBits = 15;     // buckets are numbered in 16 bits while building

}  // namespace

void TVolgaKeyIndex::Clear() {
    bits_ = 0;
    built_ = 0;
    // Two zeros give bucket 0 an empty range, so Find works before any build.
    starts_.assign(2, 0);
    units_.clear();
    pending_.clear();
    recent_.clear();
}

uint32_t TVolgaKeyIndex::Hash(std::string_view text) {
    const size_t h = std::hash<std::string_view>{}(text);
    // Folds the high half of the hash into the low 32 bits, whose top bits Bucket uses.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void TVolgaKeyIndex::Start(uint32_t expected) {
    Clear();
    while (bits_ < kMaxBits && (uint64_t{1} << (bits_ + 1)) * 32 <= expected) ++bits_;
    pending_.reserve(expected);
}

void TVolgaKeyIndex::Finish() {
    const size_t buckets = size_t{1} << bits_;
    // First the units each bucket takes, then the buckets filled in place.
    std::vector<uint32_t> last(buckets, 0);
    std::vector<uint32_t> size(buckets + 1, 0);
    const auto units = [](uint32_t difference) { return difference < kEscape ? 1u : 3u; };
    for (uint32_t n = 0; n < pending_.size(); ++n) {
        const uint16_t b = pending_[n];
        // A bucket's first number is measured from 0, so its difference is the number itself.
        size[b] += units(n - last[b]);
        last[b] = n;
    }
    starts_.assign(buckets + 1, 0);
    for (size_t b = 0; b < buckets; ++b) starts_[b + 1] = starts_[b] + size[b];
    units_.assign(starts_[buckets], 0);
    std::fill(last.begin(), last.end(), 0);
    // at[b] is the next free unit of bucket b, starting at its offset in starts_.
    std::vector<uint32_t> at(starts_.begin(), starts_.end() - 1);
    for (uint32_t n = 0; n < pending_.size(); ++n) {
        const uint16_t b = pending_[n];
        const uint32_t difference = n - last[b];
        if (difference < kEscape) {
            units_[at[b]++] = static_cast<uint16_t>(difference);
        } else {
            units_[at[b]++] = kEscape;
            units_[at[b]++] = static_cast<uint16_t>(difference >> 16);
            units_[at[b]++] = static_cast<uint16_t>(difference);
        }
        last[b] = n;
    }
    built_ = static_cast<uint32_t>(pending_.size());
    std::vector<uint16_t>().swap(pending_);
}

bool TVolgaKeyIndex::Add(std::string_view text, uint32_t number) {
    recent_.emplace_back(Hash(text), number);
    // The limit is built_ / 256 clamped to 16..4096: after building 1,000,000 records the limit is
    // 3906, so the 3,907th noted number makes Add return true; only Clear or Start empties
    // recent_.
    return recent_.size() > std::clamp<size_t>(built_ / 256, 16, 4096);
}

void TVolgaKeyIndex::Find(std::string_view text, std::vector<uint32_t>& out) const {
    out.clear();
    const uint32_t hash = Hash(text);
    const uint32_t b = Bucket(hash);
    uint32_t number = 0;
    for (uint32_t i = starts_[b]; i < starts_[b + 1]; ++i) {
        uint32_t difference = units_[i];
        if (difference == kEscape) {
            // An escape unit is followed by the high and then the low 16 bits of the difference.
            difference = uint32_t{units_[i + 1]} << 16 | units_[i + 2];
            i += 2;
        }
        number += difference;
        out.push_back(number);
    }
    const size_t built = out.size();
    for (const auto& [h, n] : recent_)
        if (h == hash) out.push_back(n);
    // When recent_ added nothing the decoded bucket is already ascending and free of repeats, so
    // sorting is skipped.
    if (out.size() > built) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}
