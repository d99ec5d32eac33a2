#include "TAlarmBeep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "EAudioError.h"
#include "IWaveOutput.h"

TAlarmBeep::TAlarmBeep(std::unique_ptr<IWaveOutput> output, int count, QObject* parent)
    : QObject(parent), output_(std::move(output)), count_(count) {
    connect(&tick_, &QTimer::timeout, this, &TAlarmBeep::NextBeep);
    playOutLimit_.setSingleShot(true);
    connect(&playOutLimit_, &QTimer::timeout, this, &TAlarmBeep::Finish);
    if (output_) {
        output_->OnBufferDone = [this] {
            ++played_;
            if (target_ >= 0 && played_ >= target_)
                Finish();
            else
                TopUp();
        };
        output_->OnFailure = [this](const QString&) {
            if (target_ >= 0) Finish();
        };
    }
}

TAlarmBeep::~TAlarmBeep() {
    if (running_ && output_) output_->Close();
}

QByteArray TAlarmBeep::BeepAndPause(int halfCycleMs) {
    const int half = kSampleRate * halfCycleMs / 1000;
    QByteArray pcm(half * 2 * 2, '\0');  // the second half stays silent
    auto* samples = reinterpret_cast<int16_t*>(pcm.data());
    for (int i = 0; i < half; ++i)
        samples[i] = static_cast<int16_t>(
            12000 * std::sin(2 * std::numbers::pi * kFrequency * i / kSampleRate));
    return pcm;
}

void TAlarmBeep::Start() {
    if (running_) return;
    running_ = true;
    if (count_ <= 0) {
        Finish();
        return;
    }
    const QByteArray cycle = BeepAndPause(HalfCycleMs);
    beep_ = cycle.left(cycle.size() / 2);
    pause_ = cycle.mid(cycle.size() / 2);
    try {
        if (output_) {
            output_->Open(TdeWaveFormat::Pcm(1, kSampleRate, 16));
            // A device that takes a moment to start loses silence, not the first beep.
            output_->Write(LeadIn());
            written_ = lead_ = 1;
        }
    } catch (const EAudioError&) {
        // No sound: the alarm still lasts its seconds.
        if (output_) output_->Close();
    }
    TopUp();
    tick_.start(2 * HalfCycleMs);
    NextBeep();
}

QByteArray TAlarmBeep::LeadIn() {
    return QByteArray(kSampleRate * 2 * kLeadInMs / 1000, '\0');
}

int TAlarmBeep::BeepsStarted() const {
    // With sound, the beeps heard so far: a beep has begun once the buffer before it is played.
    if (lead_ == 0) return started_;
    return played_ < lead_ ? 0 : std::min(count_, (played_ - lead_) / 2 + 1);
}

bool TAlarmBeep::Audible() const {
    return output_ && output_->IsOpen();
}

void TAlarmBeep::TopUp() {
    if (terminated_) return;
    while (Audible() && written_ < lead_ + 2 * count_ && written_ - played_ < 2 * kAhead) {
        try {
            output_->Write(beep_);
            output_->Write(pause_);
            written_ += 2;
            if (written_ == target_) output_->EndOfStream();
        } catch (const EAudioError&) {
            output_->Close();
        }
    }
}

void TAlarmBeep::NextBeep() {
    if (!running_) return;
    if (started_ >= count_ || terminated_) {
        tick_.stop();
        if (target_ < 0) PlayOut(lead_ + 2 * count_);
        return;
    }
    ++started_;
}

void TAlarmBeep::Stop() {
    if (terminated_ || !running_) return;
    terminated_ = true;
    // The beep being heard is heard to its end (the first one, during the lead-in); the pause
    // after it is cut short and nothing queued behind it is played. During a pause the sound
    // ends at once.
    if (!Audible()) return;
    int last = lead_ + 1;
    if (played_ >= lead_) last = (played_ - lead_) % 2 == 0 ? played_ + 1 : played_;
    PlayOut(std::min(last, written_));
}

void TAlarmBeep::PlayOut(int buffers) {
    if (!Audible()) {
        Finish();
        return;
    }
    target_ = buffers;
    if (played_ >= target_) {
        Finish();
        return;
    }
    // A device that waits for more before it starts plays the last of the stream too.
    if (target_ == written_) output_->EndOfStream();
    playOutLimit_.start(3000 + (target_ - played_) * HalfCycleMs);
}

void TAlarmBeep::Finish() {
    if (!running_) return;
    tick_.stop();
    playOutLimit_.stop();
    target_ = -1;
    running_ = false;
    if (output_) output_->Close();
    QMetaObject::invokeMethod(this, &TAlarmBeep::finished, Qt::QueuedConnection);
}
