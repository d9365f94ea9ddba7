#pragma once

// The Qt desktop. Kept free of Qt headers so the entry points stay plain C++.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace purrl::platform {

// Creates the application object; call it once, after the lock is taken and the log is open.
// `desktop_id` names the launcher's desktop entry and `window_class` the class of every window, so
// docks match the windows to that launcher. The settings are kept in `settings_file`, or for the
// run only when it is empty.
std::unique_ptr<Platform> make_qt_platform(int& argc, char** argv, const std::string& desktop_id,
                                           const std::string& window_class, const std::filesystem::path& settings_file);

}  // namespace purrl::platform
