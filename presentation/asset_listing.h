#pragma once

// Which asset files the program uses: the cat pictures and the cat sounds, read from their folders
// at each call (files added or removed while the program runs count from the next use).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/png_file.h"

namespace purrl {

// Names matching "cat*.png" (letter case as written) directly in `folder`, without "-chroma" ones.
bool is_cat_picture_name(const std::string& name);
std::vector<std::filesystem::path> list_cat_pictures(const std::filesystem::path& folder);

// What may come with a cat picture, in a folder named after it (cat1.png: cat1/), out of reach of
// the listing above: the steps of its walk cycle walk-0.png, walk-1.png, ..., the poses of its
// run run-0.png, run-1.png, ... and of its hop hop-0.png, hop-1.png, ... (each numbered from 0),
// its one pose for the air air.png, and a copy of
// each drawn at twice the size, named with "@2x" (walk-0@2x.png; the picture's own is
// still@2x.png). Only plain files whose header is a PNG's count, so that no link, pipe or folder is
// ever opened as a picture; a copy that does not count is left out. A walk cycle, a run or a hop is whole
// or left out whole: a picture that is missing below the highest one there, or does not count,
// drops it, and says why.
struct FrameFile {
    std::filesystem::path path;
    std::filesystem::path double_path;  // empty when there is no copy
    png::PixelSize size;                // as the headers declare; 0 x 0 where there is no PNG header
    png::PixelSize double_size;
};
struct CatPictureFiles {
    FrameFile still;  // the picture itself
    std::vector<FrameFile> walk;
    std::string walk_problem;  // why a cycle that is there was left out; empty when it is whole or absent
    std::vector<FrameFile> run;
    std::string run_problem;   // the same for the run
    std::vector<FrameFile> hop;
    std::string hop_problem;   // and for the hop
    std::optional<FrameFile> air;
};
// The most pictures a walk cycle, a run or a hop may have.
inline constexpr std::size_t MAX_WALK_STEPS = 16;
CatPictureFiles list_cat_picture_files(const std::filesystem::path& picture);

// Names ending in ".m4a" (lower case) directly in `folder`, dot-files included. A missing or
// unreadable folder lists nothing.
bool is_cat_sound_name(const std::string& name);
std::vector<std::filesystem::path> list_cat_sounds(const std::filesystem::path& folder);

}  // namespace purrl
