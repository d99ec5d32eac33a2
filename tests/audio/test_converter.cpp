// The converter: its plans, the buffering of its stages, and the analysis conversion.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "AudioTexts.h"
#include "CodecTable.h"
#include "EAudioError.h"
#include "TdeAudioConvertor.h"
#include "TdeConversionStage.h"

using namespace audiotest;

namespace {

// Sixteen-bit mono PCM at 11025 Hz. The plan tests expect every codec plan to pass through this
// format, and the stereo test converts into it directly.
const TdeWaveFormat kPcm16 = TdeWaveFormat::Pcm(1, 11025, 16);

// Runs f and returns the message of the EAudioError it throws, or an empty string when it returns
// normally. Exceptions of any other type pass through, so the test fails on them instead of
// comparing text.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EAudioError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// A plan lists the formats a conversion passes through: the input first, the output last, and one
// stage between each neighbouring pair. SCOPED_TRACE tags each failure with the codec index.
TEST(ConverterPlan, CaptureReachesEveryCodecThroughSixteenBitMonoPcm) {
    for (int i = 0; i < CodecTable::kCount; ++i) {
        SCOPED_TRACE(i);
        const TdeWaveFormat codec = *CodecTable::Format(i);
        const auto plan = TdeAudioConvertor::MakePlan(CodecTable::CaptureFormat(), codec);
        // ASSERT returns from the whole test on a wrong size, so plan[2] is never indexed on a
        // shorter plan.
        ASSERT_EQ(plan.size(), 3u);
        EXPECT_EQ(plan[0], CodecTable::CaptureFormat());
        EXPECT_EQ(plan[1], kPcm16);
        EXPECT_EQ(plan[2], codec);
    }
}

TEST(ConverterPlan, DirectWhenOneStreamCanAndThroughPcmOnTheWayBack) {
    // The analysis converter: PCM to PCM in one stage.
    auto plan =
        TdeAudioConvertor::MakePlan(CodecTable::CaptureFormat(), CodecTable::AnalysisFormat());
    // Two formats mean one stage: the capture PCM goes straight to the analysis PCM.
    EXPECT_EQ(plan.size(), 2u);
    // Encoding from kPcm16 into codec 2 needs no intermediate format, so this plan is direct too.
    plan = TdeAudioConvertor::MakePlan(kPcm16, *CodecTable::Format(2));
    EXPECT_EQ(plan.size(), 2u);
    // The player's direction: a codec into a playback format that is not the codec's PCM.
    const TdeWaveFormat playback = TdeWaveFormat::Pcm(2, 44100, 16);
    // Decoding codec 3 gives kPcm16 first, and a second stage turns that into 44100 Hz stereo.
    plan = TdeAudioConvertor::MakePlan(*CodecTable::Format(3), playback);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[1], kPcm16);
    EXPECT_EQ(plan[2], playback);
    // Codec to codec goes through PCM as well.
    plan = TdeAudioConvertor::MakePlan(*CodecTable::Format(0), *CodecTable::Format(4));
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[1], kPcm16);
}

TEST(ConverterPlan, NoPlanMeansConversionNotPossibleAndTheConverterStaysClosed) {
    // The codec's format with a tag no stage handles, so no plan reaches it.
    TdeWaveFormat unknown = *CodecTable::Format(0);
    unknown.SetFormatTag(0x0160);
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(unknown);
    EXPECT_EQ(ErrorOf([&] { c.Open(); }), "Conversion not possible.");
    // A failed Open leaves the converter inactive, so the Convert below is refused with the
    // not-active error.
    EXPECT_FALSE(c.Active());
    EXPECT_EQ(ErrorOf([&] { c.Convert(std::vector<uint8_t>(10)); }),
              "Cannot perform this action while not active.");
    // A PCM format the PCM stage cannot make (24 bits) has no plan either.
    c.SetOutputFormat(TdeWaveFormat::Pcm(1, 11025, 24));
    EXPECT_EQ(ErrorOf([&] { c.Open(); }), "Conversion not possible.");
}

TEST(Converter, FormatsAreFixedWhileOpen) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(*CodecTable::Format(0));
    c.Open();
    EXPECT_EQ(ErrorOf([&] { c.SetOutputFormat(*CodecTable::Format(1)); }),
              "Cannot perform this action while active.");
    EXPECT_EQ(ErrorOf([&] { c.Open(); }), "Cannot perform this action while active.");
    c.Close();
    // A second Close on a closed converter raises nothing; a throw here would fail the test.
    c.Close();
    c.SetOutputFormat(*CodecTable::Format(1));
    c.Open();
    // Capture to codec 1 is a plan of three formats, which makes two stages.
    EXPECT_EQ(c.StageCount(), 2u);
}

TEST(Converter, ImaAdpcmGetsWholeBlocksOnlyAndThePartialTailIsDropped) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(*CodecTable::Format(2));
    std::vector<uint8_t> out;
    std::vector<size_t> pieces;
    c.Subscribe([&](TdeAudioConvertor&, std::span<const uint8_t> d) {
        pieces.push_back(d.size());
        out.insert(out.end(), d.begin(), d.end());
    });
    c.Open();
    // 2 s at 11025 Hz is 22050 frames. Two capture bytes make one frame, so 2760 bytes hold 1380
    // samples.
    const auto audio = CaptureTone(440, 2.0);  // 22050 frames
    Feed(c, audio);
    c.Close();
    // Each delivered piece is a whole number of 256-byte IMA blocks, each encoding 505 samples.
    for (size_t p : pieces) EXPECT_EQ(p % 256, 0u) << p;
    // 22050 samples hold 43 whole blocks of 505; the last 335 samples are not encoded.
    EXPECT_EQ(out.size(), 22050u / 505 * 256);
    // The first capture block (1380 samples) already holds two whole blocks.
    ASSERT_FALSE(pieces.empty());
    // The first capture block holds 1380 samples, which is 2 × 505 = 1010 samples with 370 left
    // over, so 2 × 256 = 512 bytes come out.
    EXPECT_EQ(pieces[0], 512u);
}

TEST(Converter, NothingComesOutBeforeTheFirstWholeBlock) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(*CodecTable::Format(2));
    std::vector<uint8_t> out;
    Collect(c, out);
    c.Open();
    const auto audio = CaptureTone(440, 1.0);
    // Blocks of 100 capture frames: 505 samples are complete with the sixth block.
    for (int i = 0; i < 5; ++i) {
        // Each 200-byte slice holds 100 frames. After five slices the IMA stage holds 500 samples,
        // five short of a block.
        c.Convert(std::span(audio).subspan(size_t(i) * 200, 200));
        EXPECT_TRUE(out.empty()) << i;
        // Stage(1) is the IMA stage, the second in the plan. It stays unprepared until it has made
        // its first block.
        EXPECT_FALSE(c.Stage(1).Prepared()) << i;
    }
    c.Convert(std::span(audio).subspan(1000, 200));
    EXPECT_EQ(out.size(), 256u);
    EXPECT_TRUE(c.Stage(1).Prepared());
    // The sixth slice brings the total to 600 samples; one block takes 505, and the other 95
    // samples wait as 190 bytes.
    EXPECT_EQ(c.Stage(1).Held(), (600u - 505) * 2);  // the rest waits for the next block
}

TEST(ConversionStage, InputBufferGrowsUntilTheFirstBlockThenIsFixedAtThreeTimesIt) {
    // A GSM block is 640 input bytes (320 16-bit samples), and each one becomes 65 output bytes.
    TdeConversionStage stage(kPcm16, *CodecTable::Format(3));  // GSM: 640-byte blocks
    std::vector<uint8_t> piece(300, 0);
    EXPECT_TRUE(stage.Push(piece).empty());
    // Before the first block the input buffer grows to twice what it holds: 300 bytes give a
    // capacity of 600.
    EXPECT_EQ(stage.InputCapacity(), 600u);  // twice the 300 bytes held
    EXPECT_TRUE(stage.Push(piece).empty());  // 600 fit: no growth
    EXPECT_EQ(stage.InputCapacity(), 600u);
    // 900 bytes make one 640-byte block with 260 left over. The capacity is then fixed at three
    // times the 900 bytes held, which is 2700.
    const auto out = stage.Push(piece);  // 900 bytes: one whole block
    EXPECT_EQ(out.size(), 65u);
    EXPECT_TRUE(stage.Prepared());
    EXPECT_EQ(stage.InputCapacity(), 2700u);
    EXPECT_GE(stage.OutputCapacity(), 4u * 65);
    EXPECT_EQ(stage.Held(), 260u);
    // 2440 more bytes still fit beside the 260 held; one more does not.
    EXPECT_EQ(stage.Push(std::vector<uint8_t>(2440)).size(), 4u * 65);
    EXPECT_EQ(stage.Held(), 140u);
    // 140 + 2561 = 2701, one byte over the fixed 2700, so the push is refused.
    EXPECT_EQ(ErrorOf([&] { stage.Push(std::vector<uint8_t>(2561)); }),
              "Audio is too large to fit into conversion buffer");
    // The refused block left the stage as it was.
    EXPECT_EQ(stage.Held(), 140u);
    // 140 + 500 = 640 bytes is exactly one block, which shows the refused push changed nothing.
    EXPECT_EQ(stage.Push(std::vector<uint8_t>(500)).size(), 65u);
}

TEST(Converter, AnOversizedCaptureBlockAfterTheFirstIsRefused) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(*CodecTable::Format(0));
    c.Open();
    // The first 400-byte capture block fixes the first stage's input at three times it, 1200
    // bytes.
    c.Convert(std::vector<uint8_t>(400, 128));
    EXPECT_NO_THROW(c.Convert(std::vector<uint8_t>(1200, 128)));
    // 1202 bytes is over the 1200 fixed after the first block, so this block is refused.
    EXPECT_EQ(ErrorOf([&] { c.Convert(std::vector<uint8_t>(1202, 128)); }),
              "Audio is too large to fit into conversion buffer");
}

TEST(Converter, StereoIsMixedIntoMonoAndEightBitsWidenToSixteen) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(kPcm16);
    std::vector<uint8_t> out;
    Collect(c, out);
    c.Open();
    // The bytes are five unsigned 8-bit left/right pairs.
    c.Convert(std::vector<uint8_t>{128, 128, 255, 1, 200, 100, 0, 0, 255, 255});
    const auto s = ToSamples(out);
    // Each pair is centred on 128, averaged and multiplied by 256. For example, (200, 100) gives
    // 72 and -28, averaging 22, and 22 × 256 = 5632. (0, 0) gives -32768 and (255, 255) gives
    // 32512.
    EXPECT_EQ(s, (std::vector<int16_t>{0, 0, 5632, -32768, 32512}));
}

TEST(Converter, AnalysisConversionResamplesTheToneToEightKilohertz) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(CodecTable::AnalysisFormat());
    std::vector<uint8_t> out;
    Collect(c, out);
    c.Open();
    Feed(c, CaptureTone(440, 3.0, 100));
    // 3 s at 8000 Hz, to within the one sample interpolation holds back.
    EXPECT_NEAR(double(out.size()), 24000.0, 2.0);
    std::vector<int16_t> wide(out.size());
    // The analysis output is unsigned 8-bit, so each sample is widened back to signed 16 bits to
    // measure its level.
    for (size_t i = 0; i < out.size(); ++i) wide[i] = int16_t((out[i] - 128) * 256);
    // A sine of amplitude 100 × 256 has an RMS of that amplitude divided by √2.
    ExpectTone(wide, 440, 100 * 256 / std::sqrt(2.0), "analysis", 8000);
}

TEST(Converter, ASubscriberMayCloseTheConverterWhileItIsCalled) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(*CodecTable::Format(0));
    int calls = 0;
    c.Subscribe([&](TdeAudioConvertor& sender, std::span<const uint8_t>) {
        ++calls;
        // The converter is closed from inside its own delivery loop.
        sender.Close();
    });
    c.Subscribe([&](TdeAudioConvertor&, std::span<const uint8_t>) { ++calls; });
    c.Open();
    // 2760 bytes are 1380 frames, and A-law gives one byte per frame, so this is one delivery.
    c.Convert(std::vector<uint8_t>(2760, 128));
    // Closing inside the loop stops the delivery, so the second subscriber is never called.
    EXPECT_EQ(calls, 1);  // closed: the second subscriber gets nothing more
    EXPECT_FALSE(c.Active());
    // Close removes the stages, and the later Open builds them again.
    EXPECT_EQ(c.StageCount(), 0u);
    c.Open();
    EXPECT_TRUE(c.Active());
}

TEST(Converter, ASubscriberErrorLeavesTheConverterOpenAndConsistent) {
    TdeAudioConvertor c;
    c.SetInputFormat(CodecTable::CaptureFormat());
    c.SetOutputFormat(*CodecTable::Format(0));
    bool fail = true;
    size_t got = 0;
    c.Subscribe([&](TdeAudioConvertor&, std::span<const uint8_t> d) {
        if (fail) throw EAudioError("disk full");
        got += d.size();
    });
    c.Open();
    // The subscriber's exception passes out of Convert with its own message.
    EXPECT_EQ(ErrorOf([&] { c.Convert(std::vector<uint8_t>(2760, 128)); }), "disk full");
    EXPECT_TRUE(c.Active());
    fail = false;
    c.Convert(std::vector<uint8_t>(2760, 128));
    // Only the second block counts: 1380 frames give 1380 A-law bytes.
    EXPECT_EQ(got, 1380u);
}
