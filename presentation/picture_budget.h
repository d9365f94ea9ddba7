#pragma once

// What one appearance's pictures take in memory once decoded, judged from their headers before any
// of them is read. The shipped cats are 150 x 110 with copies at 300 x 220, 0.33 MB a picture: with
// a walk cycle of twelve steps, a run of twelve poses and a hop of six 10.23 MB together. The
// budget takes such a cat, and a single picture up to about 1600 pixels square; not the hundreds of
// megabytes that pictures at the desktop's largest side would cost.

#include <cstdint>

#include "presentation/asset_listing.h"

namespace purrl {

inline constexpr std::uint64_t APPEARANCE_PICTURE_BYTES = 10 * 1024 * 1024;

// Four bytes a pixel for the picture, its walk cycle, its run, its hop and its air pose, each with its copy at twice
// the size (counted whether or not the screens would read it).
std::uint64_t decoded_picture_bytes(const CatPictureFiles& files);

}  // namespace purrl
