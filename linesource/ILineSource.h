// A line source: what notices that a call begins and ends on a channel, knows its direction and
// caller data, and hands the call to the recording path (TdmRecorder::BeginRecording and
// EndRecording). The simulator (TdmRecorder) and the telephone line adapter
// (TLineAdapterSource) are the two. Everything runs on the main thread.
#pragma once

#include <QString>
#include <functional>

class ILineSource {
public:
    virtual ~ILineSource() = default;
    // How the event log names it.
    virtual QString Name() const = 0;
    // Starts listening to the lines; called once, after the start-up recovery.
    virtual void Listen() = 0;
    // The Record button and the "Record" menu item: starts or ends a recording on demand.
    virtual void RecordClick() = 0;
    // A recording started by the Record button is running.
    virtual bool CallActive() const = 0;
    // Ends every call in progress and files it (the program is closing).
    virtual void EndCalls() = 0;
    // Tells the window that the Record button's state changed (down while CallActive).
    std::function<void(bool active)> OnCallStateChanged;
};
