#include "TSoundServerWatch.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <unistd.h>

#include <QTimer>

#include "LineSourceTexts.h"
#include "TEventLog.h"
#include "TPulseQtMainloop.h"

namespace {
QString Prop(pa_proplist* p, const char* key) {
    const char* v = p ? pa_proplist_gets(p, key) : nullptr;
    return v ? QString::fromUtf8(v) : QString();
}

void FillProgram(TServerStream& s, pa_proplist* p) {
    s.Application = Prop(p, PA_PROP_APPLICATION_NAME);
    s.Binary = Prop(p, PA_PROP_APPLICATION_PROCESS_BINARY);
    s.ProcessId = Prop(p, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
    s.Own = s.ProcessId == static_cast<long long>(::getpid());
}
}  // namespace

// The libpulse callbacks, with access to the watch.
struct TSoundServerWatchCallbacks {
    static void SourceOutput(pa_context*, const pa_source_output_info* i, int eol, void* self) {
        auto* w = static_cast<TSoundServerWatch*>(self);
        if (eol || !i) return w->Changed();
        TServerStream s;
        s.Type = TServerStream::Kind::Capture;
        s.Index = i->index;
        FillProgram(s, i->proplist);
        s.Corked = i->corked != 0;
        w->captures_[i->index] = s;
        w->captureSource_[i->index] = i->source;
    }
    static void SinkInput(pa_context*, const pa_sink_input_info* i, int eol, void* self) {
        auto* w = static_cast<TSoundServerWatch*>(self);
        if (eol || !i) return w->Changed();
        TServerStream s;
        s.Type = TServerStream::Kind::Playback;
        s.Index = i->index;
        FillProgram(s, i->proplist);
        s.Corked = i->corked != 0;
        w->playbacks_[i->index] = s;
        w->playbackSink_[i->index] = i->sink;
    }
    static void Source(pa_context*, const pa_source_info* i, int eol, void* self) {
        auto* w = static_cast<TSoundServerWatch*>(self);
        if (eol || !i) return w->Changed();
        w->sources_[i->index] = {QString::fromUtf8(i->name), QString(),
                                 i->monitor_of_sink != PA_INVALID_INDEX};
    }
    static void Sink(pa_context*, const pa_sink_info* i, int eol, void* self) {
        auto* w = static_cast<TSoundServerWatch*>(self);
        if (eol || !i) return w->Changed();
        w->sinks_[i->index] = {QString::fromUtf8(i->name),
                               QString::fromUtf8(i->monitor_source_name), false};
    }
};

TSoundServerWatch::TSoundServerWatch(TPulseQtMainloop& loop, QObject* parent)
    : QObject(parent), loop_(loop), retry_(new QTimer(this)), coalesce_(new QTimer(this)) {
    retry_->setInterval(kRetryMs);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] {
        LogGeneral(LineSourceTexts::kSoundServerRetry);
        Connect();
    });
    // Several answers of one change come in a row: the streams are told once.
    coalesce_->setSingleShot(true);
    coalesce_->setInterval(0);
    connect(coalesce_, &QTimer::timeout, this, &TSoundServerWatch::streamsChanged);
}

TSoundServerWatch::~TSoundServerWatch() {
    Release();
}

void TSoundServerWatch::Start() {
    Connect();
}

void TSoundServerWatch::Release() {
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void TSoundServerWatch::Connect() {
    Release();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Pelmorant");
    context_ = pa_context_new_with_proplist(loop_.Api(), "Pelmorant", props);
    pa_proplist_free(props);
    if (!context_) return Disconnected(LineSourceTexts::kNoSoundServer, false);
    pa_context_set_state_callback(context_, StateCallback, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        Disconnected(QString::fromUtf8(pa_strerror(pa_context_errno(context_))), false);
}

void TSoundServerWatch::Disconnected(const QString& reason, bool was) {
    ready_ = false;
    Release();
    captures_.clear();
    playbacks_.clear();
    captureSource_.clear();
    playbackSink_.clear();
    sources_.clear();
    sinks_.clear();
    LogGeneral((was ? LineSourceTexts::kSoundServerLost : LineSourceTexts::kSoundServerMissing) +
               reason);
    retry_->start();
    if (was) {
        emit connectedChanged(false);
        emit streamsChanged();
    }
}

void TSoundServerWatch::StateCallback(pa_context* c, void* self) {
    auto* w = static_cast<TSoundServerWatch*>(self);
    switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            w->ready_ = true;
            w->retry_->stop();
            LogGeneral(LineSourceTexts::kSoundServerConnected);
            pa_context_set_subscribe_callback(
                c,
                [](pa_context* ctx, pa_subscription_event_type_t t, uint32_t idx, void* me) {
                    SubscribeCallback(ctx, int(t), idx, me);
                },
                w);
            pa_operation_unref(pa_context_subscribe(
                c,
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                                       PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                       PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK),
                nullptr, nullptr));
            w->ListAll();
            emit w->connectedChanged(true);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: {
            // Released from the event loop, not inside the context's own callback.
            const bool was = w->ready_;
            w->ready_ = false;
            const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(c)));
            pa_context_set_state_callback(c, nullptr, nullptr);
            QTimer::singleShot(0, w, [w, reason, was] { w->Disconnected(reason, was); });
            break;
        }
        default:
            break;
    }
}

void TSoundServerWatch::ListAll() {
    using C = TSoundServerWatchCallbacks;
    pa_operation_unref(pa_context_get_source_info_list(context_, C::Source, this));
    pa_operation_unref(pa_context_get_sink_info_list(context_, C::Sink, this));
    pa_operation_unref(pa_context_get_source_output_info_list(context_, C::SourceOutput, this));
    pa_operation_unref(pa_context_get_sink_input_info_list(context_, C::SinkInput, this));
}

void TSoundServerWatch::SubscribeCallback(pa_context* c, int type, unsigned index, void* self) {
    using C = TSoundServerWatchCallbacks;
    auto* w = static_cast<TSoundServerWatch*>(self);
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    switch (facility) {
        case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
            if (removed) {
                w->captures_.erase(index);
                w->captureSource_.erase(index);
                w->Changed();
            } else {
                pa_operation_unref(pa_context_get_source_output_info(c, index, C::SourceOutput, w));
            }
            break;
        case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
            if (removed) {
                w->playbacks_.erase(index);
                w->playbackSink_.erase(index);
                w->Changed();
            } else {
                pa_operation_unref(pa_context_get_sink_input_info(c, index, C::SinkInput, w));
            }
            break;
        case PA_SUBSCRIPTION_EVENT_SOURCE:
            if (removed)
                w->sources_.erase(index);
            else
                pa_operation_unref(pa_context_get_source_info_by_index(c, index, C::Source, w));
            break;
        case PA_SUBSCRIPTION_EVENT_SINK:
            if (removed)
                w->sinks_.erase(index);
            else
                pa_operation_unref(pa_context_get_sink_info_by_index(c, index, C::Sink, w));
            break;
        default:
            break;
    }
}

void TSoundServerWatch::Changed() {
    if (!coalesce_->isActive()) coalesce_->start();
}

std::vector<TServerStream> TSoundServerWatch::Streams() const {
    std::vector<TServerStream> out;
    for (const auto& [index, s] : captures_) {
        TServerStream c = s;
        auto src = captureSource_.find(index);
        if (src != captureSource_.end()) {
            auto dev = sources_.find(src->second);
            if (dev != sources_.end()) {
                c.Device = dev->second.Name;
                c.OnMonitor = dev->second.IsMonitor;
            }
        }
        out.push_back(c);
    }
    for (const auto& [index, s] : playbacks_) {
        TServerStream p = s;
        auto sink = playbackSink_.find(index);
        if (sink != playbackSink_.end()) {
            auto dev = sinks_.find(sink->second);
            if (dev != sinks_.end()) p.Device = dev->second.Monitor;
        }
        out.push_back(p);
    }
    return out;
}
