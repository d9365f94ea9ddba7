#pragma once

// One Purrl process per user account, whichever the edition: an exclusive flock on a shared file.

#include <filesystem>
#include <optional>
#include <string>

namespace purrl {

struct InstanceLock {
    int fd = -1;  // the open, locked lock file, kept open for the life of the process
    // The flock is the lock; the pid in the file is a courtesy to whoever looks. When it could not be
    // written (a full disk), what and why, for the start to say.
    std::optional<std::string> pid_not_written;
};

// The lock, or nothing when another process holds it. Throws std::system_error for any other
// failure to take it.
std::optional<InstanceLock> acquire_single_instance_lock(const std::filesystem::path& lock_directory,
                                                         const std::filesystem::path& lock_path);

}  // namespace purrl
