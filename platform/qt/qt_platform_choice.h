#pragma once

// Which of Qt's platforms the application runs on. The cat's overlay needs X: only there does a
// window stay above the others at a place of its choosing and let clicks through. A user's
// QT_QPA_PLATFORM that asks for Wayland is for their Qt programs; Purrl runs on Xwayland beside it
// and hands the value on, as it was, to the programs it starts.

#include <string_view>

namespace purrl::platform::qt {

struct PlatformChoice {
    bool run_on_xcb = false;         // Purrl sets "xcb" for itself
    bool sets_aside_user = false;    // ... over a value the user gave
    bool overlay_without_x = false;  // Wayland is asked for and no X server is there
};

// `user_value` is QT_QPA_PLATFORM as the user left it (empty when unset): a list of platforms
// separated by ';', each maybe followed by ':' and its options. The X display is asked only when
// Wayland is: a connection costs a little, and a desktop may start Xwayland for it.
PlatformChoice choose_platform(std::string_view user_value, bool wayland_session, bool (*x_display_reachable)());

}  // namespace purrl::platform::qt
