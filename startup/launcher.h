#pragma once

// Each edition's launcher as the desktop knows it. Docks and task bars match a window to the
// launcher that started it by these two names, so they must agree with packaging/<desktop_id>.desktop.

#include <string>

namespace purrl {

struct Launcher {
    std::string desktop_id;    // the desktop entry's file name without ".desktop"
    std::string window_class;  // the X11 window class, named by the entry's StartupWMClass
};

Launcher launcher_for(bool english);

}  // namespace purrl
