/*
 * Turns the line input into recordings: each input block is split into per-line streams, kept in a
 * pending buffer and, resampled, fed to that line's detector, whose events start and end calls. A
 * line call is written from its first sound to the last sound plus a quiet tail; an on-demand call
 * from the Record button writes everything from the click, and one runs at a time. The recording
 * path opens and closes recordings through each line's recorder. A lost input ends all calls,
 * resets the lines and starts a retry timer.
 */
#include "TLineAdapterSource.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "ILineInput.h"
#include "LineSourceTexts.h"
#include "RecordingTexts.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TLineChannelRecorder.h"
#include "TLineDetector.h"
#include "TLineResampler.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TdmRecorder.h"

namespace {
constexpr int kRate = ILineInput::kRate;

void LogLine(int channel, const QString& text) {
    LogChannel(channel, text);
}
}  // namespace

// received always equals pendingStart + pending.size(): every append, erase and reset below moves
// both together.
struct TLineAdapterSource::Line {
    enum class Call { None, Line, OnDemand };
    TLineResampler resampler{kRate, TLineDetector::kRate};
    std::unique_ptr<TLineDetector> detector;
    TLineChannelRecorder recorder;
    // Line audio not yet written: the last seconds while idle, during a call what follows the
    // last sound (written once sound comes again, dropped past the quiet tail).
    std::vector<int16_t> pending;
    qint64 pendingStart = 0;  // the line sample of pending[0]
    qint64 received = 0;      // line samples since the input opened
    Call call = Call::None;
    bool announced = false;  // the call in progress had a caller ID
    quint64 generation = 0;  // counts calls, so that a late failure never ends a later one
    std::vector<int16_t> mono, narrow;
    std::vector<TLineEvent> events;
};

TLineAdapterSource::TLineAdapterSource(TChannelTable& channels, TLiveSettings& settings,
                                       TdmRecorder& path, std::unique_ptr<ILineInput> input,
                                       QObject* parent)
    : QObject(parent),
      channels_(channels),
      settings_(settings),
      path_(path),
      input_(std::move(input)),
      retry_(new QTimer(this)) {
    // Lines exist before ResetLines gives them detectors; being heap-allocated, they keep the
    // recorder addresses handed to the path stable as the vector grows.
    for (int i = 0; i < kLines; ++i) {
        lines_.push_back(std::make_unique<Line>());
        path_.SetChannelRecorder(i, &lines_.back()->recorder);
    }
    ResetLines();
    path_.OnOvertime = [this](int channel) { EndForOvertime(channel); };
    input_->OnData = [this](const int16_t* frames, int count, int channels) {
        InputData(frames, count, channels);
    };
    input_->OnFailure = [this](const QString& reason) { InputLost(reason); };
    retry_->setInterval(kRetryMs);
    connect(retry_, &QTimer::timeout, this, &TLineAdapterSource::RetryInput);
}

// Callbacks are cleared before Close so nothing reaches this object during tear-down; the path
// then drops its recorder pointers and overtime hook, which point into it.
TLineAdapterSource::~TLineAdapterSource() {
    input_->OnData = nullptr;
    input_->OnFailure = nullptr;
    input_->Close();
    for (int i = 0; i < kLines; ++i) path_.SetChannelRecorder(i, nullptr);
    path_.OnOvertime = nullptr;
}

QString TLineAdapterSource::Name() const {
    return LineSourceTexts::kAdapterSource;
}

TLineChannelRecorder& TLineAdapterSource::Recorder(int line) {
    return lines_[static_cast<size_t>(line)]->recorder;
}

void TLineAdapterSource::Listen() {
    OpenInput();
}

void TLineAdapterSource::RetryInput() {
    LogGeneral(LineSourceTexts::kLineInputRetry);
    OpenInput();
}

// Settings are read here, so a changed threshold or hang-up time applies at the next open or loss.
// Detector and counters are replaced together because detector times, times kRate, are used as
// indices on the same count as pendingStart. Call state and generation are kept.
void TLineAdapterSource::ResetLines() {
    TLineDetectorSettings s;
    s.ThresholdDbfs = settings_.spnVoiceThreshold;
    s.HangUpSeconds = settings_.spnHangUpTime;
    for (auto& line : lines_) {
        line->detector = std::make_unique<TLineDetector>(s);
        line->resampler = TLineResampler(kRate, TLineDetector::kRate);
        line->pending.clear();
        line->pendingStart = 0;
        line->received = 0;
    }
}

void TLineAdapterSource::OpenInput() {
    try {
        input_->Open();
    } catch (const std::exception& e) {
        LogGeneral(LineSourceTexts::kLineInputFailed + QString::fromUtf8(e.what()));
        retry_->start();
        return;
    }
    retry_->stop();
    ResetLines();
    LogGeneral(
        QString(LineSourceTexts::kLineInput).arg(input_->DeviceName()).arg(input_->Channels()));
    if (input_->Channels() < 2) LogGeneral(LineSourceTexts::kMonoLineInput);
}

void TLineAdapterSource::InputData(const int16_t* frames, int count, int channels) {
    const int heard = std::min(channels, kLines);
    for (int l = 0; l < heard; ++l) {
        Line& line = *lines_[static_cast<size_t>(l)];
        line.mono.resize(static_cast<size_t>(count));
        for (int f = 0; f < count; ++f)
            line.mono[static_cast<size_t>(f)] = frames[static_cast<size_t>(f * channels + l)];
        line.pending.insert(line.pending.end(), line.mono.begin(), line.mono.end());
        line.received += count;
        line.narrow.clear();
        line.resampler.Process(line.mono.data(), line.mono.size(), line.narrow);
        line.events.clear();
        line.detector->Process(line.narrow.data(), line.narrow.size(), line.events);
        // A copy: handling an event may end the call and so reuse the list.
        const std::vector<TLineEvent> events = line.events;
        for (const TLineEvent& e : events) Handle(l, e);
        switch (line.call) {
            case Line::Call::None: {
                // Idle lines keep only the last kPreRollSeconds of audio.
                const qint64 keep = static_cast<qint64>(kPreRollSeconds * kRate);
                const qint64 extra = static_cast<qint64>(line.pending.size()) - keep;
                if (extra > 0) {
                    line.pending.erase(line.pending.begin(), line.pending.begin() + extra);
                    line.pendingStart += extra;
                }
                break;
            }
            case Line::Call::Line:
                WriteUpTo(l, static_cast<qint64>(std::floor(
                                 (line.detector->LastSound() + kQuietTailSeconds) * kRate)));
                break;
            case Line::Call::OnDemand:
                WriteUpTo(l, line.received);
                break;
        }
    }
}

void TLineAdapterSource::WriteUpTo(int l, qint64 sample) {
    Line& line = *lines_[static_cast<size_t>(l)];
    // With pendingStart 1000, 500 samples pending and a target of 1200, 200 are written and
    // pendingStart becomes 1200; a target at or before pendingStart writes nothing.
    const qint64 n =
        std::clamp<qint64>(sample - line.pendingStart, 0, static_cast<qint64>(line.pending.size()));
    if (n == 0) return;
    const bool ok = line.recorder.Write(line.pending.data(), static_cast<size_t>(n));
    line.pending.erase(line.pending.begin(), line.pending.begin() + n);
    line.pendingStart += n;
    if (!ok) {
        // The failure is handled later from the event loop, not in the middle of InputData or an
        // ending call; the captured generation lets RecorderFailed drop the report once that call
        // has been replaced.
        const quint64 generation = line.generation;
        QTimer::singleShot(0, this, [this, l, generation] { RecorderFailed(l, generation); });
    }
}

TDateTime TLineAdapterSource::TimeOf(int l, double seconds) const {
    // The event's distance from the detector's current time is taken off the wall clock in days, a
    // future time counting as now: Now 100 s, event at 94 s gives 6 / 86400 of a day earlier.
    const double ago = lines_[static_cast<size_t>(l)]->detector->Now() - seconds;
    return NowDateTime() - std::max(0.0, ago) / 86400.0;
}

void TLineAdapterSource::Handle(int l, const TLineEvent& e) {
    Line& line = *lines_[static_cast<size_t>(l)];
    switch (e.Type) {
        case TLineEvent::Kind::CallerId:
            LogLine(l, LineSourceTexts::kCallerId + QString::fromStdString(e.Number) +
                           (e.Name.empty() ? QString() : " " + QString::fromStdString(e.Name)));
            break;
        case TLineEvent::Kind::BadCallerId:
            LogLine(l, LineSourceTexts::kBadCallerId + QString::fromStdString(e.Detail));
            break;
        case TLineEvent::Kind::CallStarted:
            StartLineCall(l, e);
            break;
        case TLineEvent::Kind::Digits:
            // Digits are kept only for a line call without caller ID, so caller ID takes
            // precedence.
            if (line.call == Line::Call::Line && !line.announced) {
                Tchannel& c = channels_[l];
                c.InOut = 1;
                c.Dtmf = QString::fromStdString(e.Digits);
            }
            break;
        case TLineEvent::Kind::CallEnded:
            // A detector's end never ends an on-demand recording.
            if (line.call == Line::Call::Line) EndLineCall(l, e.Time);
            break;
    }
}

void TLineAdapterSource::StartLineCall(int l, const TLineEvent& e) {
    // No channel, out of operation, out of schedule or busy: the call is silently not recorded.
    if (l >= channels_.Count()) return;
    Tchannel& c = channels_[l];
    if (!c.Operation || !channels_.InSchedule(l) || !c.Idle) return;
    Line& line = *lines_[static_cast<size_t>(l)];
    c.InOut = 0;
    c.CallerId = e.HasCallerId ? QString::fromStdString(e.Number) : QString();
    c.CallerName = e.HasCallerId ? QString::fromStdString(e.Name) : QString();
    c.Dtmf.clear();
    line.announced = e.HasCallerId;
    LogLine(l, LineSourceTexts::kLineStart);
    if (!path_.BeginRecording(l)) return;
    ++line.generation;
    line.call = Line::Call::Line;
    c.StartTime = TimeOf(l, e.Time);
    // The recording begins with the first sound.
    const qint64 first = static_cast<qint64>(std::floor(e.Time * kRate));
    const qint64 drop =
        std::clamp<qint64>(first - line.pendingStart, 0, static_cast<qint64>(line.pending.size()));
    line.pending.erase(line.pending.begin(), line.pending.begin() + drop);
    line.pendingStart += drop;
}

void TLineAdapterSource::EndLineCall(int l, double stopSeconds) {
    Line& line = *lines_[static_cast<size_t>(l)];
    if (line.call != Line::Call::Line) return;
    WriteUpTo(l, static_cast<qint64>(std::floor((stopSeconds + kQuietTailSeconds) * kRate)));
    line.call = Line::Call::None;
    path_.EndRecording(l, LineSourceTexts::kLineStop, TimeOf(l, stopSeconds));
}

void TLineAdapterSource::SetOnDemand(int l) {
    const bool was = CallActive();
    onDemand_ = l;
    if (was != CallActive() && OnCallStateChanged) OnCallStateChanged(CallActive());
}

void TLineAdapterSource::EndOnDemand() {
    if (onDemand_ < 0) return;
    const int l = onDemand_;
    Line& line = *lines_[static_cast<size_t>(l)];
    WriteUpTo(l, line.received);
    line.call = Line::Call::None;
    SetOnDemand(-1);
    path_.EndRecording(l, LineSourceTexts::kOnDemandStop);
}

void TLineAdapterSource::RecordClick() {
    if (onDemand_ >= 0) {
        EndOnDemand();
        return;
    }
    // With the input closed the channel count is unknown, so every line is a candidate.
    const int heard = input_->IsOpen() ? std::min(kLines, input_->Channels()) : kLines;
    for (int l = 0; l < heard && l < channels_.Count(); ++l) {
        Tchannel& c = channels_[l];
        if (!c.Operation || !channels_.InSchedule(l) || !c.Idle) continue;
        Line& line = *lines_[static_cast<size_t>(l)];
        c.InOut = 2;
        c.CallerId.clear();
        c.CallerName.clear();
        c.Dtmf.clear();
        LogLine(l, LineSourceTexts::kOnDemandStart);
        // A refusal stops the search and the button springs back up.
        if (!path_.BeginRecording(l)) break;
        ++line.generation;
        line.call = Line::Call::OnDemand;
        // On-demand recordings have no pre-roll; pendingStart moves to received to keep the index
        // invariant.
        line.pendingStart += static_cast<qint64>(line.pending.size());
        line.pending.clear();
        SetOnDemand(l);
        return;
    }
    // No channel to record on: the button springs back up.
    if (OnCallStateChanged) OnCallStateChanged(false);
}

void TLineAdapterSource::EndForOvertime(int channel) {
    if (channel < 0 || channel >= kLines) return;
    Line& line = *lines_[static_cast<size_t>(channel)];
    if (line.call == Line::Call::OnDemand) {
        EndOnDemand();
    } else if (line.call == Line::Call::Line) {
        // A line that never goes quiet: the call ends now, and the next one needs quiet first.
        EndLineCall(channel, line.detector->Now());
        line.detector->EndCall();
    }
}

void TLineAdapterSource::RecorderFailed(int l, quint64 generation) {
    Line& line = *lines_[static_cast<size_t>(l)];
    // Reports from an earlier call, or after the call ended, are ignored.
    if (line.generation != generation || line.call == Line::Call::None) return;
    const QString reason = line.recorder.Error();
    LogGeneral(RecordingTexts::kCaptureStopped + reason);
    if (line.call == Line::Call::OnDemand) {
        EndOnDemand();
    } else {
        EndLineCall(l, line.detector->LastSound());
        line.detector->EndCall();
    }
    ShowMessage(reason);
}

void TLineAdapterSource::InputLost(const QString& reason) {
    LogGeneral(LineSourceTexts::kLineInputLost + reason);
    // Calls end before ResetLines, which would discard the pending audio they still write.
    EndCalls();
    ResetLines();
    retry_->start();
}

void TLineAdapterSource::EndCalls() {
    for (int l = 0; l < kLines; ++l) {
        Line& line = *lines_[static_cast<size_t>(l)];
        if (line.call == Line::Call::OnDemand) {
            EndOnDemand();
        } else if (line.call == Line::Call::Line) {
            // Everything heard so far is kept: the call is cut off, not over.
            WriteUpTo(l, line.received);
            line.call = Line::Call::None;
            path_.EndRecording(l, LineSourceTexts::kLineStop);
            line.detector->EndCall();
        }
    }
}
