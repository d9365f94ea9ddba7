#pragma once

// Which kind of desktop session the program runs in, beyond the windowing system Qt talks to.

namespace purrl::platform::qt {

// True in a Wayland session, from the environment alone: usable before the application exists.
bool wayland_session();

// True when the session is a Wayland one and Qt reaches it through Xwayland. There a clear X window
// still takes the clicks over its whole rectangle, whatever input shape it asks for: the
// compositors route pointer events by the surface Xwayland gives them, not by the X shape.
bool xwayland_session();

// True when the X display named by DISPLAY answers: Qt's X platform would come up there.
bool x_display_reachable();

}  // namespace purrl::platform::qt
