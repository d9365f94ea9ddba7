/*
 * Turns D-Bus signals from logind and the screen savers into calls of the handlers registered per
 * event. The first observer of an event connects its signal; a slot then filters what arrives, and
 * fire() passes the handlers on through deliver(). Session changes also depend on an asynchronous
 * question to logind, whose answer narrows later signals to one session path.
 */
#include "platform/qt/qt_desktop_events.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>

#include "platform/process/callback_guard.h"

namespace purrl::platform::qt {
namespace {

const QString LOGIN1 = QStringLiteral("org.freedesktop.login1");
const QString LOGIN1_PATH = QStringLiteral("/org/freedesktop/login1");
const QString LOGIN1_MANAGER = QStringLiteral("org.freedesktop.login1.Manager");
const QString LOGIN1_SESSION = QStringLiteral("org.freedesktop.login1.Session");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

// The values of an a{sv} map can arrive wrapped in QDBusVariant, which toBool() would read as
// false; the loop also opens a variant inside a variant.
QVariant unwrap(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

// The changed properties: a{sv} from logind, or a{sb}, which is all dbus-send can send.
bool active_became_true(const QVariant& changed) {
    if (changed.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = changed.toMap();
        return map.contains(QStringLiteral("Active")) && unwrap(map.value(QStringLiteral("Active"))).toBool();
    }
    if (changed.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const QDBusArgument argument = changed.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType) return false;
    bool active = false;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QString key;
        argument >> key;
        // The value is read whatever its key: the argument is a cursor, and a skipped value would
        // leave it short of the entry's end.
        const QVariant value = unwrap(argument.asVariant());
        argument.endMapEntry();
        if (key == QLatin1String("Active")) active = value.toBool();
    }
    argument.endMap();
    return active;
}

}  // namespace

bool session_bus_configured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/bus. An empty variable is ruled out
    // first, because QDir takes an empty path as the current directory.
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

void DesktopEvents::observe(SystemEvent event, Action handler) {
    auto& handlers = handlers_[event];
    handlers.push_back(std::move(handler));
    // Only the first handler connects the signal, since one connection serves them all through
    // fire().
    if (handlers.size() == 1) connect_source(event);
}

void DesktopEvents::connect_source(SystemEvent event) {
    // An empty service name: QtDBus would otherwise take signals only from the name's current owner.
    switch (event) {
        case SystemEvent::DidWake: {
            QDBusConnection bus = QDBusConnection::systemBus();
            if (!bus.isConnected()) return;
            bus.connect(QString(), LOGIN1_PATH, LOGIN1_MANAGER, QStringLiteral("PrepareForSleep"), this,
                        SLOT(prepareForSleep(bool)));
            return;
        }
        case SystemEvent::ScreensDidWake:
            return;  // no desktop signal for the displays alone
        case SystemEvent::SessionDidBecomeActive: {
            QDBusConnection bus = QDBusConnection::systemBus();
            if (!bus.isConnected()) return;
            // Matching the first argument drops changes of other interfaces. The path stays open
            // because ours is not known yet; sessionPropertiesChanged() compares it later.
            bus.connect(QString(), QString(), PROPERTIES, QStringLiteral("PropertiesChanged"), {LOGIN1_SESSION},
                        QString(), this, SLOT(sessionPropertiesChanged(QDBusMessage)));
            // Other users' sessions change too; ask logind which one is ours.
            QDBusMessage ask =
                QDBusMessage::createMethodCall(LOGIN1, LOGIN1_PATH, LOGIN1_MANAGER, QStringLiteral("GetSessionByPID"));
            // logind takes the process id as a 32-bit unsigned number; the qint64 from Qt would be
            // sent as another D-Bus type and not match the method.
            ask << static_cast<uint>(QCoreApplication::applicationPid());
            // Asked without waiting, so a slow logind does not hold up the caller.
            auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopEvents::sessionPathFound);
            return;
        }
        case SystemEvent::ScreenIsUnlocked: {
            if (!session_bus_configured()) return;
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (!bus.isConnected()) return;
            bus.connect(QString(), QString(), QStringLiteral("org.freedesktop.ScreenSaver"),
                        QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
            bus.connect(QString(), QString(), QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"),
                        this, SLOT(screenSaverActiveChanged(bool)));
            return;
        }
    }
}

// Handlers go out in the order they were added; one added during the loop has to wait for the next
// signal.
void DesktopEvents::fire(SystemEvent event) {
    const auto found = handlers_.find(event);
    if (found == handlers_.end()) return;
    const std::vector<Action> handlers = found->second;  // a handler may add observers
    for (const Action& handler : handlers) deliver(handler);
}

// logind sends true just before sleep and false after waking.
void DesktopEvents::prepareForSleep(bool starting) {
    if (!starting) fire(SystemEvent::DidWake);
}

void DesktopEvents::screenSaverActiveChanged(bool active) {
    if (!active) fire(SystemEvent::ScreenIsUnlocked);
}

void DesktopEvents::sessionPropertiesChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != LOGIN1_SESSION) return;
    if (!own_session_path_.isEmpty() && message.path() != own_session_path_) return;
    if (active_became_true(arguments[1])) fire(SystemEvent::SessionDidBecomeActive);
}

void DesktopEvents::sessionPathFound(QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    // A failed call leaves the path empty, so every session's signals keep counting. The watcher
    // is deleted later because it is still emitting finished().
    if (reply.isValid()) own_session_path_ = reply.value().path();
    call->deleteLater();
}

}  // namespace purrl::platform::qt
