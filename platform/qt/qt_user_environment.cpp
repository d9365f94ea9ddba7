/*
 * Keeps one process-wide list of overridden environment variables, each with the program's value
 * and the session's, and swaps the whole list over and back around a call.
 */
#include "platform/qt/qt_user_environment.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

namespace purrl::platform::qt {
namespace {

struct Setting {
    std::string name;
    QByteArray ours;
    std::optional<QByteArray> users;  // absent: the session did not set it
};

std::vector<Setting>& settings() {
    static std::vector<Setting> all;
    return all;
}

void put(const std::string& name, const std::optional<QByteArray>& value) {
    if (value) {
        qputenv(name.c_str(), *value);
    } else {
        qunsetenv(name.c_str());
    }
}

}  // namespace

void set_for_this_program(const char* name, const char* value) {
    std::optional<QByteArray> users;
    // Unset and empty are kept apart: put() later removes a variable the user never had, rather
    // than leaving it set to nothing.
    if (qEnvironmentVariableIsSet(name)) users = qgetenv(name);
    settings().push_back({name, value, users});
    qputenv(name, value);
}

bool with_user_environment(const std::function<bool()>& start) {
    for (const Setting& setting : settings()) put(setting.name, setting.users);
    const bool started = start();
    for (const Setting& setting : settings()) put(setting.name, setting.ours);
    return started;
}

}  // namespace purrl::platform::qt
