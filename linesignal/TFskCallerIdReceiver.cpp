#include "TFskCallerIdReceiver.h"

// spandsp's headers need each other in this order.
// clang-format off
#include <inttypes.h>
#include <spandsp/telephony.h>
#include <spandsp/async.h>
#include <spandsp/complex.h>
#include <spandsp/power_meter.h>
#include <spandsp/fsk.h>
// clang-format on

#include "LineSignalTexts.h"

namespace {

constexpr int kRate = 8000;
// The receiver hears signals down to this level (dBm0, about -53 dBFS): a transmission just below
// the voice threshold is still told apart from talk.
constexpr float kCarrierCutoffDbm0 = -50.0f;
// 0x55 bytes in a row that make a channel seizure (the seizure has 30).
constexpr int kSeizureBytes = 8;
// Mark bits before a character that make it the first byte of the message (180 are sent on Bell
// 202 lines, 80 on V.23 ones), and, with no seizure, before a message type byte.
constexpr int kMarkAfterSeizure = 20;
constexpr int kMarkWithoutSeizure = 40;
// How long a transmission may go without progress before it counts as broken off.
constexpr int64_t kSeizureTimeout = kRate / 2;  // from the seizure to the message
constexpr int64_t kByteTimeout = kRate / 10;    // between two bytes of a message
constexpr int64_t kDoneHold =
    kRate / 10;  // after the last character of a transmission  // the trailing mark after a message
constexpr uint8_t kSeizureByte = 0x55;

bool IsMessageType(uint8_t byte) {
    return byte == 0x04 || byte == 0x80;
}

}  // namespace

TFskCallerIdReceiver::TFskCallerIdReceiver(Modulation modulation) {
    const fsk_spec_t* spec =
        &preset_fsk_specs[modulation == Modulation::Bell202 ? FSK_BELL202 : FSK_V23CH1];
    rx_ = fsk_rx_init(nullptr, spec, FSK_FRAME_MODE_ASYNC, &TFskCallerIdReceiver::PutBit, this);
    fsk_rx_signal_cutoff(rx_, kCarrierCutoffDbm0);
}

TFskCallerIdReceiver::~TFskCallerIdReceiver() {
    fsk_rx_free(rx_);
}

void TFskCallerIdReceiver::Process(const int16_t* samples, size_t count) {
    fsk_rx(rx_, samples, static_cast<int>(count));
    sample_ += static_cast<int64_t>(count);
    const int64_t idle = sample_ - lastProgress_;
    switch (state_) {
        case State::Hunt:
            break;
        case State::Seized:
            if (idle > kSeizureTimeout) Fail(LineSignalTexts::kNoMessage);
            break;
        case State::Message:
            if (idle > kByteTimeout) Fail(LineSignalTexts::kCutShort);
            break;
        case State::Done:
            if (idle > kDoneHold) state_ = State::Hunt;
            break;
    }
}

std::optional<TCallerId> TFskCallerIdReceiver::TakeResult() {
    std::optional<TCallerId> result;
    result.swap(result_);
    return result;
}

void TFskCallerIdReceiver::Reset() {
    state_ = State::Hunt;
    seized_ = false;
    seizureBytes_ = 0;
    uartBit_ = -1;
    markRun_ = 0;
    message_.clear();
    result_.reset();
}

void TFskCallerIdReceiver::PutBit(void* self, int bit) {
    static_cast<TFskCallerIdReceiver*>(self)->OnBit(bit);
}

void TFskCallerIdReceiver::OnBit(int bit) {
    if (bit < 0) {  // a change of the carrier
        uartBit_ = -1;
        markRun_ = 0;
        seizureBytes_ = 0;
        if (bit == SIG_STATUS_CARRIER_DOWN) {
            if (state_ == State::Seized)
                Fail(LineSignalTexts::kNoMessage);
            else if (state_ == State::Message)
                Fail(LineSignalTexts::kCutShort);
            else if (state_ == State::Done)
                state_ = State::Hunt;
        }
        return;
    }
    if (uartBit_ < 0) {
        if (bit) {
            ++markRun_;
        } else {  // a start bit
            uartBit_ = 0;
            byte_ = 0;
            markBefore_ = markRun_;
            markRun_ = 0;
        }
    } else if (uartBit_ < 8) {
        byte_ |= bit << uartBit_;
        ++uartBit_;
    } else {
        uartBit_ = -1;
        if (bit)
            OnByte(static_cast<uint8_t>(byte_), markBefore_);
        else
            OnFramingError();
    }
}

void TFskCallerIdReceiver::OnByte(uint8_t byte, int markBefore) {
    switch (state_) {
        case State::Hunt:
            seizureBytes_ = byte == kSeizureByte ? seizureBytes_ + 1 : 0;
            if (seizureBytes_ >= kSeizureBytes) {
                state_ = State::Seized;
                seized_ = true;
                lastProgress_ = sample_;
            } else if (markBefore >= kMarkWithoutSeizure && IsMessageType(byte)) {
                state_ = State::Message;
                seized_ = false;
                message_.assign(1, byte);
                lastProgress_ = sample_;
            }
            break;
        case State::Seized:
            // The seizure goes on, or the odd character where it turns into the mark; the first
            // character after a long mark is the message type.
            if (markBefore >= kMarkAfterSeizure) {
                state_ = State::Message;
                message_.assign(1, byte);
            }
            lastProgress_ = sample_;
            break;
        case State::Message:
            message_.push_back(byte);
            lastProgress_ = sample_;
            if (message_.size() >= 2 && message_.size() == static_cast<size_t>(message_[1]) + 3)
                Finish(TCallerIdParser::ParseFsk(message_.data(), message_.size()));
            break;
        case State::Done:
            // Characters that go on after the message (its length byte said less than was sent)
            // are still the transmission; talk soon breaks the framing.
            lastProgress_ = sample_;
            break;
    }
}

void TFskCallerIdReceiver::OnFramingError() {
    seizureBytes_ = 0;
    if (state_ == State::Message)
        Fail(LineSignalTexts::kFramingError);
    else if (state_ == State::Done)
        state_ = State::Hunt;
}

void TFskCallerIdReceiver::Fail(const char* problem) {
    TCallerId id;
    id.Result = TCallerId::Status::Malformed;
    id.Problem = problem;
    Finish(id);
}

void TFskCallerIdReceiver::Finish(std::optional<TCallerId> result) {
    // Without a seizure only a whole, valid message counts: anything else may have been talk.
    if (result && (seized_ || result->Result == TCallerId::Status::Ok)) result_ = std::move(result);
    message_.clear();
    seizureBytes_ = 0;
    seized_ = false;
    state_ = State::Done;
    lastProgress_ = sample_;
}
