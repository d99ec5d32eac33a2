// Listens to one telephone line, as a passive line tap hears it: 8000 Hz, 16-bit signed mono
// audio, block by block. It tells when a call starts (the handset lifted: sound above the voice
// threshold for 200 ms) and ends (quiet for the hang-up time, or a busy, reorder or dial tone for
// 2 s), the caller ID heard between the rings before an incoming call (Bell 202 and V.23 FSK,
// DTMF), and the digits dialled at the start of an outgoing call.
//
// Plain C++ over spandsp; an object is used by one thread at a time (its owner's). Times are
// seconds of line audio since the detector was made: the caller knows when that began.
// Levels are dBFS: the RMS level relative to a full-scale sine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TLineDetectorSettings {
    double ThresholdDbfs = -40.0;  // the voice threshold
    double HangUpSeconds = 6.0;    // quiet this long ends a call
};

struct TLineEvent {
    enum class Kind {
        // A caller-ID message heard while no call was in progress. Number is the number or the
        // absence code "P" (private) or "O" (out of area); Name the name, a code, or empty.
        CallerId,
        // A caller-ID message that failed its checksum or was malformed; Detail says which.
        // Nothing of it is used.
        BadCallerId,
        // The handset was lifted. Time is the first sound. HasCallerId with Number and Name when
        // a caller ID was heard within 10 s before.
        CallStarted,
        // DTMF digits dialled in the call's first 20 s; Digits holds all of them so far.
        Digits,
        // The call ended. Time is the last sound of the call (for an ending by a tone, when the
        // tone began). Detail: "quiet", "busy tone", "reorder tone" or "dial tone".
        CallEnded,
    };
    Kind Type = Kind::CallStarted;
    double Time = 0;
    bool HasCallerId = false;
    std::string Number;
    std::string Name;
    std::string Digits;
    std::string Detail;
};

class TLineDetector {
public:
    static constexpr int kRate = 8000;

    explicit TLineDetector(const TLineDetectorSettings& settings = {});
    ~TLineDetector();
    TLineDetector(const TLineDetector&) = delete;
    TLineDetector& operator=(const TLineDetector&) = delete;

    // Listens to `count` samples; what they showed is appended to `events` in time order.
    void Process(const int16_t* samples, size_t count, std::vector<TLineEvent>& events);

    bool InCall() const;
    // Seconds of audio listened to so far.
    double Now() const;
    // The time of the last sound above the threshold (0 before any).
    double LastSound() const;
    // Forgets the call in progress without an event (it was ended from outside, e.g. by the
    // call-overtime limit). A new call can start only after the line has gone quiet.
    void EndCall();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
