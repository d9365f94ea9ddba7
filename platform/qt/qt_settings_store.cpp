#include "platform/qt/qt_settings_store.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>

#include "platform/regular_file.h"
#include "platform/store_failure.h"

namespace purrl::platform::qt {
namespace {

// One number lives there: anything much larger is not our file, and is not read whole into memory.
constexpr off_t LARGEST_SETTINGS_FILE = 64 * 1024;

QString qt_path(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> SettingsStore::problem() const {
    if (file_.empty()) return "no folder to keep settings in: neither XDG_CONFIG_HOME nor the home folder is an absolute path";
    // The store reads the file, and takes a lock file beside it before writing: either one being a
    // pipe or a device would stop the program there.
    for (const std::filesystem::path& path : {file_, std::filesystem::path(file_.string() + ".lock")}) {
        if (const auto instead = files::not_a_regular_file(path)) return path.string() + ": " + *instead;
    }
    struct stat about {};
    if (::stat(file_.c_str(), &about) == 0 && about.st_size > LARGEST_SETTINGS_FILE)
        return file_.string() + ": " + std::to_string(about.st_size) + " bytes, too large for a settings file";
    return std::nullopt;
}

bool SettingsStore::contains(const std::string& key) const {
    if (problem()) return false;
    return QSettings(qt_path(file_), QSettings::IniFormat).contains(QString::fromStdString(key));
}

double SettingsStore::number(const std::string& key) const {
    if (problem()) return 0.0;
    bool number = false;
    const double value = QSettings(qt_path(file_), QSettings::IniFormat).value(QString::fromStdString(key)).toDouble(&number);
    return number ? value : 0.0;
}

std::optional<std::string> SettingsStore::store(const std::string& key, double value) {
    if (file_.empty()) return std::nullopt;
    if (auto why = problem()) return why;
    // A store of its own each time: a settings object remembers its first failure for good, and a
    // store that works again must say so.
    QSettings settings(qt_path(file_), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), value);
    settings.sync();
    if (settings.status() == QSettings::NoError) return std::nullopt;
    return file_.string() + ": " + why_not_stored(file_);
}

}  // namespace purrl::platform::qt
