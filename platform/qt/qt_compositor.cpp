#include "platform/qt/qt_compositor.h"

#include <QGuiApplication>
#include <QString>

#include "platform/qt/qt_session.h"

#ifdef PURRL_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#endif

namespace purrl::platform::qt {

#ifdef PURRL_HAVE_X11
namespace {

Display* x_display() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

constexpr const char* BLUR_BEHIND = "_KDE_NET_WM_BLUR_BEHIND_REGION";

// A window's property, read when it has the expected type and format and freed when done: at most
// `longest` 32-bit units of it, so whatever another program put there stays bounded.
class Property {
public:
    Property(Display* display, Window window, Atom property, Atom type, int format, long longest) {
        Atom got_type = None;
        int got_format = 0;
        unsigned long after = 0;
        if (XGetWindowProperty(display, window, property, 0, longest, False, type, &got_type, &got_format, &count_,
                               &after, &data_) != Success)
            data_ = nullptr;
        if (got_type != type || got_format != format) count_ = 0;
    }
    ~Property() {
        if (data_) XFree(data_);
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    unsigned long count() const { return data_ ? count_ : 0; }
    // Xlib hands format-32 items as longs (Atom, Window) and format-8 items as chars.
    template <class Item>
    const Item* items() const {
        return reinterpret_cast<const Item*>(data_);
    }

private:
    unsigned char* data_ = nullptr;
    unsigned long count_ = 0;
};

// One window id from a window's property, or None.
Window window_property(Display* display, Window window, Atom property) {
    const Property found(display, window, property, XA_WINDOW, 32, 1);
    return found.count() == 1 ? found.items<Window>()[0] : None;
}

}  // namespace
#endif

bool blur_behind_offered() {
#ifdef PURRL_HAVE_X11
    Display* display = x_display();
    if (!display || !compositor_active()) return false;
    // The window manager lists what it supports on the root window; KWin lists its blur there.
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom blur = XInternAtom(display, BLUR_BEHIND, True);
    if (supported == None || blur == None) return false;
    // A window manager supports some hundreds of things at most.
    const Property atoms(display, DefaultRootWindow(display), supported, XA_ATOM, 32, 4096);
    const Atom* first = atoms.items<Atom>();
    return std::find(first, first + atoms.count(), blur) != first + atoms.count();
#else
    return false;
#endif
}

void ask_for_blur_behind(unsigned long native_window) {
#ifdef PURRL_HAVE_X11
    Display* display = x_display();
    if (!display || native_window == 0) return;
    // An empty region asks for the blur behind the whole window.
    const Atom blur = XInternAtom(display, BLUR_BEHIND, False);
    XChangeProperty(display, native_window, blur, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
    XFlush(display);
#else
    (void)native_window;
#endif
}

std::string window_manager_name() {
#ifdef PURRL_HAVE_X11
    Display* display = x_display();
    if (!display) return {};
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom name = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (check == None || name == None || utf8 == None) return {};
    // The window manager's own window points to itself; one left behind by a window manager that
    // has gone does not exist any more (Qt ignores the error) or no longer does.
    const Window own = window_property(display, DefaultRootWindow(display), check);
    if (own == None || window_property(display, own, check) != own) return {};
    // A name, not a text.
    const Property found(display, own, name, utf8, 8, 64);
    return std::string(found.items<char>(), found.count());
#else
    return {};
#endif
}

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
