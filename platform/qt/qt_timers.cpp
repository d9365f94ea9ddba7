#include "platform/qt/qt_timers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/callback_guard.h"
#include "platform/qt/qt_dispose.h"

namespace purrl::platform::qt {

TimerRegistry::~TimerRegistry() {
    // Handles the program still holds must not reach back into a registry that is gone.
    for (const auto& timer : live_) timer->orphan();
}

TimerRef TimerRegistry::schedule(double interval, bool repeats, Action fire) {
    auto timer = std::make_shared<QtTimer>(this, repeats, std::move(fire));
    const double milliseconds = std::isfinite(interval) ? std::clamp(interval * 1000.0, 0.0, double(INT_MAX)) : 0.0;
    live_.insert(timer);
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

void QtTimer::start(int milliseconds) { timer_->start(milliseconds); }

void QtTimer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    timer_->stop();
    // Let go of whatever the callback holds, as NSTimer lets go of its target.
    action_ = nullptr;
    if (registry_) registry_->forget(shared_from_this());
}

void QtTimer::fire() {
    if (!valid_) return;
    const auto keep_alive = shared_from_this();
    const Action action = action_;  // the callback may cancel or drop this timer
    if (!repeats_) invalidate();
    deliver(action);
}

}  // namespace purrl::platform::qt
