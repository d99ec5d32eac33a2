// Wave formats, the codec table and the result-code messages.
#include <gtest/gtest.h>

#include <vector>

#include "AudioTexts.h"
#include "CodecTable.h"
#include "EAudioError.h"
#include "TdeWaveFormat.h"

namespace {

// Copies the first n bytes of the format's buffer, so a test can compare only the part a format
// fills; callers pass at most 30, well inside kBufferSize.
std::vector<uint8_t> Head(const TdeWaveFormat& f, size_t n) {
    return {f.Bytes().begin(), f.Bytes().begin() + long(n)};
}

}  // namespace

TEST(WaveFormat, FreshFormatIsEightBitStereoPcmAndZeroBehind) {
    const TdeWaveFormat f;
    const std::vector<uint8_t> expected{0x01, 0x00, 0x02, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x22,
                                        0x56, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00};
    EXPECT_EQ(Head(f, 18), expected);
    // Every byte after the first 18 must be zero, so a fresh format fills its whole buffer and no
    // stale bytes can break the byte-wise equality used below.
    for (size_t i = 18; i < TdeWaveFormat::kBufferSize; ++i) ASSERT_EQ(f.Bytes()[i], 0) << i;
    EXPECT_EQ(f, CodecTable::CaptureFormat());
    // A fresh format reports 16 here, while each codec format further down reports exactly the
    // length compared for it (18, 20 or 30).
    EXPECT_EQ(f.FmtChunkSize(), 16u);
}

TEST(WaveFormat, EqualityLooksAtEveryByteAndNewExtraBytesClearTheOldOnes) {
    TdeWaveFormat a, b;
    const uint8_t one[] = {1, 2, 3, 4};
    const uint8_t other[] = {1, 2, 3, 5};
    a.SetExtra(one);
    b.SetExtra(other);
    EXPECT_NE(a, b);  // only the last extra byte differs
    const uint8_t shorter[] = {1, 2};
    a.SetExtra(shorter);
    b.SetExtra(shorter);
    EXPECT_EQ(a, b);  // bytes 3 and 4 of the longer extra are gone from both
    // Clearing the extra bytes brings the format back to equal a fresh one, so the cleared bytes
    // are zero again.
    a.SetExtra({});
    EXPECT_EQ(a, TdeWaveFormat());
}

TEST(WaveFormat, MoreThan494ExtraBytesAreRefusedAndTheFormatStaysAsItWas) {
    TdeWaveFormat f;
    // Extra bytes start at offset 18, so 494 of them end at index 511, the last that fits; one
    // more must be refused.
    std::vector<uint8_t> extra(494, 0xAB);
    f.SetExtra(extra);
    EXPECT_EQ(f.ExtraSize(), 494);
    EXPECT_EQ(f.Bytes()[511], 0xAB);
    const TdeWaveFormat before = f;
    extra.push_back(0xCD);
    // The refused call must throw, and the check after the catch shows it changed nothing in f.
    try {
        f.SetExtra(extra);
        FAIL() << "no error";
    } catch (const EAudioError& e) {
        EXPECT_STREQ(e.what(), "The wave format buffer is too small.");
    }
    EXPECT_EQ(f, before);

    // The same limit when a format comes from a file.
    std::vector<uint8_t> chunk(18 + 495, 0);
    chunk[0] = 0x11;
    // The extra count sits in bytes 16 and 17, low byte first, so 495 is stored as 0xEF then 0x01,
    // one past the limit.
    chunk[16] = uint8_t(495 & 0xFF);
    chunk[17] = uint8_t(495 >> 8);
    EXPECT_THROW(TdeWaveFormat::FromBytes(chunk), EAudioError);
    // The second case announces only 2 extra bytes but the chunk holds 1, so FromBytes refuses a
    // short chunk as well as an oversized count.
    chunk[16] = 2;
    chunk[17] = 0;
    chunk.resize(19);  // announces 2 extra bytes, holds 1
    EXPECT_THROW(TdeWaveFormat::FromBytes(chunk), EAudioError);
}

TEST(CodecTable, TheFiveFormatsByteForByte) {
    ASSERT_EQ(CodecTable::kCount, 5);
    const std::vector<std::vector<uint8_t>> expected{
        // a-Law: tag 6, mono, 11025 Hz, 11025 B/s, align 1, 8 bits, no extra bytes.
        {0x06, 0x00, 0x01, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x01, 0x00, 0x08,
         0x00, 0x00, 0x00},
        {0x07, 0x00, 0x01, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x11, 0x2B, 0x00, 0x00, 0x01, 0x00, 0x08,
         0x00, 0x00, 0x00},
        // IMA ADPCM: 5588 B/s, align 256, 4 bits, 505 samples per block.
        {0x11, 0x00, 0x01, 0x00, 0x11, 0x2B, 0x00, 0x00, 0xD4, 0x15,
         0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x02, 0x00, 0xF9, 0x01},
        // GSM 6.10: 2239 B/s, align 65, 0 bits, 320 samples per block.
        {0x31, 0x00, 0x01, 0x00, 0x11, 0x2B, 0x00, 0x00, 0xBF, 0x08,
         0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x02, 0x00, 0x40, 0x01},
        // MP3: 2000 B/s, align 1, ID 1, flags 2 (uint32), block 104, 1 frame, delay 1393.
        {0x55, 0x00, 0x01, 0x00, 0x11, 0x2B, 0x00, 0x00, 0xD0, 0x07, 0x00, 0x00, 0x01, 0x00, 0x00,
         0x00, 0x0C, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x68, 0x00, 0x01, 0x00, 0x71, 0x05},
    };
    const char* names[] = {"a-Law", "u-Law", "IMA ADPCM", "GSM", "MP3"};
    // For each index the announced bytes must match, the rest of the buffer must be zero, the name
    // must match, and FmtChunkSize must equal the compared length.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto f = CodecTable::Format(i);
        ASSERT_TRUE(f);
        EXPECT_EQ(Head(*f, expected[size_t(i)].size()), expected[size_t(i)]);
        for (size_t b = expected[size_t(i)].size(); b < TdeWaveFormat::kBufferSize; ++b)
            ASSERT_EQ(f->Bytes()[b], 0) << b;
        EXPECT_STREQ(CodecTable::ItemName(i), names[i]);
        EXPECT_EQ(f->FmtChunkSize(), expected[size_t(i)].size());
    }
    // Indices outside 0 to 4 give an empty result from Format and an empty name from ItemName.
    EXPECT_FALSE(CodecTable::Format(-1));
    EXPECT_FALSE(CodecTable::Format(5));
    EXPECT_STREQ(CodecTable::ItemName(5), "");
}

TEST(CodecTable, AnalysisFormatIsEightKilohertzEightBitMono) {
    const TdeWaveFormat f = CodecTable::AnalysisFormat();
    EXPECT_EQ(f.FormatTag(), 1);
    EXPECT_EQ(f.Channels(), 1);
    EXPECT_EQ(f.SamplesPerSec(), 8000u);
    EXPECT_EQ(f.AvgBytesPerSec(), 8000u);
    EXPECT_EQ(f.BlockAlign(), 1);
    EXPECT_EQ(f.BitsPerSample(), 8);
    EXPECT_EQ(f.ExtraSize(), 0);
}

TEST(AudioTexts, ResultCodesCarryTheFailingStepInFront) {
    using AudioTexts::ResultCodeMessage;
    // The step text comes first, then a newline and the code's own text; an empty step gives the
    // code's text alone.
    EXPECT_EQ(ResultCodeMessage(AudioTexts::kOpenInput, 2),
              "Error opening audio device for input.\nBad device ID.");
    EXPECT_EQ(ResultCodeMessage("", 32),
              "The selected audio format is not supported on this machine.");
    EXPECT_EQ(ResultCodeMessage("Step.", 514),
              "Step.\nCannot perform this action on a header that has not been prepared.");
    // Codes without their own text, negative ones too, get the general text with the number, and
    // code 0 gives an empty string.
    EXPECT_EQ(ResultCodeMessage("Step.", 9), "Step.\nAn unexpected error has occurred (code #9).");
    EXPECT_EQ(ResultCodeMessage("Step.", -5),
              "Step.\nAn unexpected error has occurred (code #-5).");
    EXPECT_EQ(ResultCodeMessage("Step.", 0), "");
    // Every listed code has its own text.
    for (int code : {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 32, 33, 34, 35, 512, 513, 514})
        EXPECT_EQ(ResultCodeMessage("", code).find("unexpected"), std::string::npos) << code;
}
