#include "platform/qt/qt_session.h"

#include <QGuiApplication>
#include <QString>

#ifdef PURRL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace purrl::platform::qt {

bool wayland_session() {
    // The session manager says which session this is; without its word, a Wayland socket does.
    const QString session = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (session == QLatin1String("wayland")) return true;
    if (!session.isEmpty()) return false;
    return !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

bool xwayland_session() { return QGuiApplication::platformName() == QLatin1String("xcb") && wayland_session(); }

bool x_display_reachable() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
#ifdef PURRL_HAVE_X11
    // A DISPLAY left behind by a session that has gone would end Qt's X platform at its start.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
#endif
    return true;
}

}  // namespace purrl::platform::qt
