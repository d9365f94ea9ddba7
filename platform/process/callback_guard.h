#pragma once

// Every callback the desktop delivers (timers, menu items, controls, notifications) runs through
// deliver(): a failure that escapes the callback is reported (logged at ERROR by the program) and
// the event loop goes on.

#include <exception>
#include <functional>

namespace purrl::platform {

using FailureReporter = std::function<void(std::exception_ptr)>;

void set_callback_failure_reporter(FailureReporter reporter);
void deliver(const std::function<void()>& callback);

}  // namespace purrl::platform
