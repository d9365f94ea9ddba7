/*
 * Settles the edition, the run mode and the paths in two steps. read_start_inputs gathers what
 * depends on the process: its environment, home folder and executable. fix_constants then turns
 * those inputs and the build settings into one Constants value. Whether the run is packaged is
 * found in the first step and steers both the resource root and the log folder in the second.
 */
#include "startup/editions.h"

#include <pwd.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "startup/build_settings.h"
#include "startup/failure.h"

namespace purrl {
namespace {

// The launch-at-login label of builds before the program had a reverse-DNS name of its own.
constexpr const char* EARLIER_DEFAULT_LABEL = "com.example.purrl";

// Keeps an unset variable apart from an empty one: unset gives nothing, empty gives an empty
// string. The value is copied, so a later setenv cannot change it.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::filesystem::path home_folder() {
    // A relative HOME would put our files wherever we happen to be started; like an unset one, it
    // gives way to the account's home folder.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    // getpwuid returns null for an account without an entry, and its result lives in static
    // storage, so the folder is copied into the returned path.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir == '/') return entry->pw_dir;
    throw Failure("cannot find the home folder");
}

HostSystem this_system() {
#ifdef __APPLE__
    return HostSystem::MacOS;
#else
    return HostSystem::Linux;
#endif
}

// An empty path means the executable could not be found, which packaged_resources_for takes as not
// packaged rather than as an error.
std::filesystem::path running_executable() {
    std::error_code error;
#ifdef __APPLE__
    // Inside an application bundle this is <App>.app/Contents/MacOS/<exe>, which names the bundle.
    char buffer[PATH_MAX];
    uint32_t size = sizeof buffer;
    if (_NSGetExecutablePath(buffer, &size) != 0) return {};
    auto path = std::filesystem::canonical(buffer, error);
#else
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
    if (!error) return path;
    return {};
}

}  // namespace

bool is_english_edition(const std::optional<std::string>& purrl_language) {
    return purrl_language && *purrl_language == "en";
}

// On Linux, /usr/bin/purrl leads to /usr/share/purrl, provided that has an assets folder. The
// folder checks take an error code, so an unreadable place counts as not packaged instead of
// throwing.
std::optional<std::filesystem::path> packaged_resources_for(HostSystem system, const std::filesystem::path& executable) {
    if (executable.empty()) return std::nullopt;
    const auto folder = executable.parent_path();
    std::error_code error;
    if (system == HostSystem::MacOS) {
        if (folder.filename() != "MacOS" || folder.parent_path().filename() != "Contents") return std::nullopt;
        auto resources = folder.parent_path() / "Resources";
        if (std::filesystem::is_directory(resources, error)) return resources;
        return std::nullopt;
    }
    if (folder.filename() != "bin") return std::nullopt;
    auto resources = folder.parent_path() / "share" / "purrl";
    if (std::filesystem::is_directory(resources / "assets", error)) return resources;
    return std::nullopt;
}

Constants fix_constants(const StartInputs& in) {
    Constants c;
    c.HOST_SYSTEM = in.places.system;
    c.IS_BUNDLED = in.packaged_resources.has_value();
    c.IS_ENGLISH = is_english_edition(in.purrl_language);
    // A package wins over RESOURCEPATH, and that over the source tree. Only a package sets
    // IS_BUNDLED, so a run with RESOURCEPATH logs under ROOT.
    if (in.packaged_resources) {
        c.ROOT = *in.packaged_resources;
    } else if (in.resource_path) {
        c.ROOT = *in.resource_path;
    } else {
        c.ROOT = in.working_tree;
    }
    c.APP_VERSION = PURRL_APP_VERSION;
    c.REPORT_EMAIL = PURRL_REPORT_EMAIL;
    c.DONATION_ADDRESS = PURRL_DONATION_ADDRESS;

    const Places places = places_for(in.places);
    c.LOCK_DIRECTORY = places.lock_directory;
    c.LOCK_PATH = c.LOCK_DIRECTORY / "purrl.lock";
    c.LOG_DIRECTORY = c.IS_BUNDLED ? places.logs_base / (c.IS_ENGLISH ? "Purrl-English" : "Purrl") : c.ROOT / "logs";
    c.LOG_PATH = c.LOG_DIRECTORY / "purrl.log";

    c.ASSET_DIRECTORY = c.ROOT / "assets";
    c.APP_ICON_PATH = c.ASSET_DIRECTORY / "purrl-icon.png";
    c.LAUNCH_AGENT_LABEL = std::string(PURRL_LAUNCH_AGENT_LABEL) + (c.IS_ENGLISH ? ".en" : "");
    c.LAUNCH_AGENT_DIRECTORY = places.launch_agent_directory;
    // The suffix is appended as text: replacing an extension would cut the ".en" off the English
    // label.
    c.LAUNCH_AGENT_PATH = c.LAUNCH_AGENT_DIRECTORY / (c.LAUNCH_AGENT_LABEL + places.launch_agent_suffix);
    // The former label takes the same edition ending, so the English edition looks for
    // com.example.purrl.en and leaves the Korean one's registration alone.
    const std::string former = std::string(EARLIER_DEFAULT_LABEL) + (c.IS_ENGLISH ? ".en" : "");
    if (former != c.LAUNCH_AGENT_LABEL) {
        c.FORMER_LAUNCH_AGENT_LABEL = former;
        c.FORMER_LAUNCH_AGENT_PATH = c.LAUNCH_AGENT_DIRECTORY / (former + places.launch_agent_suffix);
    }
    c.SETTINGS_PATH = places.settings_file;
    return c;
}

StartInputs read_start_inputs() {
    StartInputs in;
    in.places.system = this_system();
    in.places.home = home_folder();
    in.places.xdg_data_home = environment("XDG_DATA_HOME").value_or("");
    in.places.xdg_state_home = environment("XDG_STATE_HOME").value_or("");
    in.places.xdg_config_home = environment("XDG_CONFIG_HOME").value_or("");
    in.purrl_language = environment("PURRL_LANGUAGE");
    in.resource_path = environment("RESOURCEPATH");
    // Needs places.system from above, which decides the folder layout to look for.
    in.packaged_resources = packaged_resources_for(in.places.system, running_executable());
    in.working_tree = PURRL_SOURCE_DIR;
    return in;
}

}  // namespace purrl
