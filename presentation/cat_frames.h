#pragma once

// The pictures a cat walks, runs and hops with besides its still one, read when its appearance starts.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "presentation/asset_listing.h"

namespace purrl {

struct CatFrameImages {
    std::vector<platform::ImageRef> steps;  // the walk cycle, in order; empty when there is none
    std::vector<platform::ImageRef> run;    // the run's poses, in order; empty when there are none
    std::vector<platform::ImageRef> hop;    // the hop's poses, in order; empty when there are none
    platform::ImageRef air;                 // the pose for the air, or absent
    std::string walk_problem;               // why a cycle that is there was left out; empty otherwise
    std::string run_problem;                // the same for the run
    std::string hop_problem;                // and for the hop
};

// Loads the walk cycle, the run, the hop and the air pose listed in `files`, each as sharp as the screens
// allow. They stand in for a picture of `size`: a series the listing found broken, or with a
// picture that does not load or differs in size, is left out whole (without its walk the cat
// glides on its still picture, without its run it walks all the way, without its hop it shows its
// air pose in the air), and so is such an air pose.
CatFrameImages load_cat_frames(platform::Platform& platform, const CatPictureFiles& files, platform::Size size);

}  // namespace purrl
