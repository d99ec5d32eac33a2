/*
 * Records from an IAudioInput: each delivered buffer goes through fileConv_ to the RIFF writer
 * when saving to a file, and through anaConv_ to On8BitPCMConveted. Start opens the file, the
 * writer, the converters and the input, and Stop releases them in reverse. Failures raised inside
 * input callbacks go to FailLater, which defers Stop and OnFailure to the event loop. generation_
 * makes a deferred failure from an earlier run do nothing.
 */
#include "TCAudioRecorder.h"

#include <QFile>
#include <QTimer>

#include "AudioTexts.h"
#include "CodecTable.h"
#include "EAudioError.h"
#include "IAudioInput.h"
#include "RecordingFile.h"
#include "RecordingTexts.h"
#include "TEventLog.h"
#include "TdeFileSink.h"
#include "TdeRIFFAudioWriter.h"

TCAudioRecorder::TCAudioRecorder(std::unique_ptr<IAudioInput> input, QObject* parent)
    : QObject(parent),
      AudioInFormat(CodecTable::CaptureFormat()),
      WavFormat(*CodecTable::Format(0)),
      input_(std::move(input)) {
    fileConv_.Subscribe([this](TdeAudioConvertor&, std::span<const uint8_t> data) {
        if (writer_) writer_->Write(data);
    });
    anaConv_.Subscribe([this](TdeAudioConvertor& sender, std::span<const uint8_t> data) {
        if (On8BitPCMConveted) On8BitPCMConveted(sender, data);
    });
    // The input's callbacks call back into this object; the destructor clears them again.
    input_->OnData = [this](const QByteArray& buffer) { InputData(buffer); };
    input_->OnFailure = [this](const QString& reason) { FailLater(reason); };
}

TCAudioRecorder::~TCAudioRecorder() {
    // Stop runs before the callbacks are cleared, so the input is closed and the file completed
    // first.
    Stop();
    input_->OnData = nullptr;
    input_->OnFailure = nullptr;
}

bool TCAudioRecorder::SetCodec(int item) {
    std::optional<TdeWaveFormat> format = CodecTable::Format(item);
    // An unknown item leaves WavFormat unchanged.
    if (!format) return false;
    WavFormat = *format;
    return true;
}

uint64_t TCAudioRecorder::DataLength() const {
    return writer_ ? writer_->DataLength() : 0;
}

void TCAudioRecorder::Start() {
    // Restarting closes the previous run's file first.
    Stop();
    ++generation_;
    failing_ = false;
    try {
        // An eighth of a second plus 4 bytes: at 176400 bytes per second this is 22054, which
        // OpenInput trims to 22052 for 4-byte frames.
        BufferSize = static_cast<int>(AudioInFormat.AvgBytesPerSec() / 8 + 4);
        if (SaveToFile) {
            file_ = std::make_unique<TdeFileSink>(QFile::encodeName(FileName).toStdString());
            writer_ = std::make_unique<TdeRIFFAudioWriter>(*file_, WavFormat);
            fileConv_.SetInputFormat(AudioInFormat);
            fileConv_.SetOutputFormat(WavFormat);
            fileConv_.Open();
        }
        anaConv_.SetInputFormat(AudioInFormat);
        anaConv_.SetOutputFormat(CodecTable::AnalysisFormat());
        anaConv_.Open();
        OpenInput();
        running_ = true;
    } catch (...) {
        // Releases whatever was opened before the failure, then rethrows to the caller.
        Stop();
        throw;
    }
}

void TCAudioRecorder::OpenInput() {
    // The inputs (the sound card through its mapping, the stand-ins) deliver the capture
    // format only.
    if (!(AudioInFormat == CodecTable::CaptureFormat()))
        throw EAudioError(AudioTexts::ResultCodeMessage(AudioTexts::kOpenInput, 32), 32);
    const int bits = AudioInFormat.BitsPerSample();
    const int frame = bits / 8 * AudioInFormat.Channels();
    // Trims BufferSize down to whole frames.
    if (frame > 0 && BufferSize % frame != 0) BufferSize -= BufferSize % frame;
    // Rejects an empty buffer, one that does not hold whole samples, and fewer than two buffers.
    if (BufferSize <= 0 || bits <= 0 || (BufferSize * 8) % bits != 0 || BufferCount < 2)
        throw EAudioError(AudioTexts::kInvalidBufferSize);
    input_->Open(BufferSize, BufferCount);
}

void TCAudioRecorder::InputData(const QByteArray& buffer) {
    // Data arriving after Stop or after a failure is dropped.
    if (!running_ || failing_) return;
    const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(buffer.constData()),
                                         static_cast<size_t>(buffer.size()));
    try {
        if (SaveToFile && fileConv_.Active()) fileConv_.Convert(block);
        if (anaConv_.Active()) anaConv_.Convert(block);
    } catch (const std::exception& e) {
        FailLater(QString::fromUtf8(e.what()));
    }
}

void TCAudioRecorder::FailLater(const QString& reason) {
    // Only the first failure of a run is handled.
    if (!running_ || failing_) return;
    failing_ = true;
    // The input is inside its callback now: it is closed (and the user told) from the event
    // loop, so that it never deletes what is delivering to it.
    const quint64 generation = generation_;
    QTimer::singleShot(0, this, [this, generation, reason] {
        // A failure from an earlier run, or one that Stop or a restart overtook, does nothing.
        if (generation_ != generation || !running_) return;
        Stop();
        if (OnFailure)
            OnFailure(reason);
        else
            LogGeneral(RecordingTexts::kCaptureStopped + reason);
    });
}

void TCAudioRecorder::Stop() {
    // The input closes first, so no data reaches the converters while they close. The converters
    // close before the writer and file are released.
    input_->Close();
    anaConv_.Close();
    fileConv_.Close();
    const QString error = RecordingFile::Close(writer_, file_);
    // Set even when closing reported an error.
    running_ = false;
    // Stop cannot refuse: a file that could not be completed is at least in the log.
    if (!error.isEmpty()) LogGeneral(RecordingTexts::kCaptureStopped + error);
}
