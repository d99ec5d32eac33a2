// The line detector over generated line audio, as the program hears a telephone line adapter:
// calls made at 11025 Hz with white noise 20 dB below their level, through A-law, resampled to
// 8000 Hz by TLineResampler and listened to in 20 ms blocks.
// - 100 calls of each kind (Bell 202 single and multiple data message, V.23, DTMF caller ID, an
//   outgoing call with ten digits), levels spread over -10 to -35 dBFS, ended by quiet, busy,
//   reorder or dial tone in turn: caller IDs and digits read exactly (an outgoing call has no
//   caller ID, an incoming one no digits), start and end within 0.5 s;
// - 10 minutes of line noise with short loud bursts (under 200 ms): calls started (should be 0);
// - the CPU time of two lines, idle and with talk, as a share of one core.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TLineDetector.h"
#include "TLineResampler.h"
#include "TLineSignalGenerator.h"

namespace {

constexpr int kLineRate = 11025;
constexpr int kCalls = 100;
constexpr size_t kBlock = 160;  // 20 ms at 8000 Hz

using Kind = TLineEvent::Kind;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Talk(TLineSignalGenerator& g, double seconds, double dbfs, std::mt19937& random) {
    std::uniform_real_distribution<double> syllable(0.15, 0.45), pause(0.08, 0.3);
    std::uniform_int_distribution<int> f1(200, 400), f2(700, 1300);
    for (double done = 0; done < seconds;) {
        const double on = syllable(random), off = pause(random);
        g.Tone(f1(random), f2(random), on, dbfs);
        g.Silence(off);
        done += on + off;
    }
}

std::vector<int16_t> ToDetectorRate(const std::vector<int16_t>& line) {
    TLineResampler resampler(kLineRate, TLineDetector::kRate);
    std::vector<int16_t> out;
    for (size_t at = 0; at < line.size(); at += 2756)  // 1/4 s capture buffers
        resampler.Process(line.data() + at, std::min<size_t>(2756, line.size() - at), out);
    return out;
}

std::vector<TLineEvent> Listen(TLineDetector& d, const std::vector<int16_t>& s) {
    std::vector<TLineEvent> events;
    for (size_t at = 0; at < s.size(); at += kBlock)
        d.Process(s.data() + at, std::min(kBlock, s.size() - at), events);
    return events;
}

struct Truth {
    double start = 0, end = 0;
    std::string number, name, digits;
};

std::string RandomDigits(std::mt19937& random, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + random() % 10);
    return s;
}

const char* const kNames[] = {"SMITH JOHN", "Jane Doe", "ACME LTD", "O'BRIEN M", "Li Wei"};

struct KindOfCall {
    const char* name;
    bool outgoing;
    // Writes what comes before the call's first sound; fills the caller ID of the truth.
    std::function<void(TLineSignalGenerator&, double, std::mt19937&, Truth&)> before;
};

struct Score {
    int ids = 0, digits = 0, starts = 0, ends = 0, total = 0;
};

Score RunKind(const KindOfCall& kind, int kindIndex) {
    Score score;
    std::mt19937 random(1000 + kindIndex);
    std::uniform_real_distribution<double> level(-35, -10), gap(2, 5), talk(4, 10);
    for (int i = 0; i < kCalls; ++i) {
        const double dbfs = level(random);
        TLineSignalGenerator g(kLineRate, random());
        Truth t;
        g.Silence(1);
        kind.before(g, dbfs, random, t);
        if (!kind.outgoing) g.Silence(gap(random));
        t.start = g.Seconds();
        if (kind.outgoing) {
            t.digits = RandomDigits(random, 10);
            g.DialTone(1 + gap(random) / 2, dbfs);
            g.Dtmf(t.digits, dbfs);
            g.RingBack(6, dbfs);
        }
        Talk(g, talk(random), dbfs, random);
        t.end = g.Seconds();
        switch (i % 4) {  // the call's end; talk ends in a pause, the last sound before it
            case 0:
                g.Silence(7);
                break;
            case 1:
                g.BusyTone(4, dbfs);
                break;
            case 2:
                g.ReorderTone(3, dbfs);
                break;
            default:
                g.DialTone(3, dbfs);
                break;
        }
        if (i % 4 == 0) {
            // Quiet: the last sound is the end of the last syllable, before its pause.
            const std::vector<int16_t>& s = g.Samples();
            size_t last = size_t(std::lround((t.end) * kLineRate));
            while (last > 0 && s[last - 1] == 0) --last;
            t.end = double(last) / kLineRate;
        }
        g.Silence(2);
        g.AddNoise(dbfs, 20);
        g.ALawRoundTrip();

        TLineDetector d;
        const std::vector<TLineEvent> events = Listen(d, ToDetectorRate(g.Samples()));
        int started = 0, ended = 0;
        std::string digits;
        bool idOk = false, startOk = false, endOk = false;
        for (const TLineEvent& e : events) {
            if (e.Type == Kind::CallStarted) {
                ++started;
                startOk = std::abs(e.Time - t.start) <= 0.5;
                idOk = kind.outgoing ? !e.HasCallerId
                                     : e.HasCallerId && e.Number == t.number && e.Name == t.name;
            } else if (e.Type == Kind::CallEnded) {
                ++ended;
                endOk = std::abs(e.Time - t.end) <= 0.5;
            } else if (e.Type == Kind::Digits) {
                digits = e.Digits;
            }
        }
        const bool one = started == 1 && ended == 1;
        score.ids += one && idOk;
        score.digits += one && digits == t.digits;
        score.starts += one && startOk;
        score.ends += one && endOk;
        ++score.total;
    }
    return score;
}

// Line noise at -45 dBFS with a loud burst of 10 to 190 ms every 1 to 5 s.
int FalseStarts(double seconds) {
    std::mt19937 random(77);
    std::uniform_real_distribution<double> burst(0.01, 0.19), gap(1, 5), loud(-30, -3);
    std::vector<int16_t> line;
    while (double(line.size()) / kLineRate < seconds) {
        TLineSignalGenerator quiet(kLineRate, random());
        quiet.Silence(gap(random));
        quiet.AddNoise(-45, 0);
        TLineSignalGenerator bang(kLineRate, random());
        bang.Silence(burst(random));
        bang.AddNoise(loud(random), 0);
        for (const auto* g : {&quiet, &bang}) {
            TLineSignalGenerator copy = *g;
            copy.ALawRoundTrip();
            line.insert(line.end(), copy.Samples().begin(), copy.Samples().end());
        }
    }
    TLineDetector d;
    int starts = 0;
    for (const TLineEvent& e : Listen(d, ToDetectorRate(line)))
        starts += e.Type == Kind::CallStarted;
    return starts;
}

// CPU time of two lines for `seconds` of audio each, from the line input's 11025 Hz (resampled
// as the program does) through the detector, as a share of one core.
double CpuShare(double seconds, bool talk) {
    std::mt19937 random(5);
    std::vector<std::vector<int16_t>> lines;
    for (int line = 0; line < 2; ++line) {
        TLineSignalGenerator g(kLineRate, random());
        if (talk)
            Talk(g, seconds, -20, random);
        else
            g.Silence(seconds);
        g.AddNoise(talk ? -20 : -50, talk ? 20 : 0);
        g.ALawRoundTrip();
        lines.push_back(g.Samples());
    }
    TLineResampler resamplers[2] = {{kLineRate, TLineDetector::kRate},
                                    {kLineRate, TLineDetector::kRate}};
    TLineDetector detectors[2];
    std::vector<int16_t> block;
    std::vector<TLineEvent> events;
    const size_t capture = 2756;  // 1/4 s capture buffers
    const double began = CpuSeconds();
    for (size_t at = 0; at < lines[0].size(); at += capture) {
        for (int line = 0; line < 2; ++line) {
            block.clear();
            resamplers[line].Process(lines[line].data() + at,
                                     std::min(capture, lines[line].size() - at), block);
            for (size_t b = 0; b < block.size(); b += kBlock)
                detectors[line].Process(block.data() + b, std::min(kBlock, block.size() - b),
                                        events);
        }
    }
    return (CpuSeconds() - began) / seconds * 100;
}

}  // namespace

int main() {
    const double began = CpuSeconds();
    const KindOfCall kinds[] = {
        {"Bell 202 SDMF", false,
         [](TLineSignalGenerator& g, double db, std::mt19937& r, Truth& t) {
             t.number = RandomDigits(r, 10);
             g.Bell202(TLineSignalGenerator::Sdmf("12251830", t.number), db);
         }},
        {"Bell 202 MDMF + name", false,
         [](TLineSignalGenerator& g, double db, std::mt19937& r, Truth& t) {
             t.number = RandomDigits(r, 10);
             t.name = kNames[r() % 5];
             g.Bell202(TLineSignalGenerator::Mdmf("12251830", t.number, t.name), db);
         }},
        {"V.23 MDMF + name", false,
         [](TLineSignalGenerator& g, double db, std::mt19937& r, Truth& t) {
             t.number = RandomDigits(r, 11);
             t.name = kNames[r() % 5];
             g.V23(TLineSignalGenerator::Mdmf("12251830", t.number, t.name), db);
         }},
        {"DTMF caller ID", false,
         [](TLineSignalGenerator& g, double db, std::mt19937& r, Truth& t) {
             t.number = RandomDigits(r, 10);
             g.Dtmf("A" + t.number + "C", db);
         }},
        {"outgoing, 10 digits", true, [](TLineSignalGenerator&, double, std::mt19937&, Truth&) {}},
    };
    std::printf("%-22s %10s %8s %8s %8s\n", "calls (100 each)", "caller ID", "digits", "start",
                "end");
    int index = 0;
    for (const KindOfCall& kind : kinds) {
        const Score s = RunKind(kind, index++);
        std::printf("%-22s %10d %8d %8d %8d\n", kind.name, s.ids, s.digits, s.starts, s.ends);
    }
    std::printf("\n10 min of line noise with bursts under 200 ms: %d calls started\n",
                FalseStarts(600));
    std::printf("\nCPU, two lines (share of one core): idle %.3f %%, with talk %.3f %%\n",
                CpuShare(300, false), CpuShare(300, true));
    std::printf("(the benchmark took %.1f s)\n", CpuSeconds() - began);
}
