/*
 * The simulated line source and the recording path shared by all line sources. RecordClick toggles
 * the simulator's call: StartCall fills random caller data on channel 0 or 1 and calls
 * BeginRecording. BeginRecording and EndRecording start and stop a channel's recorder, keep
 * recording_ current and run the one-second call clock while any channel records. CallClockTick
 * checks each recording channel for overtime and ends the simulator's call at the 81st tick.
 * Ending a call prefers OnEndCall, so the main window's button follows, and otherwise falls back
 * to RecordClick.
 */
#include "TdmRecorder.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "IAlarmCalls.h"
#include "IAudioRecorder.h"
#include "IMixer.h"
#include "LineSourceTexts.h"
#include "RecordingTexts.h"
#include "TCallCompletion.h"
#include "TChannelTable.h"
#include "TClock.h"
#include "TEventLog.h"
#include "TLiveSettings.h"
#include "TMessages.h"
#include "TSampleCallers.h"

TdmRecorder::TdmRecorder(TChannelTable& channels, TLiveSettings& settings, IAudioRecorder& micRec,
                         IMixer* mixer, TCallCompletion& completion, IAlarmCalls* alarms,
                         QObject* parent)
    : QObject(parent),
      Random(TSimRandom::FromClock()),
      channels_(channels),
      settings_(settings),
      micRec_(micRec),
      mixer_(mixer),
      completion_(completion),
      alarms_(alarms),
      timer1_(new QTimer(this)) {
    timer1_->setInterval(1000);
    // The one-second clock that counts Ticks and checks overtime; BeginRecording starts it and
    // EndRecording stops it when no channel records any more.
    connect(timer1_, &QTimer::timeout, this, &TdmRecorder::CallClockTick);
    // A capture that stops by itself (disk full, device gone) ends the call as Record does.
    micRec_.OnFailure = [this](const QString& reason) {
        LogGeneral(RecordingTexts::kCaptureStopped + reason);
        ShowMessage(reason);
        if (callActive_) {
            if (OnEndCall)
                OnEndCall();
            else
                RecordClick();
        }
    };
}

QString TdmRecorder::Name() const {
    return LineSourceTexts::kSimulatorSource;
}

void TdmRecorder::EndCalls() {
    if (!callActive_) return;
    if (OnEndCall)
        OnEndCall();
    else
        RecordClick();
}

// Negative n is ignored. For n = 3 on an empty list, the list grows to 4 slots, with slots 0 to 2
// null, which means they use the microphone.
void TdmRecorder::SetChannelRecorder(int n, IAudioRecorder* recorder) {
    if (n < 0) return;
    if (static_cast<size_t>(n) >= channelRecorders_.size())
        channelRecorders_.resize(static_cast<size_t>(n) + 1, nullptr);
    channelRecorders_[static_cast<size_t>(n)] = recorder;
}

// An out-of-range or null slot falls back to the microphone's recorder.
IAudioRecorder& TdmRecorder::RecorderOf(int n) {
    if (n >= 0 && static_cast<size_t>(n) < channelRecorders_.size() &&
        channelRecorders_[static_cast<size_t>(n)])
        return *channelRecorders_[static_cast<size_t>(n)];
    return micRec_;
}

bool TdmRecorder::AnyRecording() const {
    return !recording_.empty();
}

void TdmRecorder::SetCallActive(bool on) {
    callActive_ = on;
    // Notifies even when the value is unchanged, which is how a refused click springs the button
    // back up.
    if (OnCallStateChanged) OnCallStateChanged(on);
}

void TdmRecorder::RecordClick() {
    // A second click while a call is active ends it.
    if (callActive_) {
        SetCallActive(false);
        StopCall();
        return;
    }
    bool any = false;
    for (int i = 0; i < channels_.Count() && !any; ++i)
        any = channels_[i].Operation && channels_.InSchedule(i);
    if (!any) {
        SetCallActive(false);  // the button springs back up
        return;
    }
    SetCallActive(true);
    StartCall();
}

void TdmRecorder::StartCall() {
    int channel = 0;
    // Only channels 0 and 1 can be drawn; one of them is in operation (RecordClick checked).
    for (int tries = 0;; ++tries) {
        // A draw of 0.5 or more picks channel 1. The loop gives up after 10002 draws.
        channel = Random.Next() >= 0.5 ? 1 : 0;
        if (channel < channels_.Count() && channels_[channel].Operation) break;
        if (tries > 10000) return;  // no drawable channel in operation
    }
    CurrentChannel = channel;
    Tchannel& c = channels_[channel];
    // Half the calls are outgoing, with a dialled number. The other half are incoming, with a
    // caller number and name taken from the same index k so that they belong together.
    if (Random.Next() >= 0.5) {
        c.InOut = 1;
        c.Dtmf = TSampleCallers::DialledNumbers[static_cast<size_t>(Random.Index())];
    } else {
        c.InOut = 0;
        int k = Random.Index();
        c.CallerId = TSampleCallers::CallerNumbers[static_cast<size_t>(k)];
        c.CallerName = TSampleCallers::CallerNames[static_cast<size_t>(k)];
    }
    LogChannel(channel, RecordingTexts::kDemoStart);
    BeginRecording(channel);
}

bool TdmRecorder::BeginRecording(int n) {
    Tchannel& c = channels_[n];
    IAudioRecorder& rec = RecorderOf(n);
    // Compared by address: a channel without its own recorder gets micRec_ back from RecorderOf.
    const bool microphone = &rec == &micRec_;
    if (mixer_ && microphone) mixer_->SelectMicrophone();
    int item = settings_.cbxCompression;
    // Settings items 0 to 4 are tried, and one the recorder rejects falls back to codec 0. Other
    // values leave the recorder's codec as it was.
    if (item >= 0 && item <= 4 && !rec.SetCodec(item)) rec.SetCodec(0);
    const QString temporary = completion_.TemporaryPath(n);
    // Any earlier file at this channel's temporary path is removed before the recorder writes
    // there.
    if (QFile::exists(temporary)) QFile::remove(temporary);
    rec.SetFileName(temporary);
    rec.SetSaveToFile(true);
    Ticks = 0;
    // Ticks restarts for every recording that begins, on any channel, so the 81-second end counts
    // from the latest start.
    timer1_->start();
    try {
        rec.Start();
    } catch (const std::exception& e) {
        // Nothing was recorded: take the call back so that the button, the tile and the next
        // call are not left half-running.
        if (!AnyRecording()) timer1_->stop();
        if (mixer_ && microphone) mixer_->RestoreRecordingInput();
        c.CallerId.clear();
        c.CallerName.clear();
        c.Dtmf.clear();
        c.Idle = true;
        // Only the microphone path resets the simulator's call state; another line source's
        // failure leaves callActive_ alone.
        if (microphone) SetCallActive(false);
        ShowMessage(QString::fromUtf8(e.what()));
        return false;
    }
    // StartTime is set only after the capture runs, because CheckOvertime measures from it.
    c.StartTime = NowDateTime();
    c.Idle = false;
    if (std::find(recording_.begin(), recording_.end(), n) == recording_.end())
        recording_.push_back(n);
    LogChannel(n, RecordingTexts::kRecording);
    return true;
}

void TdmRecorder::StopCall() {
    EndRecording(CurrentChannel);
}

void TdmRecorder::EndRecording(int n, const QString& stopLine, TDateTime stopTime) {
    IAudioRecorder& rec = RecorderOf(n);
    // The channel leaves recording_ first, so the AnyRecording check at the end sees it gone.
    std::erase(recording_, n);
    rec.Stop();
    if (mixer_ && &rec == &micRec_) mixer_->RestoreRecordingInput();
    Tchannel& c = channels_[n];
    LogChannel(n, stopLine.isEmpty() ? QString(RecordingTexts::kDemoStop) : stopLine);
    // A stopTime of 0 (or less) means now; the stop time is in place before CompleteCall runs.
    c.StopTime = stopTime > 0 ? stopTime : NowDateTime();
    completion_.CompleteCall(n);
    if (!AnyRecording()) timer1_->stop();
}

void TdmRecorder::CallClockTick() {
    ++Ticks;
    // A copy: an overtime ends its call, and so changes the list.
    const std::vector<int> recording = recording_;
    for (int n : recording) CheckOvertime(n);
    // Equality makes the simulator's call end once, at the 81st second after the latest
    // BeginRecording.
    if (Ticks == 81 && callActive_) {
        if (OnEndCall)
            OnEndCall();
        else
            RecordClick();
    }
}

bool TdmRecorder::CheckOvertime(int n) {
    Tchannel& c = channels_[n];
    if (c.Idle) return false;
    // NowDateTime and StartTime are in days. The fraction of a day times 1440 gives minutes: 45
    // minutes is 0.03125 days, which gives 45, and the 1e-9 keeps 44.9999999 from dropping to 44.
    double elapsed = NowDateTime() - c.StartTime;
    long long totalMinutes =
        static_cast<long long>((elapsed - std::floor(elapsed)) * 1440.0 + 1e-9);
    if (totalMinutes < settings_.spnCallOvertime) return false;
    if (settings_.chkCalloverAl && alarms_) alarms_->QueueOverTimeAlarm(n);
    // The channel leaves operation, so RecordClick and StartCall no longer count it.
    c.Operation = false;
    if (OnOvertime) {
        OnOvertime(n);
    } else if (callActive_) {
        if (OnEndCall)
            OnEndCall();
        else
            RecordClick();
    }
    // The alarm is queued before the call ends and the mail is sent after it.
    if (settings_.chkCalloverAl && alarms_) alarms_->SendOverTimeMail(n);
    return true;
}
