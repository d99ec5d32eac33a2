/*
 * Captures the default audio input through Qt Multimedia and hands interleaved 16-bit frames of at
 * most two channels, at kRate, to OnData. Open asks for Int16 at kRate and falls back to the
 * device's preferred format. If that format's rate differs, each kept channel gets its own
 * TLineResampler. ReadAvailable converts whole frames from the device format and keeps a trailing
 * partial frame's bytes for the next read. A source that stops with an error closes itself and
 * reports through OnFailure.
 */
#include "TQtLineInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "AudioTexts.h"
#include "TLineResampler.h"

namespace {

// Maps each format onto signed 16 bits. UInt8 is offset by 128 and scaled by 256, e.g. 255 gives
// 32512. Int32 keeps its top 16 bits, and Float is clamped to ±1 and scaled by 32767. Any other
// format reads as 0. memcpy lets values be read from unaligned bytes.
int16_t SampleAt(const char* p, QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8:
            return static_cast<int16_t>((static_cast<unsigned char>(*p) - 128) * 256);
        case QAudioFormat::Int16: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case QAudioFormat::Int32: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<int16_t>(v >> 16);
        }
        case QAudioFormat::Float: {
            float v;
            std::memcpy(&v, p, 4);
            return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
        default:
            return 0;
    }
}

}  // namespace

TQtLineInput::TQtLineInput(QObject* parent) : QObject(parent) {}

TQtLineInput::~TQtLineInput() {
    if (source_) {
        disconnect(source_, nullptr, this, nullptr);
        if (io_) disconnect(io_, nullptr, this, nullptr);
        source_->stop();
        delete source_;
    }
}

void TQtLineInput::Open() {
    Close();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw std::runtime_error(AudioTexts::ResultCodeMessage(AudioTexts::kOpenInput, 2));
    deviceName_ = device.description();
    QAudioFormat wanted;
    wanted.setSampleRate(kRate);
    // Clamps the channel count to 1..2, e.g. a six-channel device gets 2 and one reporting 0 gets
    // 1.
    wanted.setChannelCount(std::min(2, std::max(1, device.maximumChannelCount())));
    wanted.setSampleFormat(QAudioFormat::Int16);
    format_ = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
    if (!format_.isValid())
        throw std::runtime_error(AudioTexts::ResultCodeMessage(AudioTexts::kOpenInput, 32));
    // When the preferred format has more channels, only the first two are read, while frameBytes
    // still steps over all of them.
    channels_ = std::min(2, format_.channelCount());
    resamplers_.clear();
    if (format_.sampleRate() != kRate)
        for (int ch = 0; ch < channels_; ++ch)
            resamplers_.push_back(std::make_unique<TLineResampler>(format_.sampleRate(), kRate));
    partial_.clear();
    source_ = new QAudioSource(device, format_, this);
    // bytesForDuration takes microseconds, so 250000 is a quarter second.
    source_->setBufferSize(format_.bytesForDuration(250000));  // a quarter of a second
    io_ = source_->start();
    if (!io_ || source_->error() != QAudio::NoError) {
        delete source_;
        source_ = nullptr;
        io_ = nullptr;
        throw std::runtime_error(AudioTexts::ResultCodeMessage(AudioTexts::kOpenInput, 4));
    }
    connect(io_, &QIODevice::readyRead, this, &TQtLineInput::ReadAvailable);
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State s) {
        // Only a stop with an error counts as a failure. Close disconnects this handler before
        // stopping, so its own stop never reaches here.
        if (s == QAudio::StoppedState && source_ && source_->error() != QAudio::NoError) {
            const QString reason =
                QString::fromStdString(AudioTexts::ResultCodeMessage(AudioTexts::kOpenInput, 7));
            // Closing before OnFailure lets the handler call Open again straight away.
            Close();
            if (OnFailure) OnFailure(reason);
        }
    });
}

void TQtLineInput::Close() {
    if (!source_) return;
    if (io_) disconnect(io_, nullptr, this, nullptr);
    disconnect(source_, nullptr, this, nullptr);
    source_->stop();
    // deleteLater, because Close can run inside source_'s own stateChanged signal.
    source_->deleteLater();
    source_ = nullptr;
    io_ = nullptr;
    partial_.clear();
}

void TQtLineInput::ReadAvailable() {
    if (!io_) return;
    // Example: stereo Int16 gives 4-byte frames, so 10 bytes yield 2 frames and 2 bytes wait in
    // partial_.
    QByteArray data = partial_ + io_->readAll();
    const int bytes = std::max(1, format_.bytesPerSample());
    const int frameBytes = bytes * std::max(1, format_.channelCount());
    const qsizetype frames = data.size() / frameBytes;
    partial_ = data.mid(frames * frameBytes);
    if (frames == 0) return;
    if (resamplers_.empty()) {
        frames_.resize(static_cast<size_t>(frames * channels_));
        for (qsizetype f = 0; f < frames; ++f)
            for (int ch = 0; ch < channels_; ++ch)
                frames_[static_cast<size_t>(f * channels_ + ch)] = SampleAt(
                    data.constData() + f * frameBytes + ch * bytes, format_.sampleFormat());
    } else {
        // Each channel on its own through its resampler, then interleaved again.
        std::vector<std::vector<int16_t>> out(static_cast<size_t>(channels_));
        std::vector<int16_t> in(static_cast<size_t>(frames));
        for (int ch = 0; ch < channels_; ++ch) {
            for (qsizetype f = 0; f < frames; ++f)
                in[static_cast<size_t>(f)] = SampleAt(
                    data.constData() + f * frameBytes + ch * bytes, format_.sampleFormat());
            resamplers_[static_cast<size_t>(ch)]->Process(in.data(), in.size(),
                                                          out[static_cast<size_t>(ch)]);
        }
        // The resamplers may return different counts, so only as many frames as the shortest
        // channel are interleaved.
        size_t n = out[0].size();
        for (const auto& o : out) n = std::min(n, o.size());
        frames_.resize(n * static_cast<size_t>(channels_));
        for (size_t f = 0; f < n; ++f)
            for (int ch = 0; ch < channels_; ++ch)
                frames_[f * static_cast<size_t>(channels_) + static_cast<size_t>(ch)] =
                    out[static_cast<size_t>(ch)][f];
    }
    const int count = static_cast<int>(frames_.size() / static_cast<size_t>(channels_));
    // count can be 0 when the resamplers have produced no output yet; OnData is not called then.
    if (count > 0 && OnData) OnData(frames_.data(), count, channels_);
}
