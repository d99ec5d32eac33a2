// The detector over generated line audio: incoming calls with each kind of caller ID, outgoing
// calls with dialled digits, the endings by quiet and by tones, and what must start nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LineSignalTexts.h"
#include "TLineDetector.h"
#include "TLineSignalGenerator.h"

namespace {

using Kind = TLineEvent::Kind;

// Syllables of two-tone "talk" with short pauses, none of them a signalling frequency.
void Talk(TLineSignalGenerator& g, double seconds, double dbfs) {
    // Each syllable is 0.35 s of a tone pair plus 0.15 s of silence, 0.5 s in all, alternating
    // 250+1100 Hz and 300+800 Hz. The count is floor(seconds / 0.5); for example, 8 s gives 16
    // syllables, and the signal ends with a 0.15 s pause.
    for (int i = 0; i < int(seconds / 0.5); ++i) {
        g.Tone(i % 2 ? 300 : 250, i % 2 ? 800 : 1100, 0.35, dbfs);
        g.Silence(0.15);
    }
}

std::vector<TLineEvent> Listen(TLineDetector& d, const std::vector<int16_t>& s) {
    std::vector<TLineEvent> events;
    // At the 8 kHz rate that 160 samples per 20 ms implies, the last block may be shorter. Events
    // from every block, and from earlier calls on the same detector, build up in order.
    for (size_t at = 0; at < s.size(); at += 160)  // 20 ms blocks, as the capture delivers them
        d.Process(s.data() + at, std::min<size_t>(160, s.size() - at), events);
    return events;
}

// A fresh detector, so no state carries over from another signal.
std::vector<TLineEvent> Listen(const std::vector<int16_t>& s) {
    TLineDetector d;
    return Listen(d, s);
}

int Count(const std::vector<TLineEvent>& events, Kind kind) {
    return int(std::count_if(events.begin(), events.end(),
                             [kind](const TLineEvent& e) { return e.Type == kind; }));
}

// Returns the first event of that kind or nullptr; the tests assert the count before
// dereferencing.
const TLineEvent* Find(const std::vector<TLineEvent>& events, Kind kind) {
    for (const TLineEvent& e : events)
        if (e.Type == kind) return &e;
    return nullptr;
}

// What a generated call should give.
struct Truth {
    // Times are in seconds from the first generated sample, and the ending defaults to the quiet
    // one.
    double start = 0, end = 0;
    bool hasCallerId = false;
    std::string number, name, digits;
    std::string ending = LineSignalTexts::kEndQuiet;
};

struct CallCase {
    const char* what;
    // Writes the call after a second of idle line; returns what it should give.
    std::function<Truth(TLineSignalGenerator&, double dbfs)> make;
};

// The caller ID is already written by the caller; start is where the talk begins, after the delay.
// The end leaves out the last syllable's 0.15 s pause. For example, with 1 s idle, 1.2 s of caller
// ID and a 3 s delay, start is 5.2 and end is 5.2 + 8 - 0.15 = 13.05.
Truth Incoming(TLineSignalGenerator& g, double dbfs, const std::string& number,
               const std::string& name, double delay = 3) {
    g.Silence(delay);  // the rings, which the line tap does not pass
    Truth t;
    t.start = g.Seconds();
    t.hasCallerId = true;
    t.number = number;
    t.name = name;
    Talk(g, 8, dbfs);
    t.end = g.Seconds() - 0.15;
    return t;
}

// The date field handed to Sdmf and Mdmf in every generated message.
const std::string kDate = "03141592";

TEST(LineDetector, GeneratedCalls) {
    // Each maker writes its call after one second of idle line. Caller-ID cases go through
    // Incoming; outgoing and tone-ended cases set their own times and endings.
    const CallCase cases[] = {
        {"Bell 202, single data message",
         [](TLineSignalGenerator& g, double db) {
             g.Bell202(TLineSignalGenerator::Sdmf(kDate, "5551234567"), db);
             return Incoming(g, db, "5551234567", "");
         }},
        {"Bell 202, multiple data message with a name",
         [](TLineSignalGenerator& g, double db) {
             g.Bell202(TLineSignalGenerator::Mdmf(kDate, "5551234567", "SMITH JOHN"), db);
             return Incoming(g, db, "5551234567", "SMITH JOHN");
         }},
        {"V.23, multiple data message",
         [](TLineSignalGenerator& g, double db) {
             g.V23(TLineSignalGenerator::Mdmf(kDate, "01632960123", "Jane Doe"), db);
             return Incoming(g, db, "01632960123", "Jane Doe");
         }},
        {"DTMF caller ID",
         [](TLineSignalGenerator& g, double db) {
             g.Dtmf("A01632960123C", db);
             return Incoming(g, db, "01632960123", "");
         }},
        {"private number, single data message",
         [](TLineSignalGenerator& g, double db) {
             g.Bell202(TLineSignalGenerator::Sdmf(kDate, "P"), db);
             return Incoming(g, db, "P", "");
         }},
        {"out of area, name private, V.23",
         [](TLineSignalGenerator& g, double db) {
             g.V23(TLineSignalGenerator::Mdmf(kDate, "O", "P"), db);
             return Incoming(g, db, "O", "P");
         }},
        {"DTMF out of area",
         [](TLineSignalGenerator& g, double db) {
             g.Dtmf("D00C", db);
             return Incoming(g, db, "O", "");
         }},
        {"caller ID more than 10 s before the call is not the call's",
         [](TLineSignalGenerator& g, double db) {
             g.Bell202(TLineSignalGenerator::Sdmf(kDate, "5551234567"), db);
             // An 11 s delay puts the talk more than 10 s after the message, so no number or name
             // may be attached; the talk alone must still start a call.
             Truth t = Incoming(g, db, "", "", 11);
             t.hasCallerId = false;
             return t;
         }},
        {"outgoing: dial tone, ten digits, ring-back, talk",
         [](TLineSignalGenerator& g, double db) {
             Truth t;
             t.start = g.Seconds();
             t.digits = "0123456789";
             // 2.5 s, so this opening dial tone is not mistaken for the dial tone that ends a
             // call.
             g.DialTone(2.5, db);  // longer than a dial tone that ends a call
             g.Dtmf(t.digits, db);
             g.RingBack(8, db);
             Talk(g, 6, db);
             t.end = g.Seconds() - 0.15;
             return t;
         }},
        {"ended by a busy tone",
         [](TLineSignalGenerator& g, double db) {
             Truth t;
             // Here end includes the last 0.15 s pause, since the tone follows straight after; the
             // 0.5 s tolerance covers that pause.
             t.start = g.Seconds();
             t.ending = LineSignalTexts::kEndBusyTone;
             Talk(g, 5, db);
             t.end = g.Seconds();
             g.BusyTone(5, db);
             return t;
         }},
        {"ended by a reorder tone",
         [](TLineSignalGenerator& g, double db) {
             Truth t;
             t.start = g.Seconds();
             t.ending = LineSignalTexts::kEndReorderTone;
             Talk(g, 5, db);
             t.end = g.Seconds();
             g.ReorderTone(4, db);
             return t;
         }},
        {"ended by a dial tone after talk",
         [](TLineSignalGenerator& g, double db) {
             Truth t;
             t.start = g.Seconds();
             t.ending = LineSignalTexts::kEndDialTone;
             Talk(g, 5, db);
             t.end = g.Seconds();
             g.DialTone(4, db);
             return t;
         }},
    };
    // Every case runs at a loud and a quiet level; noise is added at the same level as the signal.
    for (const double dbfs : {-12.0, -33.0}) {
        for (const CallCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << dbfs << " dBFS");
            // A fixed seed of 11 makes the noise the same on every run. The 8 s of silence after
            // the call gives the quiet ending time to be reached before the samples run out.
            TLineSignalGenerator g(TLineDetector::kRate, 11);
            g.Silence(1);
            const Truth t = c.make(g, dbfs);
            g.Silence(8);
            g.AddNoise(dbfs, 20);
            g.ALawRoundTrip();
            const std::vector<TLineEvent> events = Listen(g.Samples());

            // Exactly one start and one end are asserted first, so the Find results below are
            // never null.
            EXPECT_EQ(Count(events, Kind::BadCallerId), 0);
            ASSERT_EQ(Count(events, Kind::CallStarted), 1);
            ASSERT_EQ(Count(events, Kind::CallEnded), 1);
            const TLineEvent& started = *Find(events, Kind::CallStarted);
            EXPECT_NEAR(started.Time, t.start, 0.5);
            EXPECT_EQ(started.HasCallerId, t.hasCallerId);
            EXPECT_EQ(started.Number, t.number);
            EXPECT_EQ(started.Name, t.name);
            // Keeps the last Digits event's text, which must stay empty for calls that dial
            // nothing.
            std::string digits;
            for (const TLineEvent& e : events)
                if (e.Type == Kind::Digits) digits = e.Digits;
            EXPECT_EQ(digits, t.digits);
            const TLineEvent& ended = *Find(events, Kind::CallEnded);
            EXPECT_NEAR(ended.Time, t.end, 0.5);
            EXPECT_EQ(ended.Detail, t.ending);
        }
    }
}

TEST(LineDetector, BadChecksumIsReportedAndNotUsed) {
    std::vector<uint8_t> message = TLineSignalGenerator::Mdmf(kDate, "5551234567", "SMITH JOHN");
    // Changing bit 2 of one byte makes the checksum fail. The detector must report this once, with
    // no CallerId event, and the talk that follows must start a call with no number.
    message[5] ^= 0x04;
    TLineSignalGenerator g;
    g.Silence(1);
    g.Bell202(message, -20);
    g.Silence(3);
    Talk(g, 3, -20);
    const std::vector<TLineEvent> events = Listen(g.Samples());
    ASSERT_EQ(Count(events, Kind::BadCallerId), 1);
    EXPECT_EQ(Find(events, Kind::BadCallerId)->Detail, LineSignalTexts::kBadChecksum);
    EXPECT_EQ(Count(events, Kind::CallerId), 0);
    ASSERT_EQ(Count(events, Kind::CallStarted), 1);
    EXPECT_FALSE(Find(events, Kind::CallStarted)->HasCallerId);
    EXPECT_EQ(Find(events, Kind::CallStarted)->Number, "");
}

// Short loud bursts, and caller ID alone at any level, are no call; a burst just over 200 ms is.
TEST(LineDetector, WhatStartsNoCall) {
    // One detector hears the whole line, built up from every level in turn. Each level gives three
    // noise bursts shorter than 200 ms with 0.5 s gaps, then three caller-ID messages (Bell 202,
    // V.23, DTMF). That makes 3 × 3 = 9 CallerId events and no start.
    TLineDetector d;
    std::vector<int16_t> line;
    const auto add = [&line](const TLineSignalGenerator& g) {
        line.insert(line.end(), g.Samples().begin(), g.Samples().end());
    };
    for (const double dbfs : {-3.0, -20.0, -38.0}) {
        for (const double seconds : {0.02, 0.1, 0.19}) {
            // Seeds 3, 11 and 21 give each burst length its own noise.
            TLineSignalGenerator burst(TLineDetector::kRate, int(seconds * 100) + 1);
            burst.Silence(seconds);
            burst.AddNoise(dbfs, 0);
            burst.Silence(0.5);
            add(burst);
        }
        TLineSignalGenerator ids;
        ids.Bell202(TLineSignalGenerator::Mdmf(kDate, "5551234567", "SMITH JOHN"), dbfs);
        ids.Silence(1);
        ids.V23(TLineSignalGenerator::Sdmf(kDate, "0123456789"), dbfs);
        ids.Silence(1);
        ids.Dtmf("A0123456789C", dbfs);
        // 12 s is more than the 10 s after which caller ID no longer belongs to a call, so the
        // 0.23 s burst below starts a call without it.
        ids.Silence(12);  // the caller ID is forgotten
        add(ids);
    }
    std::vector<TLineEvent> events = Listen(d, line);
    EXPECT_EQ(Count(events, Kind::CallStarted), 0);
    EXPECT_EQ(Count(events, Kind::CallerId), 9);

    TLineSignalGenerator longer;
    longer.Silence(0.23);
    longer.AddNoise(-20, 0);
    events = Listen(d, longer.Samples());
    ASSERT_EQ(Count(events, Kind::CallStarted), 1);
    EXPECT_FALSE(Find(events, Kind::CallStarted)->HasCallerId);
}

// A call ended from outside: the talk going on starts no new call until the line was quiet.
TEST(LineDetector, EndCallWaitsForQuiet) {
    // Times run on across every Listen call on one detector: the talk covers 0–3 s, the second
    // talk 3–6 s and the quiet 6–8 s. After EndCall, the second talk must start nothing, because
    // the line has not yet been quiet.
    TLineDetector d;
    TLineSignalGenerator talk;
    Talk(talk, 3, -20);
    EXPECT_EQ(Count(Listen(d, talk.Samples()), Kind::CallStarted), 1);
    d.EndCall();
    EXPECT_FALSE(d.InCall());
    EXPECT_EQ(Count(Listen(d, talk.Samples()), Kind::CallStarted), 0);
    TLineSignalGenerator quiet;
    quiet.Silence(2);
    Listen(d, quiet.Samples());
    // The last sound is the end of the second talk's last syllable, before its 0.15 s pause.
    EXPECT_NEAR(d.LastSound(), 6 - 0.15, 0.02);
    const std::vector<TLineEvent> events = Listen(d, talk.Samples());
    ASSERT_EQ(Count(events, Kind::CallStarted), 1);
    // The third talk starts at 8 s, after two quiet seconds, and now starts a call.
    EXPECT_NEAR(Find(events, Kind::CallStarted)->Time, 8, 0.02);
}

}  // namespace
