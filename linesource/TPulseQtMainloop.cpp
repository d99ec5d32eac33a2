/*
 * Implements libpulse's main-loop vtable on Qt objects. Each io, time and defer event is a struct
 * owned by one of three lists and handed to libpulse as an opaque pointer. Io events fire through
 * a read and a write QSocketNotifier, time events through a single-shot QTimer armed with the time
 * left, and defer events from one shared zero-interval timer. Freeing an event marks it dead,
 * silences it and calls its destroy callback at once. Deletion waits for a queued Collect, so a
 * callback may free its own event.
 */
#include "TPulseQtMainloop.h"

#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {
// libpulse marks a time on the monotonic clock with this bit of tv_usec.
constexpr long kRtClockBit = 1L << 30;

// Milliseconds from now until `tv` (0 when it has passed).
int MsUntil(const struct timeval& tv) {
    pa_usec_t now, at;
    // The flag bit says tv is on the monotonic clock. Each case compares against "now" on the same
    // clock.
    if (tv.tv_usec & kRtClockBit) {
        now = pa_rtclock_now();
        at = pa_usec_t(tv.tv_sec) * PA_USEC_PER_SEC + pa_usec_t(tv.tv_usec & ~kRtClockBit);
    } else {
        struct timeval wall {};
        pa_gettimeofday(&wall);
        now = pa_timeval_load(&wall);
        at = pa_timeval_load(&tv);
    }
    if (at <= now) return 0;
    // Rounds up to whole milliseconds so the timer never fires early, and caps at 24 h to fit an
    // int. Example: 1500 µs left gives 2 ms.
    return int(std::min<pa_usec_t>((at - now + 999) / 1000, 24u * 3600 * 1000));
}
}  // namespace

struct TPulseQtMainloop::IoEvent {
    TPulseQtMainloop* loop;
    int fd;
    pa_io_event_cb_t cb;
    void* userdata;
    pa_io_event_destroy_cb_t destroy = nullptr;
    std::unique_ptr<QSocketNotifier> read, write;
    // Set by the free function. Every entry point and firing lambda checks it, so a freed event is
    // never fired or changed again before Collect deletes it.
    bool dead = false;
};

struct TPulseQtMainloop::TimeEvent {
    TPulseQtMainloop* loop;
    pa_time_event_cb_t cb;
    void* userdata;
    pa_time_event_destroy_cb_t destroy = nullptr;
    std::unique_ptr<QTimer> timer;
    // The last time requested, passed back to the callback when the timer fires.
    struct timeval tv {};
    bool dead = false;
};

struct TPulseQtMainloop::DeferEvent {
    TPulseQtMainloop* loop;
    pa_defer_event_cb_t cb;
    void* userdata;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    bool enabled = true;
    bool dead = false;
};

TPulseQtMainloop::TPulseQtMainloop(QObject* parent)
    : QObject(parent), deferTimer_(new QTimer(this)) {
    // libpulse passes the static functions only the api pointer; userdata leads them back to this
    // loop.
    api_.userdata = this;
    api_.io_new = IoNew;
    api_.io_enable = IoEnable;
    api_.io_free = IoFree;
    api_.io_set_destroy = IoSetDestroy;
    api_.time_new = TimeNew;
    api_.time_restart = TimeRestart;
    api_.time_free = TimeFree;
    api_.time_set_destroy = TimeSetDestroy;
    api_.defer_new = DeferNew;
    api_.defer_enable = DeferEnable;
    api_.defer_free = DeferFree;
    api_.defer_set_destroy = DeferSetDestroy;
    api_.quit = Quit;
    // With a zero interval, enabled deferred events run on every pass of the event loop until none
    // is enabled.
    deferTimer_->setInterval(0);
    connect(deferTimer_, &QTimer::timeout, this, &TPulseQtMainloop::RunDeferred);
}

TPulseQtMainloop::~TPulseQtMainloop() {
    // The contexts made on this loop are gone by now; what they left is released quietly.
    io_.clear();
    time_.clear();
    defer_.clear();
}

void TPulseQtMainloop::CollectLater() {
    // collecting_ keeps at most one Collect queued, however many events are freed before it runs.
    if (collecting_) return;
    collecting_ = true;
    QTimer::singleShot(0, this, &TPulseQtMainloop::Collect);
}

void TPulseQtMainloop::Collect() {
    collecting_ = false;
    io_.remove_if([](const auto& e) { return e->dead; });
    time_.remove_if([](const auto& e) { return e->dead; });
    defer_.remove_if([](const auto& e) { return e->dead; });
}

// --- IO ---------------------------------------------------------------------------------------

pa_io_event* TPulseQtMainloop::IoNew(pa_mainloop_api* a, int fd, pa_io_event_flags_t events,
                                     pa_io_event_cb_t cb, void* userdata) {
    auto* loop = static_cast<TPulseQtMainloop*>(a->userdata);
    auto e = std::make_unique<IoEvent>();
    e->loop = loop;
    e->fd = fd;
    e->cb = cb;
    e->userdata = userdata;
    IoEvent* raw = e.get();
    // Capturing the raw pointer works because each struct keeps its address while its unique_ptr
    // sits in the list.
    auto fire = [raw](pa_io_event_flags_t flag) {
        if (!raw->dead)
            raw->cb(raw->loop->Api(), reinterpret_cast<pa_io_event*>(raw), raw->fd, flag,
                    raw->userdata);
    };
    e->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    e->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(e->read.get(), &QSocketNotifier::activated, loop,
                     [fire] { fire(PA_IO_EVENT_INPUT); });
    QObject::connect(e->write.get(), &QSocketNotifier::activated, loop,
                     [fire] { fire(PA_IO_EVENT_OUTPUT); });
    loop->io_.push_back(std::move(e));
    // Both notifiers always exist; the initial mask only decides which of them is enabled.
    IoEnable(reinterpret_cast<pa_io_event*>(raw), events);
    return reinterpret_cast<pa_io_event*>(raw);
}

void TPulseQtMainloop::IoEnable(pa_io_event* pe, pa_io_event_flags_t events) {
    auto* e = reinterpret_cast<IoEvent*>(pe);
    if (e->dead) return;
    e->read->setEnabled(events & PA_IO_EVENT_INPUT);
    e->write->setEnabled(events & PA_IO_EVENT_OUTPUT);
}

void TPulseQtMainloop::IoFree(pa_io_event* pe) {
    auto* e = reinterpret_cast<IoEvent*>(pe);
    if (e->dead) return;
    e->dead = true;
    e->read->setEnabled(false);
    e->write->setEnabled(false);
    // The destroy callback runs now, but the struct lives on until Collect, because the caller may
    // be inside this event's own callback.
    if (e->destroy) e->destroy(e->loop->Api(), pe, e->userdata);
    e->loop->CollectLater();
}

void TPulseQtMainloop::IoSetDestroy(pa_io_event* pe, pa_io_event_destroy_cb_t cb) {
    reinterpret_cast<IoEvent*>(pe)->destroy = cb;
}

// --- Time -------------------------------------------------------------------------------------

pa_time_event* TPulseQtMainloop::TimeNew(pa_mainloop_api* a, const struct timeval* tv,
                                         pa_time_event_cb_t cb, void* userdata) {
    auto* loop = static_cast<TPulseQtMainloop*>(a->userdata);
    auto e = std::make_unique<TimeEvent>();
    e->loop = loop;
    e->cb = cb;
    e->userdata = userdata;
    e->timer = std::make_unique<QTimer>();
    e->timer->setSingleShot(true);
    TimeEvent* raw = e.get();
    QObject::connect(e->timer.get(), &QTimer::timeout, loop, [raw] {
        if (!raw->dead)
            raw->cb(raw->loop->Api(), reinterpret_cast<pa_time_event*>(raw), &raw->tv,
                    raw->userdata);
    });
    loop->time_.push_back(std::move(e));
    TimeRestart(reinterpret_cast<pa_time_event*>(raw), tv);
    return reinterpret_cast<pa_time_event*>(raw);
}

void TPulseQtMainloop::TimeRestart(pa_time_event* pe, const struct timeval* tv) {
    auto* e = reinterpret_cast<TimeEvent*>(pe);
    if (e->dead) return;
    // A null time disarms the timer and keeps the event for a later restart.
    if (!tv) {
        e->timer->stop();
        return;
    }
    e->tv = *tv;
    // A time already passed gives 0, so the event fires on the next pass of the event loop.
    e->timer->start(MsUntil(*tv));
}

void TPulseQtMainloop::TimeFree(pa_time_event* pe) {
    auto* e = reinterpret_cast<TimeEvent*>(pe);
    if (e->dead) return;
    e->dead = true;
    e->timer->stop();
    if (e->destroy) e->destroy(e->loop->Api(), pe, e->userdata);
    e->loop->CollectLater();
}

void TPulseQtMainloop::TimeSetDestroy(pa_time_event* pe, pa_time_event_destroy_cb_t cb) {
    reinterpret_cast<TimeEvent*>(pe)->destroy = cb;
}

// --- Deferred ---------------------------------------------------------------------------------

pa_defer_event* TPulseQtMainloop::DeferNew(pa_mainloop_api* a, pa_defer_event_cb_t cb,
                                           void* userdata) {
    auto* loop = static_cast<TPulseQtMainloop*>(a->userdata);
    auto e = std::make_unique<DeferEvent>();
    e->loop = loop;
    e->cb = cb;
    e->userdata = userdata;
    DeferEvent* raw = e.get();
    loop->defer_.push_back(std::move(e));
    // A new defer event starts out enabled, so this starts the shared timer if it is idle.
    loop->UpdateDeferTimer();
    return reinterpret_cast<pa_defer_event*>(raw);
}

void TPulseQtMainloop::DeferEnable(pa_defer_event* pe, int b) {
    auto* e = reinterpret_cast<DeferEvent*>(pe);
    if (e->dead) return;
    e->enabled = b != 0;
    e->loop->UpdateDeferTimer();
}

void TPulseQtMainloop::DeferFree(pa_defer_event* pe) {
    auto* e = reinterpret_cast<DeferEvent*>(pe);
    if (e->dead) return;
    e->dead = true;
    e->enabled = false;
    if (e->destroy) e->destroy(e->loop->Api(), pe, e->userdata);
    // The timer is re-evaluated so that it stops once no enabled event is left.
    e->loop->UpdateDeferTimer();
    e->loop->CollectLater();
}

void TPulseQtMainloop::DeferSetDestroy(pa_defer_event* pe, pa_defer_event_destroy_cb_t cb) {
    reinterpret_cast<DeferEvent*>(pe)->destroy = cb;
}

void TPulseQtMainloop::UpdateDeferTimer() {
    const bool any = std::any_of(defer_.begin(), defer_.end(),
                                 [](const auto& e) { return e->enabled && !e->dead; });
    // The timer is started only when inactive, so re-enabling an event does not reset a running
    // timer.
    if (any && !deferTimer_->isActive()) deferTimer_->start();
    if (!any) deferTimer_->stop();
}

void TPulseQtMainloop::RunDeferred() {
    // Each enabled event once; those made or freed by a callback wait for the next round.
    std::vector<DeferEvent*> due;
    // Takes a snapshot so that events created during the round wait for the next round.
    for (const auto& e : defer_)
        if (e->enabled && !e->dead) due.push_back(e.get());
    for (DeferEvent* e : due)
        if (e->enabled && !e->dead) e->cb(Api(), reinterpret_cast<pa_defer_event*>(e), e->userdata);
    UpdateDeferTimer();
}
