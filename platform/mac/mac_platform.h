#pragma once

// The AppKit desktop. Kept free of Objective-C so the entry points stay plain C++.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace purrl::platform {

// The main menu's words, in the running edition's language.
struct MainMenuTitles {
    std::string quit;  // the application menu's one item
    std::string edit, cut, copy, paste, select_all;
};

// Creates the application object; call it once, after the lock is taken and the log is open.
std::unique_ptr<Platform> make_mac_platform(const MainMenuTitles& titles);

}  // namespace purrl::platform
