/*
 * Probes for a numeric locale with a decimal comma, then switches the whole process in and out of
 * it. Construction leaves the saved locale in force, and destruction restores it.
 */
#pragma once

#include <clocale>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "controls/run_command.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace purrl::testing {

// A locale whose decimal mark is a comma, for LC_NUMERIC. When none is installed one is compiled into
// the test's folder (once; it takes a moment).
class CommaDecimalLocale {
public:
    // Copied into a string at once, since later setlocale calls may overwrite the text behind the
    // returned pointer.
    explicit CommaDecimalLocale(const TempFolder& folder) : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (try_name(name)) return;
        }
        const auto locales = folder / "locales";
        std::filesystem::create_directories(locales);
        try {
            run_command({"localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()});
        } catch (const std::exception&) {
            return;
        }
        // Set before the retry so the new folder is searched, and kept for switch_on(), which
        // looks the name up again.
        locpath_.emplace("LOCPATH", locales.string());
        try_name("de_DE.UTF-8");
    }
    ~CommaDecimalLocale() { switch_off(); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool available() const { return !name_.empty(); }
    // Needs available() first: an empty name would select the environment's locale instead.
    void switch_on() { std::setlocale(LC_NUMERIC, name_.c_str()); }
    void switch_off() { std::setlocale(LC_NUMERIC, saved_.c_str()); }

private:
    bool try_name(const char* name) {
        const bool comma = std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",";
        // Restored whether or not the name matched, but only after the decimal mark is read.
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (comma) name_ = name;
        return comma;
    }
    std::string saved_;
    std::string name_;
    std::optional<ScopedEnv> locpath_;
};

}  // namespace purrl::testing
