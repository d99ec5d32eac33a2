/*
 * Synthesizes line audio into one growing sample buffer: each call appends its samples, so a test
 * gets silence, tones, DTMF and FSK caller ID in the order it calls them, then may add noise or
 * the A-law round trip over everything so far. Levels are in dBFS, with 0 dBFS the RMS of a
 * full-scale sine. Sdmf and Mdmf only build message bytes; Bell202 and V23 turn such bytes into
 * FSK audio through one oscillator whose phase carries over from call to call.
 */
#include "TLineSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

// spandsp's headers need each other in this order.
// clang-format off
#include <inttypes.h>
#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>
// clang-format on

namespace {

// 0 dBFS: the RMS of a sine peaking at 32767, about 23170, so RmsOf(-20) is about 2317.
constexpr double kFullScaleSineRms = 32767.0 / std::numbers::sqrt2;
constexpr double kBaud = 1200.0;
constexpr int kSeizureBits = 300;
constexpr int kMarkBits = 180;
constexpr int kTrailingMarkBits = 8;

double RmsOf(double dbfs) {
    return kFullScaleSineRms * std::pow(10.0, dbfs / 20.0);
}

// Rounds, then clamps, so sums of tones or added noise saturate at the 16-bit limits.
int16_t Clip(double v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// The row and column frequency of a DTMF key.
bool DtmfPair(char digit, double& low, double& high) {
    static constexpr const char* kKeys = "123A456B789C*0#D";
    static constexpr double kLow[] = {697, 770, 852, 941};
    static constexpr double kHigh[] = {1209, 1336, 1477, 1633};
    // The keys are the 4x4 keypad read row by row: index i has row i / 4 and column i % 4, so '5'
    // at index 5 gives 770 and 1336 Hz. Lower-case a-d and any other character return false.
    for (int i = 0; i < 16; ++i) {
        if (kKeys[i] == digit) {
            low = kLow[i / 4];
            high = kHigh[i % 4];
            return true;
        }
    }
    return false;
}

void AppendParameter(std::vector<uint8_t>& body, uint8_t type, const std::string& value) {
    body.push_back(type);
    body.push_back(static_cast<uint8_t>(value.size()));
    body.insert(body.end(), value.begin(), value.end());
}

std::vector<uint8_t> Framed(uint8_t type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> message;
    message.reserve(body.size() + 3);
    message.push_back(type);
    message.push_back(static_cast<uint8_t>(body.size()));
    for (uint8_t b : body) message.push_back(b);
    unsigned sum = 0;
    for (uint8_t b : message) sum += b;
    // The checksum makes all message bytes, itself included, sum to zero modulo 256: if the rest
    // sums to 0x1234, its low byte 0x34 gives 0xCC.
    message.push_back(static_cast<uint8_t>(-sum & 0xFF));
    return message;
}

bool IsAbsenceCode(const std::string& s) {
    return s == "P" || s == "O";
}

}  // namespace

// The same seed and the same calls give the same noise.
TLineSignalGenerator::TLineSignalGenerator(int rate, uint32_t seed) : rate_(rate), random_(seed) {
    if (rate <= 0) throw std::invalid_argument("sample rate must be positive");
}

double TLineSignalGenerator::Seconds() const {
    return static_cast<double>(samples_.size()) / rate_;
}

// Durations round to whole samples: 0.07 s at 8000 Hz is 560 zeros.
void TLineSignalGenerator::Silence(double seconds) {
    samples_.insert(samples_.end(), static_cast<size_t>(std::lround(seconds * rate_)), 0);
}

void TLineSignalGenerator::Tone(double f1, double f2, double seconds, double dbfs) {
    const size_t n = static_cast<size_t>(std::lround(seconds * rate_));
    // Two tones of amplitude a have the RMS level a; one alone needs a * sqrt(2).
    const double amplitude = RmsOf(dbfs) * (f2 > 0 ? 1.0 : std::numbers::sqrt2);
    const double w1 = 2 * std::numbers::pi * f1 / rate_;
    const double w2 = 2 * std::numbers::pi * f2 / rate_;
    samples_.reserve(samples_.size() + n);
    for (size_t i = 0; i < n; ++i) {
        double v = std::sin(w1 * static_cast<double>(i));
        if (f2 > 0) v += std::sin(w2 * static_cast<double>(i));
        samples_.push_back(Clip(amplitude * v));
    }
}

void TLineSignalGenerator::Cadence(double f1, double f2, double on, double off, double seconds,
                                   double dbfs) {
    // The small margin keeps rounding error from adding an empty pass. RingBack for 10 s gives 2 s
    // on, 4 off, 2 on, then an off time cut to the remaining 2 s.
    for (double done = 0; done < seconds - 1e-9;) {
        const double tone = std::min(on, seconds - done);
        Tone(f1, f2, tone, dbfs);
        done += tone;
        const double quiet = std::min(off, seconds - done);
        if (quiet > 0) Silence(quiet);
        done += quiet;
    }
}

void TLineSignalGenerator::DialTone(double seconds, double dbfs) {
    Tone(350, 440, seconds, dbfs);
}

void TLineSignalGenerator::RingBack(double seconds, double dbfs) {
    Cadence(440, 480, 2.0, 4.0, seconds, dbfs);
}

void TLineSignalGenerator::BusyTone(double seconds, double dbfs) {
    Cadence(480, 620, 0.5, 0.5, seconds, dbfs);
}

void TLineSignalGenerator::ReorderTone(double seconds, double dbfs) {
    Cadence(480, 620, 0.25, 0.25, seconds, dbfs);
}

void TLineSignalGenerator::Dtmf(std::string_view digits, double dbfs, double on, double off) {
    for (char digit : digits) {
        double low = 0, high = 0;
        if (!DtmfPair(digit, low, high))
            throw std::invalid_argument(std::string("not a DTMF key: ") + digit);
        Tone(low, high, on, dbfs);
        Silence(off);
    }
}

void TLineSignalGenerator::Bell202(const std::vector<uint8_t>& message, double dbfs) {
    Fsk(message, 1200, 2200, dbfs);
}

void TLineSignalGenerator::V23(const std::vector<uint8_t>& message, double dbfs) {
    Fsk(message, 1300, 2100, dbfs);
}

void TLineSignalGenerator::Fsk(const std::vector<uint8_t>& message, double mark, double space,
                               double dbfs) {
    std::vector<uint8_t> bits;
    for (int i = 0; i < kSeizureBits; ++i) bits.push_back(i % 2);
    bits.insert(bits.end(), kMarkBits, 1);
    for (uint8_t byte : message) {
        bits.push_back(0);
        for (int i = 0; i < 8; ++i) bits.push_back((byte >> i) & 1);
        bits.push_back(1);
    }
    bits.insert(bits.end(), kTrailingMarkBits, 1);

    // Each sample takes the frequency of the bit its time falls in; the phase runs on across
    // bits, so the signal has no jumps.
    const double amplitude = RmsOf(dbfs) * std::numbers::sqrt2;
    // The bit time is rounded up: 10 bytes make 300 + 180 + 100 + 8 = 588 bits, 3920 samples at
    // 8000 Hz.
    const size_t n = static_cast<size_t>(std::ceil(bits.size() * rate_ / kBaud));
    for (size_t i = 0; i < n; ++i) {
        // The clamp keeps rounding in the last sample from reading past the last bit.
        const size_t bit = std::min(bits.size() - 1, static_cast<size_t>(i * kBaud / rate_));
        phase_ += 2 * std::numbers::pi * (bits[bit] ? mark : space) / rate_;
        if (phase_ > 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
        samples_.push_back(Clip(amplitude * std::sin(phase_)));
    }
}

std::vector<uint8_t> TLineSignalGenerator::Sdmf(const std::string& date,
                                                const std::string& number) {
    // No parameter headers here: the date, then the number, as plain bytes.
    std::vector<uint8_t> body(date.begin(), date.end());
    body.insert(body.end(), number.begin(), number.end());
    return Framed(0x04, body);
}

std::vector<uint8_t> TLineSignalGenerator::Mdmf(const std::string& date, const std::string& number,
                                                const std::string& name) {
    std::vector<uint8_t> body;
    AppendParameter(body, 0x01, date);
    AppendParameter(body, IsAbsenceCode(number) ? 0x04 : 0x02, number);
    // An empty name is left out, not sent as an empty parameter.
    if (!name.empty()) AppendParameter(body, IsAbsenceCode(name) ? 0x08 : 0x07, name);
    return Framed(0x80, body);
}

void TLineSignalGenerator::AddNoise(double signalDbfs, double snrDb) {
    // The noise deviation is an RMS level: a -10 dBFS signal at 20 dB SNR gets noise at -30 dBFS,
    // about 733.
    std::normal_distribution<double> noise(0.0, RmsOf(signalDbfs - snrDb));
    for (int16_t& s : samples_) s = Clip(s + noise(random_));
}

void TLineSignalGenerator::ALawRoundTrip() {
    for (int16_t& s : samples_) s = alaw_to_linear(linear_to_alaw(s));
}
