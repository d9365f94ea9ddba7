#pragma once

// The lock file beside the settings file, in the form Qt's lock files have (the holder's pid, the
// program and the host, a line each), so that a program storing through Qt keeps off while we
// write. It is tried once and never waited on: a lock left by a holder that is gone (a pid that is
// not running, our own pid, or older than a few seconds) is taken over; a live one makes this
// store fail and the next one try again.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace purrl::platform {

// Why what stands at the lock's path can never be a lock of ours, naming it: a link, something
// other than a regular file, a file far larger than a lock. Absent for a sane lock or none.
std::optional<std::string> lock_file_problem(const std::filesystem::path& lock);

class SettingsLock {
public:
    // Takes the lock at once or fails at once.
    explicit SettingsLock(std::filesystem::path lock);
    ~SettingsLock();  // gives it up
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool held() const { return !failure_; }
    const std::optional<StoreFailure>& failure() const { return failure_; }

private:
    std::filesystem::path lock_;
    std::optional<StoreFailure> failure_;
};

}  // namespace purrl::platform
