/*
 * Wraps an IWaveOutput. Open hooks the device's two callbacks, which count down the outstanding
 * buffers and pass reports on. Write holds back up to BufferCount blocks until Flush sends them in
 * order ahead of the next one. Close, a device failure and the destructor each reset or unhook
 * that shared state.
 */
#include "TdeAudioOut.h"

TdeAudioOut::TdeAudioOut(IWaveOutput& device) : device_(device) {}

TdeAudioOut::~TdeAudioOut() {
    device_.OnBufferDone = nullptr;
    device_.OnFailure = nullptr;
}

void TdeAudioOut::Open(const TdeWaveFormat& format) {
    Close();
    // The lambdas capture this, so the destructor clears them before the device could call into a
    // freed object.
    device_.OnBufferDone = [this] {
        if (outstanding_ > 0) --outstanding_;
        if (OnDone) OnDone();
    };
    device_.OnFailure = [this](const QString& reason) {
        active_ = false;
        held_.clear();
        outstanding_ = 0;
        if (OnFailure) OnFailure(reason);
    };
    device_.Open(format);
    active_ = true;
    started_ = false;
}

void TdeAudioOut::Close() {
    device_.Close();
    active_ = false;
    started_ = false;
    held_.clear();
    outstanding_ = 0;
    last_.clear();
}

void TdeAudioOut::Pause() {
    if (active_) device_.Pause();
}

void TdeAudioOut::Restart() {
    if (active_) device_.Restart();
}

void TdeAudioOut::Write(std::span<const uint8_t> pcm) {
    if (pcm.empty() || !active_) return;
    QByteArray block(reinterpret_cast<const char*>(pcm.data()), static_cast<qsizetype>(pcm.size()));
    // With BufferCount 1, the first block is held and goes out together with the second one;
    // Finish sends it alone when no second block comes.
    if (!started_ && static_cast<int>(held_.size()) < BufferCount) {
        held_.push_back(std::move(block));
        return;
    }
    Flush();
    Send(block);
}

void TdeAudioOut::Finish() {
    if (!active_) return;
    Flush();
    device_.EndOfStream();
}

void TdeAudioOut::Flush() {
    started_ = true;
    std::vector<QByteArray> held;
    held.swap(held_);
    for (const QByteArray& b : held) Send(b);
}

void TdeAudioOut::Send(const QByteArray& block) {
    ++outstanding_;
    last_ = block;
    device_.Write(block);
}
