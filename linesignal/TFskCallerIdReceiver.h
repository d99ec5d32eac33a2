// Hears FSK caller-ID transmissions (Bell 202 or V.23) in 8000 Hz line audio: spandsp's fsk_rx
// demodulates the bits; the start-stop framing into bytes and the recognition of a transmission
// (channel seizure, mark, message) are done here. A transmission is recognised by its channel
// seizure (a run of 0x55 bytes), or, without one, by a long mark followed by a caller-ID message
// type; only what follows a seizure is reported when it fails, so that talk and noise never yield
// a refused message. Plain C++; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "TCallerIdParser.h"

struct fsk_rx_state_s;

class TFskCallerIdReceiver {
public:
    enum class Modulation { Bell202, V23 };

    explicit TFskCallerIdReceiver(Modulation modulation);
    ~TFskCallerIdReceiver();
    TFskCallerIdReceiver(const TFskCallerIdReceiver&) = delete;
    TFskCallerIdReceiver& operator=(const TFskCallerIdReceiver&) = delete;

    void Process(const int16_t* samples, size_t count);
    // A transmission is under way (from its seizure, or its first message byte without one, to a
    // little after its end): what the line carries now is not talk.
    bool Active() const { return state_ != State::Hunt; }
    // The message of the transmission that ended, once.
    std::optional<TCallerId> TakeResult();
    // Forgets any transmission in progress.
    void Reset();

private:
    enum class State { Hunt, Seized, Message, Done };
    static void PutBit(void* self, int bit);
    void OnBit(int bit);
    void OnByte(uint8_t byte, int markBefore);
    void OnFramingError();
    void Finish(std::optional<TCallerId> result);
    void Fail(const char* problem);

    fsk_rx_state_s* rx_ = nullptr;
    State state_ = State::Hunt;
    bool seized_ = false;   // the transmission began with a channel seizure
    int seizureBytes_ = 0;  // 0x55 bytes in a row
    int uartBit_ = -1;      // -1 between characters, 0-7 data bits, 8 the stop bit
    int byte_ = 0;
    int markRun_ = 0;     // mark bits since the last character
    int markBefore_ = 0;  // mark bits before the character being received
    std::vector<uint8_t> message_;
    int64_t sample_ = 0;        // samples heard
    int64_t lastProgress_ = 0;  // sample of the last step of the transmission
    std::optional<TCallerId> result_;
};
