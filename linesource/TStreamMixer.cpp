/*
 * Mixes several input streams into one sample buffer, where each input keeps a cursor (its
 * absolute sample position) and base_ is the absolute position of mix_[0]. Push adds an input's
 * samples at its cursor and grows mix_ with zeros as needed. Pull hands out the prefix that every
 * input has reached, after first dragging inputs that lag too far behind forward. Emit clips that
 * prefix to 16 bits and drops it from the front, so mix_ only holds what has not been handed out.
 */
#include "TStreamMixer.h"

#include <algorithm>

// Starts from base_, so with no inputs (or none past the handed-out part) the answer is base_.
size_t TStreamMixer::Furthest() const {
    size_t f = base_;
    for (const auto& [id, c] : cursors_) f = std::max(f, c);
    return f;
}

int TStreamMixer::AddInput() {
    const int id = next_++;
    cursors_[id] = Furthest();
    return id;
}

void TStreamMixer::RemoveInput(int id) {
    cursors_.erase(id);
}

void TStreamMixer::Push(int id, const int16_t* samples, size_t count) {
    auto it = cursors_.find(id);
    if (it == cursors_.end()) return;
    size_t& cursor = it->second;
    if (cursor < base_) cursor = base_;  // what was already handed out is not mixed again
    const size_t end = cursor + count;
    if (end - base_ > mix_.size()) mix_.resize(end - base_, 0);
    for (size_t i = 0; i < count; ++i) mix_[cursor - base_ + i] += samples[i];
    cursor = end;
}

void TStreamMixer::Pull(std::vector<int16_t>& out) {
    if (cursors_.empty()) return;
    const size_t furthest = Furthest();
    size_t ready = furthest;
    for (auto& [id, c] : cursors_) {
        // With maxLag_ 800 and cursors at 1000 and 3000, the first moves to 2200 and ready becomes
        // 2200; the skipped span stays whatever the other inputs added there.
        if (furthest > maxLag_ && c + maxLag_ < furthest) c = furthest - maxLag_;
        ready = std::min(ready, c);
    }
    Emit(ready, out);
}

void TStreamMixer::Flush(std::vector<int16_t>& out) {
    Emit(base_ + mix_.size(), out);
}

void TStreamMixer::Emit(size_t upTo, std::vector<int16_t>& out) {
    if (upTo <= base_) return;
    // The min keeps n inside mix_ even if upTo runs past the mixed samples.
    const size_t n = std::min(upTo - base_, mix_.size());
    for (size_t i = 0; i < n; ++i)
        out.push_back(int16_t(std::clamp<int32_t>(mix_[i], INT16_MIN, INT16_MAX)));
    mix_.erase(mix_.begin(), mix_.begin() + std::ptrdiff_t(n));
    base_ += n;
}
