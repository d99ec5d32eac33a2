// The telephone line adapter as line source, fed by a stand-in line input with generated line
// audio: two overlapping calls filed each with its own line's audio and caller data, the Record
// button, the overtime limit, and a line input that is lost and comes back.
#include <QFileInfo>
#include <QTimer>

#include "AudioTestSupport.h"
#include "DatabaseFixture.h"
#include "FakeLineInput.h"
#include "LineSourceTexts.h"
#include "RecordingFakes.h"
#include "TCallCompletion.h"
#include "TChannelTable.h"
#include "TFilteredNumbers.h"
#include "TLineAdapterSource.h"
#include "TLineSignalGenerator.h"
#include "TLineSourceChoice.h"
#include "TdmRecorder.h"
#include "TfmPelmorantDB.h"

namespace {

constexpr int kRate = ILineInput::kRate;

// Interleaves two lines (the shorter padded with quiet).
std::vector<int16_t> Stereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
    // The output is twice the longer line's length and starts zeroed, so the shorter line's
    // missing samples stay quiet; e.g. 3 left and 2 right samples give 6 values with out[5] = 0.
    const size_t n = std::max(left.size(), right.size());
    std::vector<int16_t> out(2 * n, 0);
    for (size_t i = 0; i < left.size(); ++i) out[2 * i] = left[i];
    for (size_t i = 0; i < right.size(); ++i) out[2 * i + 1] = right[i];
    return out;
}

// Talk: a tone in bursts as speech comes (a steady level would be taken for line noise),
// `seconds` long from its first to its last sound.
void Talk(TLineSignalGenerator& g, double hz, double seconds) {
    const double cycle = 0.6;
    // Whole 0.6 s cycles fit into all but the last 0.45 s, so the closing tone lasts at least 0.45
    // s and less than 1.05 s; for 5.0 s, floor(4.55 / 0.6) = 7 cycles take 4.2 s and the tone
    // takes 0.8 s, so the talk ends on sound.
    const double whole = std::floor((seconds - 0.45) / cycle) * cycle;
    g.Cadence(hz, 0, 0.45, 0.15, whole, -15);
    g.Tone(hz, 0, seconds - whole, -15);
}

// One line's audio: quiet, then talk at `hz`, then quiet again, with all lengths in seconds.
std::vector<int16_t> TalkOnly(double before, double hz, double seconds, double after) {
    TLineSignalGenerator g(kRate);
    g.Silence(before);
    Talk(g, hz, seconds);
    g.Silence(after);
    return g.Samples();
}

struct Filed {
    int channel = -1, inOut = -1;
    QString callerId, dtmf, memo, fileName;
};

class LineAdapterTest : public DatabaseFixture {
protected:
    void SetUp() override {
        DatabaseFixture::SetUp();
        // These settings are set before the database, completion and recorder are built from them.
        settings.cbxPostByDate = false;
        settings.speMainStorageCap = 100000;
        settings.spnHangUpTime = 2;
        db = std::make_unique<TfmPelmorantDB>(globals, settings);
        // The database must be open before the filtered numbers and the call completion take its
        // tables.
        ASSERT_TRUE(db->OpenDatabase());
        filtered = std::make_unique<TFilteredNumbers>(&db->dbPelmorant);
        filtered->Open();
        // There are two channels, one for each side of the stereo input, and both are in
        // operation, so either line can start a call.
        channels.InitChannels(2);
        channels[0].Operation = channels[1].Operation = true;
        completion = std::make_unique<TCallCompletion>(channels, settings, globals, db->Calls(),
                                                       filtered.get(), &alarms, &storage);
        recorder =
            std::make_unique<TdmRecorder>(channels, settings, mic, nullptr, *completion, &alarms);
        auto in = std::make_unique<FakeLineInput>();
        // The raw pointer is kept before ownership moves into the source; it is valid only as long
        // as `source` lives.
        input = in.get();
        source = std::make_unique<TLineAdapterSource>(channels, settings, *recorder, std::move(in));
        // The start time is captured once, so each buffer sets the clock from the audio's total
        // length rather than adding to it.
        const QDateTime start = clock.now;
        // The clock follows the line audio; the call clock ticks once a second of it.
        input->afterBuffer = [this, start](double seconds) {
            clock.now = start.addMSecs(qint64(seconds * 1000));
            // There is one call-clock tick per new whole second; if a buffer jumps from 0.9 s to
            // 3.2 s, there is only one tick and `ticks_` becomes 3.
            if (int(seconds) > ticks_) {
                ticks_ = int(seconds);
                recorder->CallClockTick();
            }
        };
        // The source listens only after `afterBuffer` is set, so every buffer it reads moves the
        // clock.
        source->Listen();
    }
    std::vector<Filed> Calls() {
        std::vector<Filed> out;
        TVolgaTable& t = db->Calls().ForTests().Calls;
        // Filtering is cleared so every filed row is read.
        t.SetFiltered(false);
        for (t.First(); !t.Eof(); t.Next())
            out.push_back({int(t.FieldByName("Channel").AsInteger()),
                           int(t.FieldByName("inOut").AsInteger()),
                           QString::fromStdString(t.FieldByName("callerID").AsString()),
                           QString::fromStdString(t.FieldByName("dtmf").AsString()),
                           QString::fromStdString(t.FieldByName("Memo").AsString()),
                           QString::fromStdString(t.FieldByName("fileName").AsString())});
        return out;
    }
    std::vector<int16_t> Decoded(const QString& fileName) {
        int status = -1;
        const auto s =
            audiotest::DecodeWithFfmpeg((settings.edtFolder + fileName).toStdString(), status,
                                        (dir.path() + "/ffmpeg.txt").toStdString());
        // A failed decode fails the test but still returns whatever samples came back.
        EXPECT_EQ(status, 0) << fileName.toStdString();
        return s;
    }
    bool LogHas(const QString& text) {
        // The match is on a substring, so log text around the message does not matter.
        for (const QString& l : log.Lines())
            if (l.contains(text)) return true;
        return false;
    }

    TChannelTable channels;
    std::unique_ptr<TfmPelmorantDB> db;
    std::unique_ptr<TFilteredNumbers> filtered;
    std::unique_ptr<TCallCompletion> completion;
    std::unique_ptr<TdmRecorder> recorder;
    std::unique_ptr<TLineAdapterSource> source;
    FakeLineInput* input = nullptr;
    FakeAudioRecorder mic;
    RecordingAlarms alarms;
    RecordingStorage storage;
    int ticks_ = 0;
};

}  // namespace

TEST_F(LineAdapterTest, TwoOverlappingCallsAreFiledEachWithItsOwnLineAndCallerData) {
    TLineSignalGenerator left(kRate, 1);
    left.Silence(1.0);
    left.Bell202(TLineSignalGenerator::Mdmf("12131015", "5551230001", "ANN SMITH"), -15);
    left.Silence(2.0);
    Talk(left, 600, 5.0);
    left.Silence(4.0);
    TLineSignalGenerator right(kRate, 2);
    right.Silence(2.5);
    right.DialTone(1.5, -15);
    right.Dtmf("5551239876", -15);
    right.RingBack(2.0, -20);
    right.Silence(0.5);
    Talk(right, 1000, 5.0);
    right.Silence(4.0);
    input->Play(Stereo(left.Samples(), right.Samples()));

    const std::vector<Filed> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const Filed& c : calls) {
        SCOPED_TRACE(c.fileName.toStdString());
        const bool incoming = c.channel == 0;
        EXPECT_EQ(c.inOut, incoming ? 0 : 1);
        EXPECT_EQ(c.callerId, incoming ? "5551230001" : "");
        EXPECT_EQ(c.memo.trimmed(), incoming ? "ANN SMITH" : "");
        EXPECT_EQ(c.dtmf, incoming ? "" : "5551239876");
        // Each recording holds its own line's talk, none of the other's, and at most a second
        // of the quiet after it.
        const std::vector<int16_t> s = Decoded(c.fileName);
        // The left line talks at 600 Hz and the right at 1000 Hz, so each tone marks the line it
        // came from.
        const double own = incoming ? 600 : 1000, other = incoming ? 1000 : 600;
        // The last 4 s (or the whole file if it is shorter) hold the end of the talk, where the
        // other line also talks.
        const auto talk = std::span(s).last(std::min(s.size(), size_t(4 * kRate)));
        EXPECT_GT(audiotest::PowerAt(talk, own, kRate),
                  1000 * audiotest::PowerAt(talk, other, kRate));
        const double seconds = double(s.size()) / kRate;
        // The outgoing call is recorded from its dial tone: 1.5 s, plus 0.14 s for each of the ten
        // dialled digits, 2.0 s of ringing, 0.5 s of quiet and 5.0 s of talk, which gives 10.4 s.
        // The incoming call holds only its 5.0 s of talk.
        const double expected = incoming ? 5.0 : 1.5 + 10 * 0.14 + 2.0 + 0.5 + 5.0;
        EXPECT_GT(seconds, expected);
        EXPECT_LT(seconds, expected + 1.0 + 0.15);
    }
}

TEST_F(LineAdapterTest, RecordAndTheOvertimeLimitEndCallsOnTheirOwnChannel) {
    // Record: on demand, on the first idle channel in operation.
    channels[0].Operation = false;
    source->RecordClick();
    EXPECT_TRUE(source->CallActive());
    EXPECT_FALSE(channels[1].Idle);
    input->Play(Stereo({}, TalkOnly(0, 800, 2.0, 0)));
    source->RecordClick();
    EXPECT_FALSE(source->CallActive());
    // A line that never goes quiet is ended by the overtime limit and leaves its channel off.
    channels[0].Operation = true;
    // The 65 s talk runs past this limit; the filed recording is cut near 60 s (checked below).
    settings.spnCallOvertime = 1;
    input->Play(Stereo(TalkOnly(0.5, 500, 65.0, 0), {}));
    EXPECT_FALSE(channels[0].Operation);
    EXPECT_TRUE(channels[0].Idle);
    EXPECT_TRUE(alarms.calls.contains("overtime 0"));

    const std::vector<Filed> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].channel, 1);
    // Calls started by Record are filed with inOut 2, while the first test files incoming calls as
    // 0 and outgoing calls as 1.
    EXPECT_EQ(calls[0].inOut, 2);
    EXPECT_NEAR(Decoded(calls[0].fileName).size() / double(kRate), 2.0, 0.15);
    EXPECT_EQ(calls[1].channel, 0);
    EXPECT_NEAR(Decoded(calls[1].fileName).size() / double(kRate), 60.0, 1.5);
}

TEST_F(LineAdapterTest, ALostInputFilesTheCallInProgressAndIsTriedAgainUntilItIsBack) {
    input->Play(Stereo(TalkOnly(0.5, 700, 3.0, 0), {}));
    input->Lose();
    // The input is lost while the 3 s talk has no trailing quiet, so the call is filed on the loss
    // itself.
    ASSERT_EQ(Calls().size(), 1u);  // filed with what was recorded
    EXPECT_NEAR(Decoded(Calls()[0].fileName).size() / double(kRate), 3.0, 0.15);
    EXPECT_TRUE(LogHas(LineSourceTexts::kLineInputLost));
    EXPECT_TRUE(source->RetryTimer()->isActive());
    EXPECT_EQ(source->RetryTimer()->interval(), TLineAdapterSource::kRetryMs);

    input->refuse = true;
    source->RetryInput();
    EXPECT_TRUE(source->RetryTimer()->isActive());
    EXPECT_TRUE(LogHas(LineSourceTexts::kLineInputFailed));
    input->refuse = false;
    // The refusal flag is cleared first, so the retry below succeeds.
    input->channels = 1;  // back as a mono device: channel 0 only, and the log says so
    source->RetryInput();
    EXPECT_FALSE(source->RetryTimer()->isActive());
    // The three opens are the first Listen, the refused retry and the accepted one.
    EXPECT_EQ(input->opens, 3);
    EXPECT_TRUE(LogHas(LineSourceTexts::kMonoLineInput));
    // Listening again: the next call is heard and filed.
    input->Play(TalkOnly(0.5, 700, 2.0, 3.0));
    EXPECT_EQ(Calls().size(), 2u);
}

TEST(LineSourceChoice, TheSwitchThenTheVariableOverrideTheConfiguration) {
    struct Case {
        QStringList args;
        const char* variable;  // null: unset
        int configured;
        TLineSourceChoice::Kind chosen;
        bool refused;
    };
    using K = TLineSourceChoice::Kind;
    // The cases show the switch winning over the variable and the variable over the configured
    // number (0 simulator, 1 adapter, 2 softphone). The variable is read without regard to case.
    // An unknown switch value is refused and the configured source is kept. An empty variable
    // leaves the configuration in force.
    const Case cases[] = {
        {{}, nullptr, 0, K::Simulator, false},
        {{}, nullptr, 1, K::Adapter, false},
        {{"--line-source=simulator"}, "adapter", 1, K::Simulator, false},
        {{}, "Adapter", 0, K::Adapter, false},
        {{"--line-source=softphone"}, nullptr, 0, K::Softphone, false},
        {{}, nullptr, 2, K::Softphone, false},
        {{"--line-source=modem"}, nullptr, 1, K::Adapter, true},
        {{}, "", 1, K::Adapter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " / " + (c.variable ? c.variable : "-"));
        // Each case sets or clears the variable, so no case inherits the one before.
        if (c.variable)
            qputenv(TLineSourceChoice::kVariable, c.variable);
        else
            qunsetenv(TLineSourceChoice::kVariable);
        QString error;
        TLineSourceChoice::Override(c.args, &error);
        EXPECT_EQ(!error.isEmpty(), c.refused);
        EXPECT_EQ(TLineSourceChoice::Choose(c.args, c.configured), c.chosen);
    }
    // The variable is cleared so it does not reach later tests.
    qunsetenv(TLineSourceChoice::kVariable);
}
