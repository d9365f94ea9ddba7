/*
 * Defers deletion while the calling thread runs an event loop, hiding a widget at once so it does
 * not linger.
 */
#include "platform/qt/qt_dispose.h"

#include <QThread>
#include <QWidget>

namespace purrl::platform::qt {

void dispose(QObject* object) {
    if (!object) return;
    if (QThread::currentThread()->loopLevel() > 0) {
        if (auto* widget = qobject_cast<QWidget*>(object)) widget->hide();
        object->deleteLater();
    } else {
        delete object;
    }
}

}  // namespace purrl::platform::qt
