#include "platform/qt/qt_timers.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/process/callback_guard.h"
#include "platform/qt/qt_dispose.h"

namespace purrl::platform::qt {
namespace {

// For benchmarks: with PURRL_FRAME_TRACE naming a file, every run of a frame-rate timer appends one
// line "frames <count> seconds <duration>" to it when it is cancelled.
constexpr double FRAME_TIMER_LONGEST_INTERVAL = 0.05;

const char* frame_trace_file() {
    static const char* file = std::getenv("PURRL_FRAME_TRACE");
    return file && *file ? file : nullptr;
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TimerRegistry::~TimerRegistry() {
    // Handles the program still holds must not reach back into a registry that is gone.
    for (const auto& timer : live_) timer->orphan();
}

TimerRef TimerRegistry::schedule(double interval, bool repeats, Action fire) {
    auto timer = std::make_shared<QtTimer>(this, repeats, std::move(fire));
    const double milliseconds = std::isfinite(interval) ? std::clamp(interval * 1000.0, 0.0, double(INT_MAX)) : 0.0;
    live_.insert(timer);
    if (repeats && interval <= FRAME_TIMER_LONGEST_INTERVAL && frame_trace_file()) timer->trace_frames();
    timer->start(static_cast<int>(std::lround(milliseconds)));
    return timer;
}

QtTimer::QtTimer(TimerRegistry* registry, bool repeats, Action action)
    : registry_(registry), repeats_(repeats), action_(std::move(action)), timer_(new QTimer) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(!repeats_);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { this->fire(); });
}

QtTimer::~QtTimer() {
    timer_->stop();
    QObject::disconnect(timer_, nullptr, nullptr, nullptr);
    // This may run inside the QTimer's own timeout signal.
    dispose(timer_);
}

void QtTimer::start(int milliseconds) {
    started_ = seconds_now();
    timer_->start(milliseconds);
}

void QtTimer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    timer_->stop();
    if (tracing_) {
        if (std::FILE* trace = std::fopen(frame_trace_file(), "a")) {
            std::fprintf(trace, "frames %ld seconds %.3f\n", firings_, seconds_now() - started_);
            std::fclose(trace);
        }
    }
    // Let go of whatever the callback holds, as NSTimer lets go of its target.
    action_ = nullptr;
    if (registry_) registry_->forget(shared_from_this());
}

void QtTimer::fire() {
    if (!valid_) return;
    const auto keep_alive = shared_from_this();
    ++firings_;
    const Action action = action_;  // the callback may cancel or drop this timer
    if (!repeats_) invalidate();
    deliver(action);
}

}  // namespace purrl::platform::qt
