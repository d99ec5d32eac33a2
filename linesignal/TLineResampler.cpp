#include "TLineResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace {

// Half the filter length, in input samples (or output samples when converting up): 32 taps keep
// the stop band about 60 dB down, and cost 32 multiplications per output sample.
constexpr int kHalfTaps = 16;
// Phases beyond this are rounded to the nearest of this many (the ratio of two odd rates).
constexpr int kMaxPhases = 1024;
constexpr double kKaiserBeta = 6.0;
// The pass band ends at this share of the lower Nyquist frequency's sample rate (0.45 of 8000 Hz
// is 3600 Hz, above the 3400 Hz a telephone line carries).
constexpr double kCutOff = 0.45;

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

TLineResampler::TLineResampler(int inRate, int outRate) : inRate_(inRate), outRate_(outRate) {
    if (inRate <= 0 || outRate <= 0) throw std::invalid_argument("sample rates must be positive");
    const int g = std::gcd(inRate, outRate);
    phases_ = outRate / g;
    int64_t step = inRate / g;
    if (phases_ > kMaxPhases) {
        step = std::llround(static_cast<double>(inRate) / outRate * kMaxPhases);
        phases_ = kMaxPhases;
    }
    step_ = static_cast<int>(step);

    // A windowed sinc per phase, over taps_ input samples around the output position. Converting
    // down, the sinc is stretched to the output's band.
    const double scale = std::min(1.0, static_cast<double>(outRate) / inRate);
    const int half = static_cast<int>(std::ceil(kHalfTaps / scale));
    taps_ = 2 * half;
    const double fc = kCutOff * scale;  // in cycles per input sample
    filter_.resize(static_cast<size_t>(phases_) * taps_);
    const double i0Beta = BesselI0(kKaiserBeta);
    for (int p = 0; p < phases_; ++p) {
        const double frac = static_cast<double>(p) / phases_;
        float* h = &filter_[static_cast<size_t>(p) * taps_];
        double sum = 0;
        for (int j = 0; j < taps_; ++j) {
            const double d = j - (half - 1) - frac;  // distance from the output position
            const double x = 2 * fc * d;
            const double sinc =
                x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = d / half;
            const double window =
                std::abs(r) >= 1 ? 0 : BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta;
            h[j] = static_cast<float>(sinc * window);
            sum += h[j];
        }
        for (int j = 0; j < taps_; ++j) h[j] = static_cast<float>(h[j] / sum);
    }
    // The first output sample falls on the first input sample, with silence before it.
    history_.assign(static_cast<size_t>(half - 1), 0.0f);
    position_ = static_cast<int64_t>(half - 1) * phases_;
}

void TLineResampler::Process(const int16_t* in, size_t count, std::vector<int16_t>& out) {
    history_.insert(history_.end(), in, in + count);
    const int half = taps_ / 2;
    const int64_t size = static_cast<int64_t>(history_.size());
    for (;;) {
        const int64_t base = position_ / phases_;
        const int phase = static_cast<int>(position_ % phases_);
        if (base + half >= size) break;
        const float* x = &history_[static_cast<size_t>(base - (half - 1))];
        const float* h = &filter_[static_cast<size_t>(phase) * taps_];
        float acc = 0;
        for (int j = 0; j < taps_; ++j) acc += x[j] * h[j];
        out.push_back(static_cast<int16_t>(std::lround(std::clamp(acc, -32768.0f, 32767.0f))));
        position_ += step_;
    }
    // Keep what the next output samples still reach back to.
    const int64_t keep_from = std::max<int64_t>(0, position_ / phases_ - (half - 1));
    history_.erase(history_.begin(), history_.begin() + keep_from);
    position_ -= keep_from * phases_;
}
