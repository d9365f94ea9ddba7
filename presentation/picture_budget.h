#pragma once

// What one appearance's pictures take in memory once decoded, judged from their headers before any
// of them is read. The shipped cats are 150 x 110 with copies at 300 x 220: with a walk cycle of
// eight steps and the air pose 3.3 MB together, and 5.9 MB with the most steps a cycle may have.
// The budget takes such a cat with room to spare, and a single picture up to about 1400 pixels
// square; not the hundreds of megabytes that pictures at the desktop's largest side would cost.

#include <cstdint>

#include "presentation/asset_listing.h"

namespace purrl {

inline constexpr std::uint64_t APPEARANCE_PICTURE_BYTES = 8 * 1024 * 1024;

// Four bytes a pixel for the picture, its walk cycle and its air pose, each with its copy at twice
// the size (counted whether or not the screens would read it).
std::uint64_t decoded_picture_bytes(const CatPictureFiles& files);

}  // namespace purrl
