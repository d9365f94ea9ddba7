#pragma once

// One Purrl process per user account, whichever the edition: an exclusive flock on a shared file.

#include <filesystem>
#include <optional>

namespace purrl {

// Returns the open, locked lock file (a descriptor kept open for the life of the process), or nothing
// when another process holds the lock. Throws std::system_error for any other failure.
std::optional<int> acquire_single_instance_lock(const std::filesystem::path& lock_directory,
                                                const std::filesystem::path& lock_path);

}  // namespace purrl
