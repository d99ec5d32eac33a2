// libpulse's main-loop interface (pa_mainloop_api) on Qt's event loop: the sound server's
// sockets are watched by socket notifiers, its timers are Qt timers, and its deferred events run
// from a zero timer. Every libpulse callback of a context made on this loop therefore runs on
// the main thread, between the program's other events: no thread of libpulse's own, nothing to
// lock. Main thread only; it must outlive every context and stream made on it.
#pragma once

#include <pulse/mainloop-api.h>

#include <QObject>
#include <list>
#include <memory>

class QTimer;

class TPulseQtMainloop : public QObject {
    Q_OBJECT
public:
    explicit TPulseQtMainloop(QObject* parent = nullptr);
    ~TPulseQtMainloop() override;
    pa_mainloop_api* Api() { return &api_; }

    struct IoEvent;
    struct TimeEvent;
    struct DeferEvent;

private:
    static pa_io_event* IoNew(pa_mainloop_api* a, int fd, pa_io_event_flags_t events,
                              pa_io_event_cb_t cb, void* userdata);
    static void IoEnable(pa_io_event* e, pa_io_event_flags_t events);
    static void IoFree(pa_io_event* e);
    static void IoSetDestroy(pa_io_event* e, pa_io_event_destroy_cb_t cb);
    static pa_time_event* TimeNew(pa_mainloop_api* a, const struct timeval* tv,
                                  pa_time_event_cb_t cb, void* userdata);
    static void TimeRestart(pa_time_event* e, const struct timeval* tv);
    static void TimeFree(pa_time_event* e);
    static void TimeSetDestroy(pa_time_event* e, pa_time_event_destroy_cb_t cb);
    static pa_defer_event* DeferNew(pa_mainloop_api* a, pa_defer_event_cb_t cb, void* userdata);
    static void DeferEnable(pa_defer_event* e, int b);
    static void DeferFree(pa_defer_event* e);
    static void DeferSetDestroy(pa_defer_event* e, pa_defer_event_destroy_cb_t cb);
    static void Quit(pa_mainloop_api*, int) {}

    void RunDeferred();
    void UpdateDeferTimer();
    // Freed events are deleted from the event loop, never inside their own callback.
    void CollectLater();
    void Collect();

    pa_mainloop_api api_{};
    std::list<std::unique_ptr<IoEvent>> io_;
    std::list<std::unique_ptr<TimeEvent>> time_;
    std::list<std::unique_ptr<DeferEvent>> defer_;
    QTimer* deferTimer_;
    bool collecting_ = false;
};
