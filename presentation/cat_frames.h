#pragma once

// The pictures a cat walks with besides its still one, read when its appearance starts.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "presentation/asset_listing.h"

namespace purrl {

struct CatFrameImages {
    std::vector<platform::ImageRef> steps;  // the walk cycle, in order; empty when there is none
    platform::ImageRef air;                 // the pose for the air, or absent
    std::string walk_problem;               // why a cycle that is there was left out; empty otherwise
};

// Loads the walk cycle and the air pose listed in `files`, each as sharp as the screens allow.
// They stand in for a picture of `size`: a cycle the listing found broken, or with a step that does
// not load or differs in size, is left out whole (the cat glides on its still picture), and so is
// such an air pose.
CatFrameImages load_cat_frames(platform::Platform& platform, const CatPictureFiles& files, platform::Size size);

}  // namespace purrl
