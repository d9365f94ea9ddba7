#pragma once

// The program's stored settings on the Qt desktop: an INI file at a place the start-up chose, read
// and written afresh at each call. Nothing is opened before it is known to be a regular file of a
// sane size, or a link the user would have made (settings_target.h): a named pipe there would hold
// the program up for good, a link elsewhere would have us write into someone's file. A store never
// waits: it takes the lock beside the file at once or fails, and replaces the file whole.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace purrl::platform::qt {

class SettingsStore {
public:
    // An empty path: no place to keep them, and they hold for the run only.
    explicit SettingsStore(std::filesystem::path file);

    // Why the stored settings cannot be read or kept now, naming the file; absent when they can.
    std::optional<std::string> problem() const;

    bool contains(const std::string& key) const;
    double number(const std::string& key) const;  // 0 when the stored value is not a number
    // Keeps the value at once; says why not when it cannot. Without a place to keep it, there is
    // nothing to say: the start said so once.
    std::optional<StoreFailure> store(const std::string& key, double value);

private:
    std::optional<std::string> stored_text(const std::string& key) const;
    // Why a file that a link names is not one to write: a user's notes rather than settings.
    std::optional<std::string> foreign_target(const std::filesystem::path& target) const;

    std::filesystem::path file_;
};

}  // namespace purrl::platform::qt
