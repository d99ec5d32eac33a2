/*
 * Opens one libpulse record stream and relays its audio. The constructor asks for mono S16LE at
 * kRate, optionally limited to one playback stream of a monitor, and connects with 50 ms
 * fragments. ReadCallback passes every fragment to OnData and counts samples. StateCallback turns
 * failure or termination into a single OnEnded call. Any failure in construction leaves stream_
 * null and error_ set.
 */
#include "TPulseCapture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include <QByteArray>

TPulseCapture::TPulseCapture(pa_context* context, const QString& source, unsigned playback) {
    if (!context) {
        error_ = "no sound server";
        return;
    }
    pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
    stream_ =
        pa_stream_new_with_proplist(context, "Pelmorant call recording", &spec, nullptr, props);
    pa_proplist_free(props);
    if (!stream_) {
        error_ = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        return;
    }
    if (playback != kNoStream) pa_stream_set_monitor_stream(stream_, playback);
    pa_stream_set_read_callback(stream_, ReadCallback, this);
    pa_stream_set_state_callback(stream_, StateCallback, this);
    pa_buffer_attr attr{};
    // uint32_t(-1) lets the server choose the maximum buffer length.
    attr.maxlength = uint32_t(-1);
    attr.fragsize = kRate * 2 / 20;  // 50 ms
    const QByteArray device = source.toUtf8();
    if (pa_stream_connect_record(stream_, source.isEmpty() ? nullptr : device.constData(), &attr,
                                 PA_STREAM_ADJUST_LATENCY) < 0) {
        error_ = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
}

TPulseCapture::~TPulseCapture() {
    if (!stream_) return;
    // The callbacks are cleared first so that nothing calls back into this object while it is
    // being destroyed.
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (pa_stream_get_state(stream_) == PA_STREAM_READY ||
        pa_stream_get_state(stream_) == PA_STREAM_CREATING)
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

void TPulseCapture::ReadCallback(pa_stream* s, size_t, void* self) {
    auto* c = static_cast<TPulseCapture*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        // A peek error or an empty fragment ends this round of reading until libpulse calls again.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
        // Two bytes per mono S16 sample, e.g. 1102 bytes give 551 samples.
        const size_t count = bytes / 2;
        if (data) {
            if (c->OnData) c->OnData(static_cast<const int16_t*>(data), count);
        } else {
            // A hole in the stream: as long as it is, of silence.
            c->silence_.assign(count, 0);
            if (c->OnData) c->OnData(c->silence_.data(), count);
        }
        c->samples_ += (long long)count;
        pa_stream_drop(s);
    }
}

void TPulseCapture::StateCallback(pa_stream* s, void* self) {
    auto* c = static_cast<TPulseCapture*>(self);
    const pa_stream_state_t state = pa_stream_get_state(s);
    // ended_ makes sure OnEnded is called only once, even if the stream reports failed and then
    // terminated.
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !c->ended_) {
        c->ended_ = true;
        if (c->OnEnded) c->OnEnded();
    }
}
