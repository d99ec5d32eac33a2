// The audible alarm: `Count` times a beep of 800 Hz for half a second and half a second of
// silence, played through a wave output as one unbroken stream of samples after a short lead-in
// of silence: the output is kept a few beeps ahead, topped up as each beep and pause is reported
// played, so that a busy main thread or a late timer never shortens a tone or a gap. A timer
// ticks the seconds (the alarm's length when there is no sound). Stop ends the sound after the
// beep being heard, during its pause; what was queued behind it is dropped. At the natural end the
// output plays out what it was given (as long as it reports its buffers, at most a few seconds)
// before it is closed. The end is reported once by `finished`, a queued signal, also when the
// count is 0 or the output cannot be opened (the seconds still pass then, silently). Main
// thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

class IWaveOutput;

class TAlarmBeep : public QObject {
    Q_OBJECT
public:
    // The beep owns its output (a beep that is stopping may still play while the next starts).
    TAlarmBeep(std::unique_ptr<IWaveOutput> output, int count, QObject* parent = nullptr);
    ~TAlarmBeep() override;

    // The length of one beep and of one pause (tests shorten them).
    int HalfCycleMs = 500;
    static constexpr int kFrequency = 800;
    static constexpr int kSampleRate = 8000;

    void Start();
    void Stop();
    int Count() const { return count_; }
    // The beeps begun: as heard, when there is sound; by the seconds, when there is none.
    int BeepsStarted() const;
    bool Running() const { return running_; }
    // One beep followed by its pause, as 16-bit mono PCM at kSampleRate.
    static QByteArray BeepAndPause(int halfCycleMs);
    // Beeps written to the output before they are due.
    static constexpr int kAhead = 3;
    // The silence the stream starts with.
    static constexpr int kLeadInMs = 200;
    static QByteArray LeadIn();

signals:
    void finished();

private:
    void NextBeep();
    // Writes beeps (each a beep buffer and a pause buffer) until kAhead are queued or all are.
    void TopUp();
    bool Audible() const;
    // The output plays until `buffers` have been reported played, then Finish.
    void PlayOut(int buffers);
    void Finish();

    std::unique_ptr<IWaveOutput> output_;
    const int count_;
    int started_ = 0;
    bool terminated_ = false;
    bool running_ = false;
    int written_ = 0;  // buffers written to the output: a beep and a pause for each cycle
    int played_ = 0;   // and reported played
    int lead_ = 0;     // buffers of silence before the first beep (the lead-in)
    int target_ = -1;  // while playing out: the buffers to hear before the end
    QTimer tick_;
    QTimer playOutLimit_;
    QByteArray beep_;
    QByteArray pause_;
};
