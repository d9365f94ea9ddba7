#pragma once

// The likely reason a settings file could not be written, as the system words it, for a store
// that only says that it failed.

#include <filesystem>
#include <string>

namespace purrl::platform {

std::string why_not_stored(const std::filesystem::path& file);

// Whether the file system that holds the file's folder has no room left for us.
bool no_space_left(const std::filesystem::path& file);

}  // namespace purrl::platform
