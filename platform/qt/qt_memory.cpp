#include "platform/qt/qt_memory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace purrl::platform::qt {

void return_freed_memory_soon() {
#if defined(__GLIBC__)
    static bool pending = false;
    if (pending || !QCoreApplication::instance()) return;
    pending = true;
    // After the event that hides a window has let go of everything that went with it.
    QTimer::singleShot(0, [] {
        pending = false;
        malloc_trim(0);
    });
#endif
}

}  // namespace purrl::platform::qt
