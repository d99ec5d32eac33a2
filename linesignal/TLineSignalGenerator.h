// Builds telephone-line audio to the published signal definitions, for the tests and the
// benchmarks: caller ID (Bell 202 and V.23 FSK: channel seizure, mark, message with its checksum;
// DTMF caller ID), DTMF digits, the call-progress tones, talk tones, silence, white noise and
// the A-law round trip of a telephone line. Independent of the detectors: nothing here decodes.
// Plain C++; one thread at a time.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class TLineSignalGenerator {
public:
    explicit TLineSignalGenerator(int rate = 8000, uint32_t seed = 1);

    int Rate() const { return rate_; }
    double Seconds() const;
    const std::vector<int16_t>& Samples() const { return samples_; }

    void Silence(double seconds);
    // One or two sine tones (f2 = 0: one) at `dbfs` (the sum's RMS level).
    void Tone(double f1, double f2, double seconds, double dbfs);
    // A tone switched on and off: `on` s on, `off` s off, for `seconds` in all.
    void Cadence(double f1, double f2, double on, double off, double seconds, double dbfs);
    void DialTone(double seconds, double dbfs);   // 350 + 440 Hz, continuous
    void RingBack(double seconds, double dbfs);   // 440 + 480 Hz, 2 s on, 4 s off
    void BusyTone(double seconds, double dbfs);   // 480 + 620 Hz, 0.5 s on, 0.5 s off
    void ReorderTone(double seconds, double dbfs);  // 480 + 620 Hz, 0.25 s on, 0.25 s off
    // DTMF digits (0-9, *, #, A-D), each `on` s of its frequency pair, then `off` s quiet.
    void Dtmf(std::string_view digits, double dbfs, double on = 0.07, double off = 0.07);
    // An FSK caller-ID transmission of `message` (type, length, body, checksum): channel
    // seizure (300 bits of alternating 0 and 1), 180 bits of mark, the bytes (start bit, 8 data
    // bits least significant first, stop bit), a few mark bits after.
    void Bell202(const std::vector<uint8_t>& message, double dbfs);  // 1200 baud, 1200/2200 Hz
    void V23(const std::vector<uint8_t>& message, double dbfs);      // 1200 baud, 1300/2100 Hz

    // Caller-ID messages with a correct checksum. `date` is "MMDDHHMM". A number or name of
    // "P" or "O" is sent as the absence code.
    static std::vector<uint8_t> Sdmf(const std::string& date, const std::string& number);
    static std::vector<uint8_t> Mdmf(const std::string& date, const std::string& number,
                                     const std::string& name);

    // Adds white noise `snrDb` below `signalDbfs` over everything generated so far.
    void AddNoise(double signalDbfs, double snrDb);
    // Passes everything generated so far through A-law and back (G.711).
    void ALawRoundTrip();

private:
    void Fsk(const std::vector<uint8_t>& message, double mark, double space, double dbfs);
    int rate_;
    std::mt19937 random_;
    std::vector<int16_t> samples_;
    double phase_ = 0;  // of the FSK oscillator, kept across bits
};
