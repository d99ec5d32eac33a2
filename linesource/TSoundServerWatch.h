// The sound server (PulseAudio, or PipeWire through its PulseAudio service) as libpulse shows
// it: the other programs' capture streams (source outputs) and playback streams (sink inputs),
// kept up to date by the server's change events; no polling. When there is no server, or it
// goes away, the watch says so in the event log and connects again every 5 s, logging each try.
// Runs on the main thread (its libpulse callbacks come through TPulseQtMainloop).
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <vector>

#include "TSoftphoneCalls.h"

class QTimer;
class TPulseQtMainloop;
struct pa_context;

class TSoundServerWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 5000;

    explicit TSoundServerWatch(TPulseQtMainloop& loop, QObject* parent = nullptr);
    ~TSoundServerWatch() override;

    // Connects (and keeps connecting until a server answers).
    void Start();
    bool Connected() const { return ready_; }
    // The context, for record streams; null while not connected.
    pa_context* Context() const { return ready_ ? context_ : nullptr; }
    // Every stream open now, capture and playback, with their devices resolved.
    std::vector<TServerStream> Streams() const;
    QTimer* RetryTimer() const { return retry_; }

signals:
    // The streams changed (also when the server went away: then there are none).
    void streamsChanged();
    void connectedChanged(bool connected);

private:
    struct Device {
        QString Name;
        QString Monitor;  // a sink's monitor source
        bool IsMonitor = false;
    };
    void Connect();
    // `was`: the server had answered (it is lost rather than missing).
    void Disconnected(const QString& reason, bool was);
    void Release();
    void ListAll();
    void Changed();
    static void StateCallback(pa_context* c, void* self);
    static void SubscribeCallback(pa_context* c, int type, unsigned index, void* self);

    TPulseQtMainloop& loop_;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    QTimer* retry_;
    QTimer* coalesce_;
    std::map<unsigned, TServerStream> captures_, playbacks_;
    // What the streams' raw device indexes point at.
    std::map<unsigned, unsigned> captureSource_, playbackSink_;
    std::map<unsigned, Device> sources_, sinks_;

    friend struct TSoundServerWatchCallbacks;
};
