#pragma once

// The way into the process, shared by both entries.

#include <functional>
#include <memory>

#include "platform/platform.h"

namespace purrl {

using PlatformFactory = std::function<std::unique_ptr<platform::Platform>()>;

// Fixes the edition and the paths, answers --help and --version, takes the single-instance lock
// (or hands the command line's request to the Purrl that holds it), opens the log and runs the
// program on the desktop that `make_platform` brings up. Returns the process's exit status.
int start(int argc, const char* const* argv, const PlatformFactory& make_platform);

// Opens the log, installs the handler of unhandled failures and writes the start record.
void configure_logging();

// The handler of failures that nothing else catches: one CRITICAL record, then a failure status.
[[noreturn]] void log_unhandled_exception();

// Brings up the application with one delegate and runs its event loop.
int main_loop(const PlatformFactory& make_platform);

}  // namespace purrl
