/*
 * Records one line's 16-bit mono samples into a WAV file of its own. Start opens a file sink, a
 * RIFF writer on it, and a converter from PCM at kRate to the chosen codec format. The converter's
 * output callback, set once in the constructor, passes each converted chunk to the writer. Write
 * queues samples in pending_, and Convert feeds the converter only whole kBlock blocks, keeping
 * the rest for later. Stop flushes that rest and closes the converter, writer and file. A
 * conversion exception sets failed_ and closes the file, and Write then returns false until the
 * next Start.
 */
#include "TLineChannelRecorder.h"

#include <QFile>
#include <span>

#include "CodecTable.h"
#include "RecordingFile.h"
#include "RecordingTexts.h"
#include "TEventLog.h"
#include "TdeFileSink.h"
#include "TdeRIFFAudioWriter.h"

// Output is forwarded only while writer_ exists, so the one subscription serves every Start/Stop
// cycle.
TLineChannelRecorder::TLineChannelRecorder() : wavFormat_(*CodecTable::Format(0)) {
    conv_.Subscribe([this](TdeAudioConvertor&, std::span<const uint8_t> data) {
        if (writer_) writer_->Write(data);
    });
}

TLineChannelRecorder::~TLineChannelRecorder() {
    Stop();
}

// An unknown item keeps the previous format and returns false. A new format is used from the next
// Start.
bool TLineChannelRecorder::SetCodec(int item) {
    const std::optional<TdeWaveFormat> format = CodecTable::Format(item);
    if (!format) return false;
    wavFormat_ = *format;
    return true;
}

uint64_t TLineChannelRecorder::DataLength() const {
    return writer_ ? writer_->DataLength() : 0;
}

// With saveToFile_ off nothing is opened and the converter stays inactive, so Write accepts
// samples and drops them while Running() is true.
void TLineChannelRecorder::Start() {
    Stop();
    failed_ = false;
    error_.clear();
    pending_.clear();
    try {
        if (saveToFile_) {
            file_ = std::make_unique<TdeFileSink>(QFile::encodeName(fileName_).toStdString());
            writer_ = std::make_unique<TdeRIFFAudioWriter>(*file_, wavFormat_);
            conv_.SetInputFormat(TdeWaveFormat::Pcm(1, kRate, 16));
            conv_.SetOutputFormat(wavFormat_);
            conv_.Open();
        }
        running_ = true;
    } catch (...) {
        // Closes whatever was opened before the throw, so running_ stays false.
        Stop();
        throw;
    }
}

bool TLineChannelRecorder::Write(const int16_t* samples, size_t count) {
    if (!running_ || failed_) return !failed_;
    if (!conv_.Active() || count == 0) return true;
    pending_.insert(pending_.end(), samples, samples + count);
    return Convert(false);
}

bool TLineChannelRecorder::Convert(bool all) {
    size_t done = 0;
    try {
        // Example: with 3000 samples pending, two blocks of 1378 are converted and 244 stay. With
        // `all` set, a third pass converts those 244.
        while (pending_.size() - done >= kBlock || (all && done < pending_.size())) {
            const size_t n = std::min(kBlock, pending_.size() - done);
            conv_.Convert(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(pending_.data() + done), n * sizeof(int16_t)));
            done += n;
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(done));
    } catch (const std::exception& e) {
        pending_.clear();
        failed_ = true;
        error_ = QString::fromUtf8(e.what());
        // What was written stays a valid file; the line source ends the call.
        conv_.Close();
        if (writer_) {
            try {
                writer_->Close();
            } catch (const std::exception&) {
            }
        }
        return false;
    }
    return true;
}

void TLineChannelRecorder::Stop() {
    // The remainder is flushed only when no failure has occurred. RecordingFile::Close returns
    // error text, which is logged.
    if (running_ && !failed_ && conv_.Active()) Convert(true);  // the last part of a block too
    pending_.clear();
    conv_.Close();
    const QString error = RecordingFile::Close(writer_, file_);
    running_ = false;
    if (!error.isEmpty()) LogGeneral(RecordingTexts::kCaptureStopped + error);
}
