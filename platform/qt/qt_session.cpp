#include "platform/qt/qt_session.h"

#include <QGuiApplication>
#include <QString>

namespace purrl::platform::qt {

bool wayland_session() {
    // The session manager says which session this is; without its word, a Wayland socket does.
    const QString session = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (session == QLatin1String("wayland")) return true;
    if (!session.isEmpty()) return false;
    return !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

bool xwayland_session() { return QGuiApplication::platformName() == QLatin1String("xcb") && wayland_session(); }

}  // namespace purrl::platform::qt
