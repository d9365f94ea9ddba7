#pragma once

// Whether something composites the screen. Without a compositor, X shows a translucent window's
// clear pixels as black, so such windows must be cut to their visible pixels instead.

#include <string>

namespace purrl::platform::qt {

bool compositor_active();

// Whether the compositor blurs what lies behind a window that asks for it (KWin does), and the
// asking. Without the blur a translucent window the user reads must be close to opaque.
bool blur_behind_offered();
void ask_for_blur_behind(unsigned long native_window);

// The name the X window manager gives itself ("Weston WM", "KWin"), empty when there is none or
// it is not an X display.
std::string window_manager_name();
// Set on a window's widget, true when the compositor blurs behind it.
inline constexpr const char* BLURRED_BEHIND_PROPERTY = "purrlBlurredBehind";

}  // namespace purrl::platform::qt
