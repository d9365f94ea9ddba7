#pragma once

// Where Purrl keeps its files on each desktop. One table, two columns:
//
//   role              macOS                                    Linux (XDG base directories)
//   lock file         ~/Library/Application Support/Purrl      $XDG_DATA_HOME/Purrl      (~/.local/share)
//   packaged log      ~/Library/Logs/Purrl[-English]           $XDG_STATE_HOME/Purrl[-English] (~/.local/state)
//   launch at login   ~/Library/LaunchAgents/<label>.plist     $XDG_CONFIG_HOME/autostart/<label>.desktop (~/.config)
//   settings          the system's defaults                    $XDG_CONFIG_HOME/Purrl/Purrl.conf (~/.config)
//
// A development run logs to ROOT/logs on both.

#include <filesystem>
#include <string>

#include "startup/constants.h"

namespace purrl {

struct PlaceInputs {
    HostSystem system = HostSystem::Linux;
    std::filesystem::path home;
    std::string xdg_data_home;    // empty when unset
    std::string xdg_state_home;
    std::string xdg_config_home;
};

struct Places {
    std::filesystem::path lock_directory;
    std::filesystem::path logs_base;               // the edition's folder goes below it
    std::filesystem::path launch_agent_directory;
    std::string launch_agent_suffix;               // ".plist" or ".desktop"
    // The file the Qt desktop keeps the settings in; empty on macOS, and where no absolute folder
    // is named for it (the settings then hold for the run only).
    std::filesystem::path settings_file;
};

Places places_for(const PlaceInputs& inputs);

}  // namespace purrl
