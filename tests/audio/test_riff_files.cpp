// The WAV files: the writer's exact layout, its behaviour when the disk fills up, and the
// reader on our files and on files from elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "AudioTestSupport.h"
#include "AudioTexts.h"
#include "CodecTable.h"
#include "EAudioError.h"
#include "TdeFileSink.h"
#include "TdeRIFFAudioReader.h"
#include "TdeRIFFAudioWriter.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

// Takes four bytes at `at` as text, for chunk ids. Callers keep at + 4 within b.
std::string Text(std::span<const uint8_t> b, size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

// Returns the message of an EAudioError thrown by f, or an empty string if f returns. Other
// exceptions propagate and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EAudioError& e) {
        return e.what();
    }
    return "";
}

// Gives each test its own directory, named by process id and test name, so concurrent runs do not
// share files.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pelm_riff_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left over from an earlier run is removed before the directory is made again.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// A chunk: id, little-endian size, body, and a pad byte after an odd body when asked.
void Chunk(std::vector<uint8_t>& out, const char* id, std::span<const uint8_t> body,
           bool pad = true) {
    out.insert(out.end(), id, id + 4);
    const uint32_t n = uint32_t(body.size());
    // The chunk size is stored as four little-endian bytes.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    // The size field keeps the unpadded length; the pad byte after an odd body is counted only in
    // the enclosing RIFF length.
    if (pad && (n & 1)) out.push_back(0);
}

// Builds the RIFF/WAVE wrapper around ready-made chunks. The 0xFFFFFFFF default means the length
// is computed; any other value is written as given.
std::vector<uint8_t> Riff(std::span<const uint8_t> chunks, uint32_t riffLength = 0xFFFFFFFF) {
    std::vector<uint8_t> f{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    f.insert(f.end(), chunks.begin(), chunks.end());
    // The RIFF length covers everything after the 8 bytes of "RIFF" and the length field itself.
    if (riffLength == 0xFFFFFFFF) riffLength = uint32_t(f.size() - 8);
    for (int i = 0; i < 4; ++i) f[4 + size_t(i)] = uint8_t(riffLength >> (8 * i));
    return f;
}

std::span<const uint8_t> FormatBody(const TdeWaveFormat& f) {
    // The fixed 18 bytes plus the extra bytes the format declares: the body of a "fmt " chunk.
    return std::span(f.Bytes().data(), 18 + f.ExtraSize());
}

}  // namespace

// The layout for each codec of the table, after a 2-second recording of the capture tone.
class WavLayout : public ::testing::TestWithParam<int> {};

TEST_P(WavLayout, HeaderLengthsAndFormatBytes) {
    const int item = GetParam();
    const TdeWaveFormat format = *CodecTable::Format(item);
    MemorySink sink;
    ASSERT_EQ(Record(sink, format, CaptureTone(440, 2.0)), "");
    const auto& b = sink.bytes;
    // n is the format chunk size for each codec: 18 for items 0 and 1, 20 for 2 and 3, and 30 for
    // 4.
    const uint32_t n = item < 2 ? 18 : item < 4 ? 20 : 30;
    // The header is 12 bytes for RIFF/WAVE, 8 for the fmt id and size, n for the body, and 8 for
    // the data id and size. For example, IMA gives 28 + 20 = 48.
    const size_t header = 28 + n;
    EXPECT_EQ(header, std::vector<size_t>({46, 46, 48, 48, 58})[size_t(item)]);
    ASSERT_GT(b.size(), header);
    EXPECT_EQ(Text(b, 0), "RIFF");
    EXPECT_EQ(Get32(b, 4), b.size() - 8);
    EXPECT_EQ(Text(b, 8), "WAVE");
    EXPECT_EQ(Text(b, 12), "fmt ");
    EXPECT_EQ(Get32(b, 16), n);
    // The format chunk body is the format's own bytes, unchanged.
    EXPECT_EQ(0, std::memcmp(b.data() + 20, format.Bytes().data(), n));
    EXPECT_EQ(Text(b, 20 + n), "data");
    // The data length reaches exactly to the end of the file.
    EXPECT_EQ(Get32(b, 24 + n), b.size() - header);
    // No fact chunk, nothing after the audio.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), b.size()).find("fact"),
              std::string::npos);

    const size_t data = b.size() - header;
    switch (item) {
        case 0:
        case 1:
            EXPECT_EQ(data, 22050u);  // one byte a sample, nothing held back
            break;
        case 2:
            // 22050 / 505 = 43 whole blocks, making 11008 bytes.
            EXPECT_EQ(data, 22050u / 505 * 256);  // whole blocks only
            break;
        case 3:
            // 22050 / 320 = 68 whole GSM blocks, making 4420 bytes.
            EXPECT_EQ(data, 22050u / 320 * 65);
            break;
        case 4: {
            const std::vector<uint8_t> extra{0x01, 0x00, 0x02, 0x00, 0x00, 0x00,
                                             0x68, 0x00, 0x01, 0x00, 0x71, 0x05};
            // At offset 36 is the little-endian extra size, 12, followed by the 12 extra bytes at
            // 38 to 49.
            EXPECT_EQ(std::vector<uint8_t>(b.begin() + 36, b.begin() + 38),
                      (std::vector<uint8_t>{12, 0}));
            EXPECT_EQ(std::vector<uint8_t>(b.begin() + 38, b.begin() + 50), extra);
            EXPECT_EQ(b[58], 0xFF);  // the audio starts with a frame
            // About 2000 bytes a second, less the encoder's delay.
            EXPECT_GT(data, 3300u);
            EXPECT_LT(data, 4100u);
            break;
        }
    }

    const TdeRIFFAudioInfo info = TdeRIFFAudioReader::Parse(b);
    EXPECT_EQ(info.format, format);
    EXPECT_EQ(info.dataOffset, header);
    EXPECT_EQ(info.dataLength, data);
    // The writer writes no fact chunk, so the reader reports no sample count.
    EXPECT_FALSE(info.factSamples);
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, WavLayout, ::testing::Range(0, CodecTable::kCount));

TEST(WavWriter, PcmHasTheSixteenByteFormatChunkWithoutTheExtraSize) {
    MemorySink sink;
    const TdeWaveFormat pcm = TdeWaveFormat::Pcm(1, 8000, 8);
    {
        TdeRIFFAudioWriter w(sink, pcm);
        w.Write(std::vector<uint8_t>(5, 0x80));
    }
    // For PCM the header is 44 bytes: a 16-byte format body with no extra-size field.
    ASSERT_EQ(sink.bytes.size(), 44u + 5);
    EXPECT_EQ(Get32(sink.bytes, 16), 16u);
    EXPECT_EQ(Text(sink.bytes, 36), "data");
    EXPECT_EQ(Get32(sink.bytes, 40), 5u);
    // Odd-sized data: no pad byte, and the RIFF length is the file length - 8 all the same.
    EXPECT_EQ(Get32(sink.bytes, 4), 41u);
}

TEST(WavWriter, LengthsAreZeroUntilClosedAndBlocksGoOutUnchanged) {
    MemorySink sink;
    TdeRIFFAudioWriter w(sink, *CodecTable::Format(0));
    const std::vector<uint8_t> a{1, 2, 3}, b{4, 5};
    w.Write(a);
    // Offsets 4 and 42 hold the RIFF length and the data length for the 46-byte A-law header.
    EXPECT_EQ(Get32(sink.bytes, 4), 0u);
    EXPECT_EQ(Get32(sink.bytes, 42), 0u);
    w.Write(b);
    // An empty write adds nothing to the data.
    w.Write({});
    w.Close();
    EXPECT_EQ(std::vector<uint8_t>(sink.bytes.begin() + 46, sink.bytes.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Get32(sink.bytes, 42), 5u);
    // The file is 46 + 5 = 51 bytes, and 51 - 8 = 43.
    EXPECT_EQ(Get32(sink.bytes, 4), 43u);
    // Writing after Close is refused.
    EXPECT_EQ(ErrorOf([&] { w.Write(a); }), "Cannot perform this action while not active.");
}

// A call cut off at any moment (a crash, a power cut) leaves a valid WAV file up to its last
// checkpoint: the lengths follow the audio about every 5 seconds, and the file is flushed then.
TEST(WavWriter, LengthsFollowTheAudioAtEveryCheckpointWhileTheFileGrows) {
    // Covers A-law, IMA and GSM: block sizes of 1, 256 and 65 bytes.
    for (int item : {0, 2, 3}) {
        MemorySink sink;
        const TdeWaveFormat format = *CodecTable::Format(item);
        TdeRIFFAudioWriter w(sink, format);
        const uint64_t step = w.CheckpointBytes();
        EXPECT_EQ(step, 5u * format.AvgBytesPerSec()) << item;
        const uint32_t header = w.HeaderLength();
        // Each write is seven whole format blocks, so a checkpoint can only fall on a block
        // boundary.
        const std::vector<uint8_t> block(format.BlockAlign() * 7, 0x55);
        uint64_t written = 0;
        // Twelve seconds of audio pass the 5-second and 10-second marks, which is why exactly two
        // checkpoints and two flushes are expected.
        while (written < 12 * uint64_t(format.AvgBytesPerSec())) {
            w.Write(block);
            written += block.size();
            // The data length is the last four bytes of the header.
            const uint32_t data = Get32(sink.bytes, header - 4);
            // Never more than was written, never more than one checkpoint behind.
            ASSERT_LE(data, written) << item;
            // The length may trail the bytes written by less than one checkpoint plus the write
            // that crossed it.
            ASSERT_GT(data + step + block.size(), written) << item;
            ASSERT_EQ(data % format.BlockAlign(), 0u) << item;  // whole blocks only
            // What a reader sees is the audio up to the last checkpoint.
            if (data > 0) {
                ASSERT_EQ(Get32(sink.bytes, 4), header - 8 + data) << item;
                // A reader of the file as it stands sees exactly the checkpointed audio.
                ASSERT_EQ(TdeRIFFAudioReader::Parse(sink.bytes).dataLength, data);
            }
        }
        EXPECT_EQ(w.Checkpoints(), 2) << item;
        EXPECT_EQ(sink.flushes, 2) << item;
        w.Close();
        // Close writes the full length, including the audio after the last checkpoint.
        EXPECT_EQ(Get32(sink.bytes, header - 4), written) << item;
    }
}

TEST(WavWriterDiskFull, AFlushThatFailsStopsTheRecordingAsAFailedWriteDoes) {
    MemorySink sink;
    sink.flushError = EIO;
    TdeRIFFAudioWriter w(sink, *CodecTable::Format(0));
    // Each block is just over half a checkpoint, so the second write crosses it and triggers the
    // flush that fails.
    const std::vector<uint8_t> block(w.CheckpointBytes() / 2 + 1, 1);
    w.Write(block);
    EXPECT_EQ(ErrorOf([&] { w.Write(block); }),
              "Error writing the recording file: Input/output error");
    EXPECT_TRUE(w.Failed());
    w.Close();
    // Both blocks reached the sink before the flush failed, so both count in the final length.
    EXPECT_EQ(Get32(sink.bytes, 42), 2 * block.size());
    EXPECT_EQ(sink.bytes.size(), 46 + 2 * block.size());
}

TEST_F(TempDir, ACallStoppedBeforeTheFirstBlockLeavesAnEmptyFile) {
    const fs::path file = dir / "rec.wav";
    WriteAll(file, std::vector<uint8_t>(100, 7));  // an old file is replaced
    {
        TdeFileSink sink(file);
        TdeRIFFAudioWriter writer(sink, *CodecTable::Format(2));
        TdeAudioConvertor c;
        c.SetInputFormat(CodecTable::CaptureFormat());
        c.SetOutputFormat(*CodecTable::Format(2));
        c.Subscribe([&](TdeAudioConvertor&, std::span<const uint8_t> d) { writer.Write(d); });
        c.Open();
        // 800 bytes are 400 frames, fewer than IMA's 505 samples a block, so the writer receives
        // nothing.
        c.Convert(std::vector<uint8_t>(800, 128));  // 400 samples: less than one block
        c.Close();
        writer.Close();
    }
    // With no audio the writer writes no header either, and opening the sink replaced the old 100
    // bytes.
    EXPECT_EQ(fs::file_size(file), 0u);
    // Masking with perms::all compares only the permission bits: read and write for the owner
    // alone.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(TempDir, AFileThatCannotBeCreatedIsReportedWithTheReason) {
    const fs::path file = dir / "gone" / "rec.wav";
    // The missing parent directory makes the sink's constructor throw, with the system's reason
    // attached.
    EXPECT_EQ(ErrorOf([&] { TdeFileSink sink(file); }),
              "Can not create the recording file " + file.string() + ": No such file or directory");
}

TEST(WavWriterDiskFull, TheWriteErrorIsReportedAndTheFileEndsAfterTheLastWholeWrite) {
    MemorySink sink;
    // Full in the middle of the second piece the converter delivers (two IMA blocks from the
    // first capture block, three from the second).
    sink.capacity = 48 + 3 * 256 + 100;
    const TdeWaveFormat ima = *CodecTable::Format(2);
    const std::string error = Record(sink, ima, CaptureTone(440, 3.0));
    EXPECT_EQ(error, "Error writing the recording file: No space left on device");
    // The part of the failed piece that got onto the disk is cut off again.
    ASSERT_EQ(sink.bytes.size(), 48u + 2 * 256);
    EXPECT_EQ(Get32(sink.bytes, 4), sink.bytes.size() - 8);
    EXPECT_EQ(Get32(sink.bytes, 44), 2u * 256);
    const auto info = TdeRIFFAudioReader::Parse(sink.bytes);
    EXPECT_EQ(info.dataLength, 2u * 256);
}

TEST(WavWriterDiskFull, AfterAFailureNothingMoreIsWrittenAndEveryWriteSaysWhy) {
    MemorySink sink;
    // There is room for the 46-byte header and 10 bytes of audio.
    sink.capacity = 46 + 10;
    TdeRIFFAudioWriter w(sink, *CodecTable::Format(0));
    w.Write(std::vector<uint8_t>(10, 1));
    const std::string full = "Error writing the recording file: No space left on device";
    EXPECT_EQ(ErrorOf([&] { w.Write(std::vector<uint8_t>(3, 2)); }), full);
    EXPECT_TRUE(w.Failed());
    // With the capacity limit removed, the sink has room again.
    sink.capacity.reset();  // space again: the recording stays stopped all the same
    const int writes = sink.writes;
    EXPECT_EQ(ErrorOf([&] { w.Write(std::vector<uint8_t>(3, 2)); }), full);
    // A failed writer stops calling the sink, so the write count is unchanged.
    EXPECT_EQ(sink.writes, writes);
    w.Close();
    EXPECT_EQ(sink.bytes.size(), 56u);
    EXPECT_EQ(Get32(sink.bytes, 42), 10u);
    // The file is 56 bytes, and 56 - 8 = 48.
    EXPECT_EQ(Get32(sink.bytes, 4), 48u);
}

TEST(WavWriterDiskFull, NoRoomEvenForTheHeaderLeavesAnEmptyFile) {
    MemorySink sink;
    // Twenty bytes is less than the 58-byte MP3 header.
    sink.capacity = 20;
    TdeRIFFAudioWriter w(sink, *CodecTable::Format(4));
    EXPECT_NE(ErrorOf([&] { w.Write(std::vector<uint8_t>(104, 0xFF)); }), "");
    w.Close();
    // With the header refused, Close leaves the file empty.
    EXPECT_TRUE(sink.bytes.empty());
}

TEST(WavWriterDiskFull, TheRealFileSinkReportsTheSystemsReason) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails with ENOSPC.
    TdeFileSink sink("/dev/full");
    TdeRIFFAudioWriter w(sink, *CodecTable::Format(0));
    EXPECT_EQ(ErrorOf([&] { w.Write(std::vector<uint8_t>(10, 1)); }),
              "Error writing the recording file: No space left on device");
}

namespace {
// Takes every write without keeping it: room for the largest WAV file.
class CountingSink : public IAudioFileSink {
public:
    // The end of the furthest write: the size a real file would reach. Truncate resets it.
    uint64_t end = 0;
    bool WriteAt(uint64_t offset, std::span<const uint8_t> b) override {
        end = std::max(end, offset + b.size());
        return true;
    }
    bool Truncate(uint64_t size) override {
        end = size;
        return true;
    }
    std::string Error() const override { return ""; }
};
}  // namespace

TEST(WavWriter, ARecordingStopsBeforeItsLengthsWouldOverflow) {
    CountingSink sink;
    TdeRIFFAudioWriter w(sink, *CodecTable::Format(0));
    // Each block is 64 MiB. Sixty-three of them make 4032 MiB, and a 64th would bring the data to
    // 2^32 bytes, beyond a 32-bit length field.
    const std::vector<uint8_t> block(64u << 20);
    std::string error;
    // The loop stops at the first refused write.
    for (int i = 0; i < 80 && error.empty(); ++i) error = ErrorOf([&] { w.Write(block); });
    EXPECT_EQ(error, AudioTexts::kFileTooLarge);
    // The RIFF length, data + 46 - 8, still fits in 32 bits.
    EXPECT_LE(w.DataLength() + 46 - 8, 0xFFFFFFFFull);
    // The refused block never reached the sink.
    EXPECT_EQ(sink.end, 46 + w.DataLength());
}

TEST(WavReader, PassesOverFactListAndOddChunksWithOrWithoutPadByte) {
    const TdeWaveFormat f = *CodecTable::Format(3);
    // The fact body is 8000 in little-endian order. The LIST body is 5 bytes, so it gets a pad
    // byte.
    const std::vector<uint8_t> fact{0x40, 0x1F, 0, 0}, list{'I', 'N', 'F', 'O', 'x'};
    const std::vector<uint8_t> audio(130, 0x11);
    std::vector<uint8_t> chunks;
    Chunk(chunks, "fmt ", FormatBody(f));
    Chunk(chunks, "fact", fact);
    Chunk(chunks, "LIST", list, true);
    Chunk(chunks, "data", audio);
    auto file = Riff(chunks);
    auto info = TdeRIFFAudioReader::Parse(file);
    EXPECT_EQ(info.format, f);
    EXPECT_EQ(info.factSamples, 8000u);
    EXPECT_EQ(info.dataLength, 130u);
    // dataOffset points at the first audio byte.
    EXPECT_EQ(file[info.dataOffset], 0x11);

    chunks.clear();
    // An odd chunk without its pad byte comes before fmt, yet the reader still finds the format
    // and the data.
    Chunk(chunks, "LIST", list, false);  // a writer that forgot the pad byte
    Chunk(chunks, "fmt ", FormatBody(f));
    Chunk(chunks, "data", audio);
    file = Riff(chunks);
    info = TdeRIFFAudioReader::Parse(file);
    EXPECT_EQ(info.format, f);
    EXPECT_EQ(info.dataLength, 130u);
}

TEST(WavReader, DataLengthsAreKeptInsideTheFile) {
    const TdeWaveFormat f = *CodecTable::Format(0);
    std::vector<uint8_t> chunks;
    Chunk(chunks, "fmt ", FormatBody(f));
    Chunk(chunks, "data", std::vector<uint8_t>(100, 1));
    auto file = Riff(chunks);
    // The data chunk claims 100 bytes, but only 60 remain, and the reader reports those 60.
    file.resize(file.size() - 40);  // cut off: the data length claims 40 bytes too many
    auto info = TdeRIFFAudioReader::Parse(file);
    EXPECT_EQ(info.dataLength, 60u);

    // A recording whose lengths were never filled in (the program ended on the way).
    auto unfinished = TdeRIFFAudioWriter::Header(f, 0, 0);
    unfinished.resize(unfinished.size() + 77, 0xD5);
    info = TdeRIFFAudioReader::Parse(unfinished);
    EXPECT_EQ(info.dataOffset, 46u);
    EXPECT_EQ(info.dataLength, 77u);
}

TEST(WavReader, BrokenAndForeignFilesAreRefusedWithAReason) {
    const TdeWaveFormat f = *CodecTable::Format(0);
    const std::string notWav = "The file is not a WAV file.";
    EXPECT_EQ(ErrorOf([] { TdeRIFFAudioReader::Parse(std::vector<uint8_t>{}); }), notWav);
    std::vector<uint8_t> chunks;
    Chunk(chunks, "fmt ", FormatBody(f));
    Chunk(chunks, "data", std::vector<uint8_t>(4, 1));
    auto file = Riff(chunks);
    // Changing one byte of the form type makes the file foreign.
    file[8] = 'A';  // "AAVE"
    EXPECT_EQ(ErrorOf([&] { TdeRIFFAudioReader::Parse(file); }), notWav);

    const std::string damaged = AudioTexts::kDamagedWaveFile;
    chunks.clear();
    Chunk(chunks, "data", std::vector<uint8_t>(4, 1));
    // find == 0 means the message begins with the damaged-file text; more detail may follow.
    EXPECT_EQ(ErrorOf([&] { TdeRIFFAudioReader::Parse(Riff(chunks)); }).find(damaged), 0u);
    chunks.clear();
    Chunk(chunks, "fmt ", FormatBody(f));
    EXPECT_EQ(ErrorOf([&] { TdeRIFFAudioReader::Parse(Riff(chunks)); }).find(damaged), 0u);
    // A format chunk that claims more than the file holds.
    file = Riff(chunks);
    // Offsets 16 and 17 hold the low bytes of the fmt chunk size, so it now claims at least 65535
    // bytes.
    file[16] = 0xFF;
    file[17] = 0xFF;
    EXPECT_EQ(ErrorOf([&] { TdeRIFFAudioReader::Parse(file); }).find(damaged), 0u);
    // A format with no channels would divide by zero further on.
    TdeWaveFormat none = f;
    // A format with zero channels is refused.
    none.SetChannels(0);
    chunks.clear();
    Chunk(chunks, "fmt ", FormatBody(none));
    Chunk(chunks, "data", std::vector<uint8_t>(4, 1));
    EXPECT_EQ(ErrorOf([&] { TdeRIFFAudioReader::Parse(Riff(chunks)); }).find(damaged), 0u);
    // More extra bytes than the buffer takes.
    std::vector<uint8_t> big(18 + 600, 0);
    // A hand-made 618-byte format body. The tag, channels, rate and block align are set non-zero
    // so that only the 600 extra bytes at 16 and 17 can cause the refusal.
    big[0] = 0x11;
    big[2] = 1;
    big[4] = 1;
    big[12] = 1;
    big[16] = uint8_t(600 & 0xFF);
    big[17] = uint8_t(600 >> 8);
    chunks.clear();
    Chunk(chunks, "fmt ", big);
    Chunk(chunks, "data", std::vector<uint8_t>(4, 1));
    EXPECT_EQ(ErrorOf([&] { TdeRIFFAudioReader::Parse(Riff(chunks)); }),
              "The wave format buffer is too small.");
    // A missing file is reported by its path.
    EXPECT_EQ(ErrorOf([] { TdeRIFFAudioReader::ReadFile("/nonexistent/x.wav"); }),
              "Can not read the file /nonexistent/x.wav");
}

TEST(WavReader, RandomDamageNeverReadsOutsideTheFile) {
    MemorySink sink;
    Record(sink, *CodecTable::Format(4), CaptureTone(440, 0.5));
    // A fixed seed makes every run replay the same 3000 damaged files.
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> file = sink.bytes;
        const int changes = 1 + int(rng() % 6);
        // Changes 1 to 6 bytes among the first 70: the 58-byte MP3 header and the start of the
        // audio.
        for (int i = 0; i < changes; ++i) file[rng() % 70] = uint8_t(rng());
        // About one round in three also cuts the file to a random shorter length.
        if (rng() % 3 == 0) file.resize(rng() % file.size());
        try {
            // Each damaged file must either be refused with an EAudioError or give bounds inside
            // the file and a usable format. Any other exception fails the test.
            const auto info = TdeRIFFAudioReader::Parse(file);
            ASSERT_LE(info.dataOffset + info.dataLength, file.size());
            ASSERT_GT(info.format.Channels(), 0);
            ASSERT_GT(info.format.BlockAlign(), 0);
        } catch (const EAudioError&) {
        }
    }
}

TEST_F(TempDir, TheReaderReadsARecordingFromDisk) {
    // The name ends in ".mp3", but the contents are a WAV file.
    const fs::path file = dir / "call.mp3";  // a WAV file whatever its name
    {
        TdeFileSink sink(file);
        ASSERT_EQ(Record(sink, *CodecTable::Format(4), CaptureTone(440, 1.0)), "");
    }
    const auto info = TdeRIFFAudioReader::ReadFile(file);
    EXPECT_EQ(info.format.FormatTag(), WaveTag::kMpegLayer3);
    EXPECT_EQ(info.format.FmtChunkSize(), 30u);
    EXPECT_EQ(info.dataOffset, 58u);
    EXPECT_EQ(info.dataOffset + info.dataLength, fs::file_size(file));
}
