#pragma once

// Which file a settings path stands for. A plain file is itself. A symbolic link is followed only
// where a dotfile manager would put one: to a regular file of the user's own inside the home
// folder. A dangling link, a link to another account's file or to one outside the home, or to
// something that is not a file, is not followed, so nothing is read or written through it.

#include <filesystem>
#include <optional>
#include <string>

namespace purrl::platform {

struct SettingsTarget {
    std::filesystem::path file;          // the file to read and replace; may not exist yet
    std::optional<std::string> problem;  // why the path cannot be used, naming it; then file is empty
};

// The home folder is HOME when absolute, else the account's.
SettingsTarget settings_target(const std::filesystem::path& path, std::size_t largest_file);

}  // namespace purrl::platform
