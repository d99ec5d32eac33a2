#include "TSoftphoneSource.h"

#include <QTimer>
#include <algorithm>
#include <mutex>

#include "LineSourceTexts.h"
#include "RecordingTexts.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TLineChannelRecorder.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TPulseCapture.h"
#include "TPulseQtMainloop.h"
#include "TSoundServerWatch.h"
#include "TStreamMixer.h"
#include "TdmRecorder.h"

namespace {
constexpr int kRate = TPulseCapture::kRate;

QStringList Names(const QString& list) {
    QStringList out;
    for (const QString& n : list.split(',', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}
}  // namespace

struct TSoftphoneSource::Call {
    QString Key;  // the program's, as TSoftphoneCalls knows it
    QString Name;
    TStreamMixer Mixer{size_t(kMaxLagSeconds * kRate)};
    struct Side {
        int Input;
        std::unique_ptr<TPulseCapture> Capture;
    };
    std::map<QString, Side> Sides;  // "source:NAME" or "playback:INDEX"
    std::vector<int16_t> Held;      // the audio before the call was decided
    std::vector<int16_t> Mixed;
    int Channel = -1;
    bool Running = false;  // audio has come
    double OpenedAt = 0;   // when the program's stream opened
    // The samples written so far, and, once the program's streams have closed, how many the
    // call holds (a source may deliver its last part late: the microphone is recorded until the
    // call is over, and cut there).
    long long Written = 0;
    long long Limit = -1;
};

TSoftphoneSource::TSoftphoneSource(TChannelTable& channels, TLiveSettings& settings,
                                   TdmRecorder& path, QObject* parent)
    : QObject(parent),
      channels_(channels),
      settings_(settings),
      path_(path),
      loop_(std::make_unique<TPulseQtMainloop>()),
      tick_(new QTimer(this)) {
    watch_ = std::make_unique<TSoundServerWatch>(*loop_);
    calls_ = std::make_unique<TSoftphoneCalls>(Names(settings_.edtCallPrograms),
                                               Names(settings_.edtNeverRecorded));
    for (int i = 0; i < channels_.Count(); ++i) {
        recorders_.push_back(std::make_unique<TLineChannelRecorder>());
        path_.SetChannelRecorder(i, recorders_.back().get());
    }
    path_.OnOvertime = [this](int channel) { EndForOvertime(channel); };
    connect(watch_.get(), &TSoundServerWatch::streamsChanged, this,
            &TSoftphoneSource::StreamsChanged);
    connect(watch_.get(), &TSoundServerWatch::connectedChanged, this, [this](bool connected) {
        if (!connected) ServerLost();
    });
    // The start and end of a call are due 1 s and 2 s after a change: ticks while a program is
    // watched, none otherwise.
    tick_->setInterval(100);
    connect(tick_, &QTimer::timeout, this, &TSoftphoneSource::Tick);
    clock_.start();
}

TSoftphoneSource::~TSoftphoneSource() {
    active_.clear();
    onDemandCapture_.reset();
    watch_.reset();
    for (int i = 0; i < int(recorders_.size()); ++i) path_.SetChannelRecorder(i, nullptr);
    path_.OnOvertime = nullptr;
}

QString TSoftphoneSource::Name() const {
    return LineSourceTexts::kSoftphoneSource;
}

void TSoftphoneSource::Listen() {
    watch_->Start();
}

TDateTime TSoftphoneSource::WallTime(double seconds) const {
    return NowDateTime() - std::max(0.0, Now() - seconds) / 86400.0;
}

int TSoftphoneSource::FreeChannel() const {
    for (int i = 0; i < channels_.Count() && i < int(recorders_.size()); ++i)
        if (channels_[i].Operation && channels_.InSchedule(i) && channels_[i].Idle) return i;
    return -1;
}

void TSoftphoneSource::StreamsChanged() {
    Tick();
    const std::vector<TServerStream> streams = watch_->Streams();
    for (auto& [program, call] : active_) Sync(*call, streams);
}

void TSoftphoneSource::Tick() {
    std::vector<TSoftphoneCalls::Step> steps;
    const std::vector<TServerStream> streams = watch_->Streams();
    calls_->Update(streams, Now(), steps);
    for (const TSoftphoneCalls::Step& s : steps) {
        switch (s.Type) {
            case TSoftphoneCalls::Step::Kind::Watch: {
                auto call = std::make_unique<Call>();
                call->Key = s.Program;
                call->Name = s.Name;
                call->OpenedAt = s.Time;
                Call& c = *call;
                active_[s.Program] = std::move(call);
                Sync(c, streams);
                break;
            }
            case TSoftphoneCalls::Step::Kind::Drop:
                active_.erase(s.Program);
                break;
            case TSoftphoneCalls::Step::Kind::Begin:
                Begin(s);
                break;
            case TSoftphoneCalls::Step::Kind::End:
                End(s.Program, s.Time);
                break;
        }
    }
    if (calls_->Watching() && !tick_->isActive()) tick_->start();
    if (!calls_->Watching()) tick_->stop();
}

void TSoftphoneSource::Sync(Call& call, const std::vector<TServerStream>& streams) {
    // The sides the program has now: the microphones it captures and its playback streams.
    std::map<QString, std::pair<QString, unsigned>> wanted;
    bool open = false;
    const QString& key = call.Key;
    for (const TServerStream& s : streams) {
        if (TSoftphoneCalls::KeyOf(s) != key || s.Corked || s.Device.isEmpty()) continue;
        if (s.Type == TServerStream::Kind::Capture && calls_->Counts(s)) {
            wanted["source:" + s.Device] = {s.Device, TPulseCapture::kNoStream};
            open = true;
        } else if (s.Type == TServerStream::Kind::Playback)
            wanted["playback:" + QString::number(s.Index)] = {s.Device, s.Index};
    }
    // The microphones stay recorded until the call is over; the call ends where its streams
    // closed.
    if (call.Channel >= 0 && !open && call.Limit < 0)
        call.Limit = (long long)((Now() - call.OpenedAt) * kRate);
    if (open) call.Limit = -1;
    for (auto it = call.Sides.begin(); it != call.Sides.end();) {
        if (wanted.count(it->first) || (call.Channel >= 0 && it->first.startsWith("source:"))) {
            ++it;
            continue;
        }
        call.Mixer.RemoveInput(it->second.Input);
        it = call.Sides.erase(it);
    }
    for (const auto& [side, device] : wanted) {
        if (call.Sides.count(side)) continue;
        auto capture =
            std::make_unique<TPulseCapture>(watch_->Context(), device.first, device.second);
        if (!capture->Ok()) continue;
        const int input = call.Mixer.AddInput();
        Call* c = &call;
        capture->OnData = [this, c, input, key](const int16_t* samples, size_t count) {
            c->Mixer.Push(input, samples, count);
            if (!c->Running) {
                c->Running = true;
                if (OnCaptureRunning) OnCaptureRunning(key);
            }
            Pump(*c);
        };
        call.Sides[side] = {input, std::move(capture)};
    }
}

void TSoftphoneSource::Pump(Call& call) {
    call.Mixed.clear();
    call.Mixer.Pull(call.Mixed);
    if (call.Mixed.empty()) return;
    if (call.Channel < 0) {
        call.Held.insert(call.Held.end(), call.Mixed.begin(), call.Mixed.end());
        const size_t keep = size_t(kHeldSeconds * kRate);
        if (call.Held.size() > keep)
            call.Held.erase(call.Held.begin(), call.Held.end() - std::ptrdiff_t(keep));
        return;
    }
    if (!WriteCall(call, call.Mixed)) {
        const int channel = call.Channel;
        QTimer::singleShot(0, this, [this, channel] { WriteFailed(channel); });
    }
}

bool TSoftphoneSource::WriteCall(Call& call, const std::vector<int16_t>& samples) {
    long long n = (long long)samples.size();
    if (call.Limit >= 0) n = std::clamp(call.Limit - call.Written, 0LL, n);
    call.Written += n;
    return recorders_[size_t(call.Channel)]->Write(samples.data(), size_t(n));
}

void TSoftphoneSource::Begin(const TSoftphoneCalls::Step& step) {
    auto it = active_.find(step.Program);
    if (it == active_.end()) return;
    Call& call = *it->second;
    const int n = FreeChannel();
    if (n < 0) {
        LogGeneral(LineSourceTexts::kSoftphoneNoChannel + step.Name);
        calls_->Ignore(step.Program);
        active_.erase(it);
        return;
    }
    Tchannel& c = channels_[n];
    c.InOut = 2;
    c.CallerId = step.Name;
    c.CallerName.clear();
    c.Dtmf.clear();
    LogChannel(n, LineSourceTexts::kSoftphoneStart + step.Name);
    if (!path_.BeginRecording(n)) {
        calls_->Ignore(step.Program);
        active_.erase(it);
        return;
    }
    c.StartTime = WallTime(step.Time);
    call.Channel = n;
    // From the moment the program's stream opened.
    if (!WriteCall(call, call.Held)) QTimer::singleShot(0, this, [this, n] { WriteFailed(n); });
    call.Held.clear();
}

void TSoftphoneSource::End(const QString& program, double stopSeconds) {
    auto it = active_.find(program);
    if (it == active_.end()) return;
    std::unique_ptr<Call> call = std::move(it->second);
    active_.erase(it);
    if (call->Channel < 0) return;
    call->Mixed.clear();
    call->Mixer.Flush(call->Mixed);
    if (call->Limit < 0) call->Limit = (long long)((stopSeconds - call->OpenedAt) * kRate);
    WriteCall(*call, call->Mixed);
    const int n = call->Channel;
    call.reset();  // its record streams end here
    path_.EndRecording(n, LineSourceTexts::kSoftphoneStop, WallTime(stopSeconds));
}

void TSoftphoneSource::EndForOvertime(int channel) {
    if (channel == onDemand_) return EndOnDemand();
    for (auto& [program, call] : active_)
        if (call->Channel == channel) {
            const QString key = program;
            calls_->Ignore(key);
            End(key, Now());
            return;
        }
}

void TSoftphoneSource::WriteFailed(int channel) {
    const QString reason = recorders_[size_t(channel)]->Error();
    LogGeneral(RecordingTexts::kCaptureStopped + reason);
    EndForOvertime(channel);
    ShowMessage(reason);
}

void TSoftphoneSource::ServerLost() {
    EndCalls();
    active_.clear();
    calls_->Clear();
    tick_->stop();
}

void TSoftphoneSource::EndCalls() {
    if (onDemand_ >= 0) EndOnDemand();
    std::vector<QString> inCall;
    for (auto& [program, call] : active_)
        if (call->Channel >= 0) inCall.push_back(program);
    for (const QString& program : inCall) {
        calls_->Ignore(program);
        End(program, Now());
    }
}

void TSoftphoneSource::RecordClick() {
    if (onDemand_ >= 0) return EndOnDemand();
    const int n = FreeChannel();
    if (n >= 0 && watch_->Connected()) {
        Tchannel& c = channels_[n];
        c.InOut = 2;
        c.CallerId.clear();
        c.CallerName.clear();
        c.Dtmf.clear();
        LogChannel(n, LineSourceTexts::kOnDemandStart);
        if (path_.BeginRecording(n)) {
            onDemandCapture_ = std::make_unique<TPulseCapture>(watch_->Context(), QString());
            TLineChannelRecorder* rec = recorders_[size_t(n)].get();
            onDemandCapture_->OnData = [this, rec, n](const int16_t* s, size_t count) {
                if (!rec->Write(s, count))
                    QTimer::singleShot(0, this, [this, n] { WriteFailed(n); });
            };
            onDemand_ = n;
            if (OnCallStateChanged) OnCallStateChanged(true);
            return;
        }
    }
    if (OnCallStateChanged) OnCallStateChanged(false);
}

void TSoftphoneSource::EndOnDemand() {
    if (onDemand_ < 0) return;
    const int n = onDemand_;
    onDemand_ = -1;
    onDemandCapture_.reset();
    if (OnCallStateChanged) OnCallStateChanged(false);
    path_.EndRecording(n, LineSourceTexts::kOnDemandStop);
}
