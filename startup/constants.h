#pragma once

// Process-wide constants, fixed once during start-up and read everywhere after.

#include <filesystem>
#include <string>

namespace purrl {

// Which desktop's places and login mechanism the program uses.
enum class HostSystem { MacOS, Linux };

struct Constants {
    HostSystem HOST_SYSTEM = HostSystem::Linux;
    bool IS_ENGLISH = false;
    bool IS_BUNDLED = false;
    std::filesystem::path ROOT;
    std::string APP_VERSION;
    std::string REPORT_EMAIL;
    std::string DONATION_ADDRESS;
    std::filesystem::path LOCK_DIRECTORY;
    std::filesystem::path LOCK_PATH;
    std::filesystem::path LOG_DIRECTORY;
    std::filesystem::path LOG_PATH;
    std::filesystem::path ASSET_DIRECTORY;
    std::filesystem::path APP_ICON_PATH;
    std::string LAUNCH_AGENT_LABEL;
    std::filesystem::path LAUNCH_AGENT_DIRECTORY;
    std::filesystem::path LAUNCH_AGENT_PATH;
    // The label earlier builds registered under, and its file: still found, and replaced by the
    // current one. Empty when the two are the same.
    std::string FORMER_LAUNCH_AGENT_LABEL;
    std::filesystem::path FORMER_LAUNCH_AGENT_PATH;
    std::filesystem::path SETTINGS_PATH;  // the Qt desktop's settings file; empty when there is no place for it
};

const Constants& constants();
void set_constants(const Constants& fixed);

// The running edition's form of a text: English in the English edition, Korean otherwise.
const char* ui_text(const char* korean, const char* english);

}  // namespace purrl
