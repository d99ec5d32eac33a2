// The line source plugged into the main window's Record commands.
#pragma once

#include "ICallRecorder.h"
#include "ILineSource.h"

class TRecorderFeature : public ICallRecorder {
public:
    explicit TRecorderFeature(ILineSource& source) : source_(source) {}
    void Record() override { source_.RecordClick(); }
    bool CallActive() const override { return source_.CallActive(); }
    void EndAllCalls() override { source_.EndCalls(); }

private:
    ILineSource& source_;
};
