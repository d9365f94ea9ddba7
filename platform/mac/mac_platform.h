#pragma once

// The AppKit desktop. Kept free of Objective-C so the entry points stay plain C++.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace purrl::platform {

// Creates the application object; call it once, after the lock is taken and the log is open.
// `quit_title` names the application menu's one item, in the running edition's words.
std::unique_ptr<Platform> make_mac_platform(const std::string& quit_title);

}  // namespace purrl::platform
