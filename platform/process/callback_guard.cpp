/*
 * Keeps one process-wide reporter and runs callbacks inside a catch-all, handing it whatever they
 * throw, or dropping that when none is set.
 */
#include "platform/process/callback_guard.h"

namespace purrl::platform {
namespace {
FailureReporter reporter;
}

void set_callback_failure_reporter(FailureReporter new_reporter) { reporter = std::move(new_reporter); }

void deliver(const std::function<void()>& callback) {
    if (!callback) return;
    try {
        callback();
    } catch (...) {
        if (reporter) reporter(std::current_exception());
    }
}

}  // namespace purrl::platform
