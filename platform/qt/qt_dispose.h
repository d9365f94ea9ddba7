#pragma once

#include <QObject>

namespace purrl::platform::qt {

// Deletes an object that may be in the middle of sending a signal: later while the event loop
// runs, at once when it does not (nothing would ever delete it).
void dispose(QObject* object);

}  // namespace purrl::platform::qt
