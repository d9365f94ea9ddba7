#pragma once

// Run-loop timers. Like NSTimer, a scheduled timer lives (with its callback) until it has fired
// once or been cancelled, whether or not the program keeps its handle.

#include <QTimer>
#include <memory>
#include <set>

#include "platform/platform.h"

namespace purrl::platform::qt {

class QtTimer;

class TimerRegistry {
public:
    TimerRegistry() = default;
    ~TimerRegistry();
    TimerRegistry(const TimerRegistry&) = delete;
    TimerRegistry& operator=(const TimerRegistry&) = delete;
    TimerRef schedule(double interval, bool repeats, Action fire);
    void forget(const std::shared_ptr<QtTimer>& timer) { live_.erase(timer); }

private:
    std::set<std::shared_ptr<QtTimer>> live_;
};

class QtTimer final : public Timer, public std::enable_shared_from_this<QtTimer> {
public:
    QtTimer(TimerRegistry* registry, bool repeats, Action action);
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void start(int milliseconds);
    // Counts the firings of this timer for the frame trace (see trace_frames_to()).
    void trace_frames() { tracing_ = true; }
    void orphan() { registry_ = nullptr; }
    void invalidate() override;
    bool is_valid() const override { return valid_; }

private:
    void fire();

    TimerRegistry* registry_;
    bool repeats_;
    bool valid_ = true;
    Action action_;
    QTimer* timer_;
    bool tracing_ = false;
    long firings_ = 0;
    double started_ = 0;
};

}  // namespace purrl::platform::qt
