// The yardstick for an always-running desktop toy: a small window that asks the X server where the
// pointer is eight times a second and redraws itself each time, the least such a program costs the
// desktop. Purrl's cost per hour is set against it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    const Window window = XCreateWindow(display, root, 400, 300, 32, 32, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, window);
    const GC pen = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, pen, BlackPixel(display, screen));
    for (unsigned step = 0;; ++step) {
        Window under, child;
        int root_x, root_y, x, y;
        unsigned buttons;
        XQueryPointer(display, root, &under, &child, &root_x, &root_y, &x, &y, &buttons);
        XClearWindow(display, window);
        XFillRectangle(display, window, pen, static_cast<int>(step % 2) * 16, 8, 16, 16);
        XFlush(display);
        const timespec eighth{0, 125'000'000};
        nanosleep(&eighth, nullptr);
    }
}
