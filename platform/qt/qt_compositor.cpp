#include "platform/qt/qt_compositor.h"

#include <QGuiApplication>
#include <QString>

#include "platform/qt/qt_session.h"

#ifdef PURRL_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

#include <cstdio>
#endif

namespace purrl::platform::qt {

bool compositor_active() {
    const QString platform = QGuiApplication::platformName();
    // Wayland always composites; on anything else but X we cannot tell and cut to be safe.
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    // So does it when X is only its guest (Xwayland), selection or not.
    if (xwayland_session()) return true;
    if (platform != QLatin1String("xcb")) return false;
#ifdef PURRL_HAVE_X11
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    // A compositing manager owns _NET_WM_CM_S<screen> for as long as it runs.
    char selection[32];
    std::snprintf(selection, sizeof selection, "_NET_WM_CM_S%d", DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection, False);
    return atom != 0 && XGetSelectionOwner(display, atom) != 0;
#else
    return false;
#endif
}

}  // namespace purrl::platform::qt
