// A stand-in for a telephone line adapter on the sound card's line input: the test hands it
// line audio (interleaved 16-bit frames at 11025 Hz), which it delivers in 1/8 s buffers, as a
// device would, and it can fail to open or be lost.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ILineInput.h"

class FakeLineInput : public ILineInput {
public:
    int channels = 2;
    bool refuse = false;  // Open fails (no device)
    int opens = 0;
    // Called after each buffer with the seconds delivered so far (the test moves its clock).
    std::function<void(double seconds)> afterBuffer;

    void Open() override {
        ++opens;
        if (refuse)
            throw std::runtime_error("Error opening audio device for input.\nBad device ID.");
        open_ = true;
        delivered_ = 0;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    int Channels() const override { return channels; }
    QString DeviceName() const override { return "fake line input"; }

    // Delivers `frames` (interleaved, `channels` per frame) while the input is open.
    void Play(const std::vector<int16_t>& frames) {
        const size_t block = size_t(kRate / 8) * size_t(channels);
        for (size_t at = 0; at < frames.size() && open_; at += block) {
            const size_t n = std::min(block, frames.size() - at);
            OnData(frames.data() + at, int(n / size_t(channels)), channels);
            delivered_ += double(n / size_t(channels)) / kRate;
            if (afterBuffer) afterBuffer(delivered_);
        }
    }
    // The device goes away.
    void Lose() {
        open_ = false;
        if (OnFailure)
            OnFailure(
                "Error opening audio device for input.\nThe system is unable to allocate "
                "resources.");
    }

private:
    bool open_ = false;
    double delivered_ = 0;
};
