// The simulated line source and the recording path around each call: the Record button starts
// a call on a random channel with random caller data while the microphone is recorded; Record
// again, the 81st second or the overtime limit end it.
//
// The recording path (BeginRecording, EndRecording, the call clock and the overtime check)
// serves every line source: a channel records through its own recorder when one is set
// (SetChannelRecorder), else through the microphone's. Several channels may record at once; the
// call clock runs while any does. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "ILineSource.h"
#include "TSimRandom.h"
#include "VolgaTypes.h"

class IAlarmCalls;
class IAudioRecorder;
class IMixer;
class QTimer;
class TCallCompletion;
class TChannelTable;
class TLiveSettings;

class TdmRecorder : public QObject, public ILineSource {
    Q_OBJECT
public:
    TdmRecorder(TChannelTable& channels, TLiveSettings& settings, IAudioRecorder& micRec,
                IMixer* mixer, TCallCompletion& completion, IAlarmCalls* alarms,
                QObject* parent = nullptr);

    QString Name() const override;
    void Listen() override {}
    // The Record button (and the "Record" menu item).
    void RecordClick() override;
    bool CallActive() const override { return callActive_; }
    void EndCalls() override;
    void StartCall();
    void StopCall();
    // The recording path, for any line source. BeginRecording returns false when the capture
    // could not start (the error has been shown and the call state taken back).
    bool BeginRecording(int n);
    // `stopLine` is the line source's stop line in the event log; `stopTime` the call's end
    // (0: now).
    void EndRecording(int n, const QString& stopLine = QString(), TDateTime stopTime = 0);
    // Channel n records through `recorder` (null: through the microphone's).
    void SetChannelRecorder(int n, IAudioRecorder* recorder);
    void CallClockTick();
    bool CheckOvertime(int n);

    int CurrentChannel = 0;
    int Ticks = 0;
    TSimRandom Random;
    QTimer* Timer1() const { return timer1_; }
    // The main window's Record handler, invoked to end a call from inside the module; the
    // button and menu item follow CallActive through it.
    std::function<void()> OnEndCall;
    // Ends the call on channel n for the overtime limit, when another line source drives the
    // recording path (unset: the simulator's call ends through OnEndCall).
    std::function<void(int n)> OnOvertime;

private:
    void SetCallActive(bool on);
    IAudioRecorder& RecorderOf(int n);
    bool AnyRecording() const;

    TChannelTable& channels_;
    TLiveSettings& settings_;
    IAudioRecorder& micRec_;
    IMixer* mixer_;
    TCallCompletion& completion_;
    IAlarmCalls* alarms_;
    QTimer* timer1_;
    bool callActive_ = false;
    std::vector<IAudioRecorder*> channelRecorders_;
    std::vector<int> recording_;  // the channels between BeginRecording and EndRecording
};
