// Softphones on this desktop as line source: a call made by another program (a SIP client, a
// meeting program) is noticed on the sound server and recorded with both sides, with nobody
// pressing anything. A program's capture stream on a microphone that stays open for 1 s starts
// a call on the first idle channel in operation (TSoftphoneCalls decides); the call is recorded
// from the moment that stream opened: the microphone it uses and what it plays (its playback
// streams, through the monitor of their sink), mixed (TStreamMixer) into the channel's own
// recorder. The call is on demand (direction 2) with the program's name as caller ID. When the
// sound server goes away, the calls in progress are filed with what was recorded and the watch
// connects again every 5 s. Record records the default input on demand. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "ILineSource.h"
#include "TSoftphoneCalls.h"
#include "VolgaTypes.h"

class QTimer;
class TChannelTable;
class TLineChannelRecorder;
class TPulseCapture;
class TPulseQtMainloop;
class TSoundServerWatch;
class TdmRecorder;
struct TLiveSettings;

class TSoftphoneSource : public QObject, public ILineSource {
    Q_OBJECT
public:
    // A side that delivers nothing for this long (a paused playback) is taken as silent; a
    // source may hand over its first seconds at once, late.
    static constexpr double kMaxLagSeconds = 3.0;
    // The audio kept before a call is decided (it is decided 1 s after it opened).
    static constexpr double kHeldSeconds = 3.0;

    TSoftphoneSource(TChannelTable& channels, TLiveSettings& settings, TdmRecorder& path,
                     QObject* parent = nullptr);
    ~TSoftphoneSource() override;

    QString Name() const override;
    void Listen() override;
    void RecordClick() override;
    bool CallActive() const override { return onDemand_ >= 0; }
    void EndCalls() override;

    TSoundServerWatch& Watch() { return *watch_; }
    // Called once the first audio of a program's stream has come (the benchmark's mark).
    std::function<void(const QString& program)> OnCaptureRunning;

private:
    struct Call;
    void StreamsChanged();
    void Tick();
    void Sync(Call& call, const std::vector<TServerStream>& streams);
    void Pump(Call& call);
    // Writes to the call's recorder, no further than where the call ended.
    bool WriteCall(Call& call, const std::vector<int16_t>& samples);
    void Begin(const TSoftphoneCalls::Step& step);
    void End(const QString& program, double stopSeconds);
    void EndForOvertime(int channel);
    void ServerLost();
    void EndOnDemand();
    void WriteFailed(int channel);
    double Now() const { return clock_.elapsed() / 1000.0; }
    TDateTime WallTime(double seconds) const;
    int FreeChannel() const;

    TChannelTable& channels_;
    TLiveSettings& settings_;
    TdmRecorder& path_;
    std::unique_ptr<TPulseQtMainloop> loop_;
    std::unique_ptr<TSoundServerWatch> watch_;
    std::unique_ptr<TSoftphoneCalls> calls_;
    std::map<QString, std::unique_ptr<Call>> active_;  // by program
    std::vector<std::unique_ptr<TLineChannelRecorder>> recorders_;
    QTimer* tick_;
    QElapsedTimer clock_;
    int onDemand_ = -1;
    std::unique_ptr<TPulseCapture> onDemandCapture_;
};
