#include "motion/walk_frames.h"

#include <algorithm>
#include <cmath>

namespace purrl::motion {

FrameChoice choose_frame(const CatFrames& frames, double width, double distance, double hop_lift) {
    if (frames.has_air && hop_lift > 0) return {FrameKind::Air, 0};
    const double stride = STRIDE_SHARE * width;
    if (frames.walk_count <= 0 || !(stride > 0) || !std::isfinite(distance)) return {};
    // Cycles walked so far; the fraction of the current one picks the step. A cat that has not
    // set out yet (or is pushed back) stands at the start of a cycle.
    const double cycles = std::max(distance, 0.0) / stride;
    const double within = cycles - std::floor(cycles);
    const int step = static_cast<int>(within * frames.walk_count);
    return {FrameKind::Walk, step < frames.walk_count ? step : frames.walk_count - 1};
}

}  // namespace purrl::motion
