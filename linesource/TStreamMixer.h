// Mixes several streams of the same call (a softphone's microphone and what it plays) into one,
// as they arrive: 16-bit mono at one rate, each input lined up from the moment it was added.
// The mix is handed out as far as every input has delivered; an input that falls more than
// kMaxLag behind the others (a playback that pauses) counts as silent for what it misses.
// Plain C++; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

class TStreamMixer {
public:
    explicit TStreamMixer(size_t maxLag) : maxLag_(maxLag) {}
    // A new input; its first sample goes where the furthest input is now.
    int AddInput();
    void RemoveInput(int id);
    bool HasInput(int id) const { return cursors_.count(id) != 0; }
    void Push(int id, const int16_t* samples, size_t count);
    // Appends the mix that every input has reached (clipped to 16 bits) to `out`.
    void Pull(std::vector<int16_t>& out);
    // Appends everything mixed so far, as far as the furthest input.
    void Flush(std::vector<int16_t>& out);

private:
    void Emit(size_t upTo, std::vector<int16_t>& out);
    size_t Furthest() const;
    size_t maxLag_;
    std::deque<int32_t> mix_;
    size_t base_ = 0;  // the sample of mix_[0]
    std::map<int, size_t> cursors_;
    int next_ = 0;
};
