/*
 * Keeps numbers as text in a settings file, which is read afresh for a lookup or a store rather
 * than cached. Both resolve the configured path first and turn down a link whose target does not
 * read as settings. Lookups treat a refused or unreadable file as if the key were missing, while a
 * store hands back the reason. A store rewrites the text with one value changed and replaces the
 * file.
 */
#include "platform/qt/qt_settings_store.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/settings/file_replacement.h"
#include "platform/files/regular_file.h"
#include "platform/settings/settings_lock.h"
#include "platform/settings/settings_target.h"
#include "platform/settings/settings_text.h"

namespace purrl::platform::qt {
namespace {

// One number lives there: anything much larger is not our file, and is not read whole into memory.
constexpr std::size_t LARGEST_SETTINGS_FILE = 64 * 1024;

// Appended to the whole name: a.conf gives a.conf.lock. Callers pass the configured path, not a
// link's target.
std::filesystem::path lock_of(const std::filesystem::path& file) { return file.string() + ".lock"; }

// The file's text; empty when there is none yet, absent when it cannot be read.
std::optional<std::string> text_of(const std::filesystem::path& file) {
    const auto bytes = files::read_regular(file, LARGEST_SETTINGS_FILE);
    if (bytes) return std::string(bytes->begin(), bytes->end());
    std::error_code error;
    // symlink_status does not follow links, so a dangling one counts as present and gives absent,
    // not empty text.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return std::string();
    return std::nullopt;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<std::string> SettingsStore::problem() const {
    if (file_.empty()) return "no folder to keep settings in: neither XDG_CONFIG_HOME nor the home folder is an absolute path";
    const SettingsTarget target = settings_target(file_, LARGEST_SETTINGS_FILE);
    if (target.problem) return target.problem;
    if (auto why = foreign_target(target.file)) return why;
    return lock_file_problem(lock_of(file_));
}

std::optional<std::string> SettingsStore::stored_text(const std::string& key) const {
    // A lock file problem hides the stored values too, though reading takes no lock itself.
    if (problem()) return std::nullopt;
    const auto text = text_of(settings_target(file_, LARGEST_SETTINGS_FILE).file);
    if (!text) return std::nullopt;
    return general_value(*text, key);
}

std::optional<std::string> SettingsStore::foreign_target(const std::filesystem::path& target) const {
    if (target == file_) return std::nullopt;
    const auto text = text_of(target);
    // An unreadable target passes here; store() stops at it when its own read fails.
    if (!text || reads_as_settings(*text)) return std::nullopt;
    return file_.string() + ": is a symbolic link to " + target.string() + ", which does not read as a settings file; not followed";
}

bool SettingsStore::contains(const std::string& key) const { return stored_text(key).has_value(); }

double SettingsStore::number(const std::string& key) const {
    const auto text = stored_text(key);
    // A missing key and text that is no number both give 0.0; contains() tells a stored 0 from a
    // missing key.
    return text ? number_of(*text).value_or(0.0) : 0.0;
}

std::optional<StoreFailure> SettingsStore::store(const std::string& key, double value) {
    // Without a file the value is dropped and no failure is returned; problem() gives the reason.
    if (file_.empty()) return std::nullopt;
    // Looked at afresh each time: the file may have been replaced by a link since the last store.
    const SettingsTarget target = settings_target(file_, LARGEST_SETTINGS_FILE);
    if (target.problem) return StoreFailure{*target.problem};
    if (auto why = foreign_target(target.file)) return StoreFailure{*why};
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    if (error == std::errc::no_space_on_device) return StoreFailure{file_.parent_path().string(), true};
    if (error) return StoreFailure{file_.parent_path().string() + ": " + error.message()};
    // Taken before the read: the new text is built from the old, so another holder's change in
    // between would be lost.
    const SettingsLock lock(lock_of(file_));
    if (!lock.held()) return lock.failure();
    const auto text = text_of(target.file);
    if (!text) return StoreFailure{target.file.string() + ": cannot be read, so it is not replaced"};
    return replace_file(target.file, with_general_value(*text, key, number_text(value)));
}

}  // namespace purrl::platform::qt
