/*
 * Write lays down the header with zero lengths before the first block, then appends each block at
 * HeaderLength plus the bytes already written. Checkpoint and Close rewrite only the two length
 * fields, through FillLengths. A sink failure goes through Fail, which stores the message, cuts
 * the file back and throws. After that, Write and Checkpoint raise the stored error again.
 */
#include "TdeRIFFAudioWriter.h"

#include <cstring>

#include "AudioTexts.h"
#include "EAudioError.h"

namespace {
void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
}  // namespace

TdeRIFFAudioWriter::TdeRIFFAudioWriter(IAudioFileSink& sink, const TdeWaveFormat& format)
    : sink_(sink), format_(format), nextCheckpoint_(CheckpointBytes()) {}

uint64_t TdeRIFFAudioWriter::CheckpointBytes() const {
    const uint64_t perSecond = format_.AvgBytesPerSec();
    // At 44100 bytes per second the interval is 220500 bytes; a format reporting 0 falls back to 5
    // × 8000 = 40000.
    return 5 * (perSecond > 0 ? perSecond : 8000);
}

TdeRIFFAudioWriter::~TdeRIFFAudioWriter() {
    try {
        Close();
    } catch (const EAudioError&) {
    }
}

std::vector<uint8_t> TdeRIFFAudioWriter::Header(const TdeWaveFormat& format, uint32_t riffLength,
                                                uint32_t dataLength) {
    const uint32_t n = format.FmtChunkSize();
    std::vector<uint8_t> h(28 + n);
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, riffLength);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, n);
    // For PCM, n is 16, so only the fields before the extra size are copied.
    std::memcpy(h.data() + 20, format.Bytes().data(), n);
    std::memcpy(h.data() + 20 + n, "data", 4);
    Put32(h.data() + 24 + n, dataLength);
    return h;
}

void TdeRIFFAudioWriter::Fail(const std::string& message) {
    error_ = message;
    // Cut off a partly written block (or header), so that the file ends where the lengths say.
    sink_.Truncate(headerWritten_ ? HeaderLength() + dataLength_ : 0);
    throw EAudioError(error_);
}

void TdeRIFFAudioWriter::Write(std::span<const uint8_t> block) {
    if (Failed()) throw EAudioError(error_);
    if (closed_) throw EAudioError(AudioTexts::kWhileNotActive);
    if (block.empty()) return;
    // The RIFF length (file length − 8) must fit into 32 bits.
    if (uint64_t(HeaderLength()) - 8 + dataLength_ + block.size() > 0xFFFFFFFFull)
        Fail(AudioTexts::kFileTooLarge);
    if (!headerWritten_) {
        if (!sink_.WriteAt(0, Header(format_, 0, 0)))
            Fail(std::string(AudioTexts::kWriteFile) + sink_.Error());
        headerWritten_ = true;
    }
    if (!sink_.WriteAt(HeaderLength() + dataLength_, block))
        Fail(std::string(AudioTexts::kWriteFile) + sink_.Error());
    dataLength_ += block.size();
    // dataLength_ grows only after the write succeeded, so the truncation in Fail keeps exactly
    // the blocks written whole.
    if (dataLength_ >= nextCheckpoint_) Checkpoint();
}

bool TdeRIFFAudioWriter::FillLengths() {
    uint8_t v[4];
    Put32(v, uint32_t(HeaderLength() - 8 + dataLength_));
    if (!sink_.WriteAt(4, v)) return false;
    Put32(v, uint32_t(dataLength_));
    return sink_.WriteAt(24 + format_.FmtChunkSize(), v);
}

void TdeRIFFAudioWriter::Checkpoint() {
    if (Failed()) throw EAudioError(error_);
    if (closed_ || !headerWritten_) return;
    if (!FillLengths() || !sink_.Flush()) Fail(std::string(AudioTexts::kWriteFile) + sink_.Error());
    // The next checkpoint counts from the data actually written, not from the threshold that was
    // crossed.
    nextCheckpoint_ = dataLength_ + CheckpointBytes();
    ++checkpoints_;
}

void TdeRIFFAudioWriter::Close() {
    if (closed_) return;
    // closed_ is set before the lengths are written, so a failing Close throws once and the
    // destructor's Close then does nothing.
    closed_ = true;
    if (headerWritten_ && !FillLengths())
        throw EAudioError(std::string(AudioTexts::kWriteFile) + sink_.Error());
}
