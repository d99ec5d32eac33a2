// The line input: the sound card's line input, opened once for all lines, delivering 16-bit
// signed frames at 11025 Hz on the main thread. In a stereo input the left half is channel 0
// and the right half channel 1; a mono input carries channel 0 only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class ILineInput {
public:
    static constexpr int kRate = 11025;

    virtual ~ILineInput() = default;
    // Opens the device; throws std::runtime_error with the reason when it cannot.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The channels of the open input: 2, or 1 for a mono device.
    virtual int Channels() const = 0;
    // How the event log names the device.
    virtual QString DeviceName() const = 0;
    // `count` interleaved frames of `channels` samples each.
    std::function<void(const int16_t* frames, int count, int channels)> OnData;
    // The device stopped by itself (unplugged, the sound server gone); it is closed by then.
    std::function<void(const QString& reason)> OnFailure;
};
