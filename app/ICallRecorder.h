// The line source behind the Record commands: Record starts or ends a recording on demand;
// EndAllCalls files every call in progress (the program is closing).
#pragma once

class ICallRecorder {
public:
    virtual ~ICallRecorder() = default;
    virtual void Record() = 0;
    virtual bool CallActive() const = 0;
    virtual void EndAllCalls() = 0;
};
