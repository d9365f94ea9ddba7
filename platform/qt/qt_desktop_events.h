#pragma once

// The desktop's "welcome back" signals on D-Bus: waking from sleep (logind), the screen saver
// going away (freedesktop and GNOME), and our login session becoming active again (logind).
// Without a bus nothing is connected and nothing is said about it.

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <map>
#include <vector>

#include "platform/platform.h"

class QDBusPendingCallWatcher;

namespace purrl::platform::qt {

// Whether this login has a session bus: an address in the environment or the user bus socket.
bool session_bus_configured();

class DesktopEvents final : public QObject {
    Q_OBJECT

public:
    void observe(SystemEvent event, Action handler);

private slots:
    void prepareForSleep(bool starting);
    void screenSaverActiveChanged(bool active);
    void sessionPropertiesChanged(const QDBusMessage& message);
    void sessionPathFound(QDBusPendingCallWatcher* call);

private:
    void connect_source(SystemEvent event);
    void fire(SystemEvent event);

    std::map<SystemEvent, std::vector<Action>> handlers_;
    QString own_session_path_;  // empty until logind names it: then every session counts
};

}  // namespace purrl::platform::qt
