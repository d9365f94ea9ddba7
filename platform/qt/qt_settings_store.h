#pragma once

// The program's stored settings on the Qt desktop: an INI file at a place the start-up chose, read
// and written afresh at each call. Nothing opens the file before it is known to be a regular one of
// a sane size: a named pipe there would otherwise hold the program up for good.

#include <filesystem>
#include <optional>
#include <string>

namespace purrl::platform::qt {

class SettingsStore {
public:
    // An empty path: no place to keep them, and they hold for the run only.
    explicit SettingsStore(std::filesystem::path file);

    // Why the stored settings cannot be read or kept now, naming the file; absent when they can.
    std::optional<std::string> problem() const;

    bool contains(const std::string& key) const;
    double number(const std::string& key) const;  // 0 when the stored value is not a number
    // Keeps the value at once; says why not (naming the file) when it cannot. Without a place to
    // keep it, there is nothing to say: the start said so once.
    std::optional<std::string> store(const std::string& key, double value);

private:
    std::filesystem::path file_;
};

}  // namespace purrl::platform::qt
