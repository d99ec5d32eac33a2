// The resampler keeps the telephone band, removes what would fold back from above the new
// Nyquist frequency, and gives the same samples whatever the block sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "TLineResampler.h"
#include "TLineSignalGenerator.h"

namespace {

// Mean power in dB from index from to the end, so differences between outputs give a gain.
double RmsDb(const std::vector<int16_t>& s, size_t from) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(s.size() - from));
}

TEST(LineResampler, BandAndBlocks) {
    struct Case {
        int in, out;
        double hz;
        double gainDb;  // expected, within 0.5 dB; -99: at least 40 dB down
    };
    // Tones in the telephone band must pass unchanged; tones above half the output rate must drop
    // at least 40 dB. The 8000 to 11025 case raises the rate.
    const Case cases[] = {
        {11025, 8000, 300, 0},    {11025, 8000, 1000, 0},   {11025, 8000, 3300, 0},
        {11025, 8000, 4700, -99}, {11025, 8000, 5400, -99}, {8000, 11025, 1000, 0},
        {48000, 8000, 2000, 0},   {48000, 8000, 9000, -99}, {44100, 8000, 3000, 0},
    };
    std::mt19937 random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << " Hz, " << c.hz << " Hz");
        TLineSignalGenerator g(c.in);
        g.Tone(c.hz, 0, 1.0, -10);
        const std::vector<int16_t>& in = g.Samples();

        TLineResampler whole(c.in, c.out);
        std::vector<int16_t> out;
        whole.Process(in.data(), in.size(), out);
        // The output length must follow the rate ratio within 40 samples; one second at 11025 Hz
        // gives about 8000.
        EXPECT_NEAR(double(out.size()), double(in.size()) * c.out / c.in, 40);
        // The first tenth of the output is skipped so the filter's start-up does not count.
        const double gain = RmsDb(out, out.size() / 10) - RmsDb(in, 0);
        if (c.gainDb == -99)
            EXPECT_LT(gain, -40);
        else
            EXPECT_NEAR(gain, c.gainDb, 0.5);

        TLineResampler pieces(c.in, c.out);
        std::vector<int16_t> again;
        for (size_t at = 0; at < in.size();) {
            // Random block sizes from 0 to 699, zero-length blocks included, must give exactly the
            // samples of the single call.
            const size_t n = std::min(in.size() - at, size_t(random() % 700));
            pieces.Process(in.data() + at, n, again);
            at += n;
        }
        EXPECT_EQ(again, out);
    }
}

}  // namespace
