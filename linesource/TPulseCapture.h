// One record stream of the sound server for a call: a source (a microphone, or a sink's monitor
// limited to one program's playback stream) as 16-bit mono at 11025 Hz, handed to OnData on
// the main thread (through TPulseQtMainloop). A stream the server ends (the device or the
// program's stream gone) is reported once through OnEnded.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct pa_context;
struct pa_stream;

class TPulseCapture {
public:
    static constexpr int kRate = 11025;
    static constexpr unsigned kNoStream = 0xffffffffu;

    // `source` empty: the default input. `playback`: only that sink input of the monitor.
    TPulseCapture(pa_context* context, const QString& source, unsigned playback = kNoStream);
    ~TPulseCapture();
    TPulseCapture(const TPulseCapture&) = delete;
    TPulseCapture& operator=(const TPulseCapture&) = delete;

    // False when the stream could not be made (see Error()).
    bool Ok() const { return stream_ != nullptr; }
    const QString& Error() const { return error_; }
    // Samples delivered so far.
    long long Samples() const { return samples_; }

    std::function<void(const int16_t* samples, size_t count)> OnData;
    std::function<void()> OnEnded;

private:
    static void ReadCallback(pa_stream* s, size_t bytes, void* self);
    static void StateCallback(pa_stream* s, void* self);
    pa_stream* stream_ = nullptr;
    QString error_;
    long long samples_ = 0;
    bool ended_ = false;
    std::vector<int16_t> silence_;
};
