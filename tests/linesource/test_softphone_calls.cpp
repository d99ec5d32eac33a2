// Softphone calls decided from the sound server's streams: which programs count, the 1 s before
// a call starts and the 2 s that end it; and the mixing of a call's two sides.
#include <gtest/gtest.h>

#include "TSoftphoneCalls.h"
#include "TStreamMixer.h"

namespace {

TServerStream Capture(const QString& app, long long pid = 100, bool onMonitor = false) {
    TServerStream s;
    s.Application = app;
    s.ProcessId = pid;
    s.OnMonitor = onMonitor;
    s.Device = "mic";
    return s;
}

// The steps over a timeline of (time, streams open then), as "Kind@time" for one program.
QStringList StepsOver(TSoftphoneCalls& calls,
                      const std::vector<std::pair<double, std::vector<TServerStream>>>& timeline) {
    QStringList out;
    const char* names[] = {"Watch", "Drop", "Begin", "End"};
    for (const auto& [now, streams] : timeline) {
        std::vector<TSoftphoneCalls::Step> steps;
        calls.Update(streams, now, steps);
        for (const auto& s : steps)
            out << QString("%1 %2@%3").arg(names[int(s.Type)], s.Name).arg(s.Time);
    }
    return out;
}

}  // namespace

TEST(SoftphoneCalls, ProgramsCountByTheListsAndNeverThisOneNorAMonitor) {
    struct Case {
        QStringList make, never;
        TServerStream stream;
        bool counts;
    };
    TServerStream own = Capture("Pelmorant");
    own.Own = true;
    TServerStream byBinary = Capture("Web Browser");
    byBinary.Binary = "firefox";
    const Case cases[] = {
        {{}, {"Firefox"}, Capture("Linphone"), true},
        {{}, {"Firefox"}, Capture("firefox"), false},
        {{}, {"Firefox"}, byBinary, false},
        {{"Linphone"}, {}, Capture("Zoom"), false},
        {{" linphone "}, {}, Capture("Linphone"), true},
        {{}, {}, own, false},
        {{}, {}, Capture("OBS", 1, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream.Application.toStdString());
        EXPECT_EQ(TSoftphoneCalls(c.make, c.never).Counts(c.stream), c.counts);
    }
}

TEST(SoftphoneCalls, OneSecondStartsACallAndTwoSecondsClosedEndIt) {
    TSoftphoneCalls calls({}, {});
    const std::vector<TServerStream> one{Capture("Linphone")}, none;
    // Opened at 1, reopened after a second's pause (one call), closed for good at 9.
    EXPECT_EQ(StepsOver(calls, {{1, one},
                                {1.5, one},
                                {2, one},
                                {5, none},
                                {6, one},
                                {9, none},
                                {10.9, none},
                                {11, none}}),
              QStringList({"Watch Linphone@1", "Begin Linphone@1", "End Linphone@9"}));
    // A stream open for less than a second is no call; two programs are two calls.
    TServerStream other = Capture("Zoom");
    EXPECT_EQ(StepsOver(calls, {{20, one},
                                {20.5, none},
                                {30, {Capture("Linphone"), other}},
                                {31, {Capture("Linphone"), other}}}),
              QStringList({"Watch Linphone@20", "Drop Linphone@20.5", "Watch Linphone@30",
                           "Watch Zoom@30", "Begin Linphone@30", "Begin Zoom@30"}));
    // An ignored program (its call ended from outside) starts nothing until it has closed.
    calls.Ignore(TSoftphoneCalls::KeyOf(other));
    EXPECT_EQ(StepsOver(calls, {{40, {Capture("Linphone")}}, {41, none}, {43, none}}),
              QStringList({"End Linphone@41"}));
}

TEST(StreamMixer, SidesAreAddedInLineAndALaggingSideCountsAsSilent) {
    TStreamMixer mixer(4);
    const int mic = mixer.AddInput();
    const int far = mixer.AddInput();
    const std::vector<int16_t> a{1000, 1000, 1000, 1000, 1000, 1000, 30000, 30000};
    const std::vector<int16_t> b{1, 2, 3};
    std::vector<int16_t> out;
    mixer.Push(mic, a.data(), 6);
    mixer.Push(far, b.data(), 3);
    mixer.Pull(out);  // as far as both have come
    EXPECT_EQ(out, (std::vector<int16_t>{1001, 1002, 1003}));
    mixer.Push(mic, a.data() + 6, 2);  // the far end now lags by more than 4 samples
    mixer.Pull(out);
    EXPECT_EQ(out.size(), 4u);
    const std::vector<int16_t> loud{32000, 32000};
    mixer.Push(far, loud.data(), 2);  // goes where it is now: clipped, not wrapped
    mixer.Flush(out);
    EXPECT_EQ(out, (std::vector<int16_t>{1001, 1002, 1003, 1000, 32767, 32767, 30000, 30000}));
}
