// Converts 16-bit mono audio from one sample rate to another (the line input's 11025 Hz to the
// detectors' 8000 Hz) with a low-pass filter below the lower Nyquist frequency, block by block,
// keeping its state between blocks. Plain C++; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TLineResampler {
public:
    TLineResampler(int inRate, int outRate);
    // Appends the output samples that `count` input samples complete to `out`.
    void Process(const int16_t* in, size_t count, std::vector<int16_t>& out);
    int InRate() const { return inRate_; }
    int OutRate() const { return outRate_; }

private:
    int inRate_, outRate_;
    int step_ = 1;    // input samples per output sample, in units of 1 / phases_
    int phases_ = 1;  // fractional positions an output sample can fall on between two inputs
    int taps_ = 0;    // input samples each output sample is made of
    std::vector<float> filter_;   // taps_ coefficients per phase
    std::vector<float> history_;  // the last input samples the filter still needs
    int64_t position_ = 0;        // of the next output sample, in 1 / phases_ input samples
                                  // from history_[0]
};
