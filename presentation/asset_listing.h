#pragma once

// Which asset files the program uses: the cat pictures and the cat sounds, read from their folders
// at each call (files added or removed while the program runs count from the next use).

#include <filesystem>
#include <string>
#include <vector>

namespace purrl {

// Names matching "cat*.png" (letter case as written) directly in `folder`, without "-chroma" ones.
bool is_cat_picture_name(const std::string& name);
std::vector<std::filesystem::path> list_cat_pictures(const std::filesystem::path& folder);

// Names ending in ".m4a" (lower case) directly in `folder`, dot-files included. A missing or
// unreadable folder lists nothing.
bool is_cat_sound_name(const std::string& name);
std::vector<std::filesystem::path> list_cat_sounds(const std::filesystem::path& folder);

}  // namespace purrl
