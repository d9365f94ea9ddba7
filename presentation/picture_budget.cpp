/*
 * Adds each picture to its double-size copy and sums the pairs, so an empty list or a missing air
 * pose adds nothing.
 */
#include "presentation/picture_budget.h"

namespace purrl {
namespace {

// Widening the width first keeps the product in 64 bits; 150 x 110 gives 66,000 bytes.
std::uint64_t pixel_bytes(png::PixelSize size) { return std::uint64_t{size.width} * size.height * 4; }

std::uint64_t with_copy(const FrameFile& file) { return pixel_bytes(file.size) + pixel_bytes(file.double_size); }

}  // namespace

std::uint64_t decoded_picture_bytes(const CatPictureFiles& files) {
    std::uint64_t total = with_copy(files.still);
    for (const FrameFile& step : files.walk) total += with_copy(step);
    for (const FrameFile& pose : files.run) total += with_copy(pose);
    for (const FrameFile& pose : files.hop) total += with_copy(pose);
    if (files.air) total += with_copy(*files.air);
    return total;
}

}  // namespace purrl
