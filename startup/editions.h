#pragma once

// Fixing the edition, the run mode and every path, before anything touches the disk.

#include <filesystem>
#include <optional>
#include <string>

#include "startup/constants.h"
#include "startup/places.h"

namespace purrl {

struct StartInputs {
    PlaceInputs places;
    std::optional<std::string> purrl_language;                 // PURRL_LANGUAGE
    std::optional<std::string> resource_path;                  // RESOURCEPATH
    std::optional<std::filesystem::path> packaged_resources;   // set in a packaged run
    std::filesystem::path working_tree;                        // the top of the source tree
};

// English exactly when the variable holds "en".
bool is_english_edition(const std::optional<std::string>& purrl_language);

// The package's resource folder when `executable` runs from an installed package, else nothing:
// on macOS <App>.app/Contents/MacOS/<exe> with Contents/Resources beside it; on Linux <prefix>/bin/<exe>
// with <prefix>/share/purrl beside it.
std::optional<std::filesystem::path> packaged_resources_for(HostSystem system, const std::filesystem::path& executable);

Constants fix_constants(const StartInputs& inputs);

// The inputs of this process: its environment, its home folder and its executable.
StartInputs read_start_inputs();

}  // namespace purrl
