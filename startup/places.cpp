#include "startup/places.h"

namespace purrl {
namespace {

// An XDG variable counts only when it holds an absolute path; otherwise its default applies.
std::filesystem::path xdg_or(const std::string& value, const std::filesystem::path& fallback) {
    if (!value.empty() && value.front() == '/') return value;
    return fallback;
}

}  // namespace

Places places_for(const PlaceInputs& in) {
    if (in.system == HostSystem::MacOS) {
        const auto library = in.home / "Library";
        return {library / "Application Support" / "Purrl", library / "Logs", library / "LaunchAgents", ".plist", {}};
    }
    const auto config = xdg_or(in.xdg_config_home, in.home / ".config");
    return {xdg_or(in.xdg_data_home, in.home / ".local/share") / "Purrl",
            xdg_or(in.xdg_state_home, in.home / ".local/state"), config / "autostart", ".desktop",
            config.is_absolute() ? config / "Purrl" / "Purrl.conf" : std::filesystem::path{}};
}

}  // namespace purrl
