#pragma once

// The pictures a cat walks with besides its still one, read when its appearance starts.

#include <vector>

#include "platform/platform.h"
#include "presentation/asset_listing.h"

namespace purrl {

struct CatFrameImages {
    std::vector<platform::ImageRef> steps;  // the walk cycle, in order; empty when there is none
    platform::ImageRef air;                 // the pose for the air, or absent
};

// Loads the walk cycle and the air pose listed in `files`, each as sharp as the screens allow.
// They stand in for a picture of `size`: a cycle with a step that does not load or differs in
// size is left out whole (the cat glides on its still picture), and so is such an air pose.
CatFrameImages load_cat_frames(platform::Platform& platform, const CatPictureFiles& files, platform::Size size);

}  // namespace purrl
