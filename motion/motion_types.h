#pragma once

// The per-appearance random plans that all motion depends on, and what a frame asks of them.

#include <vector>

namespace purrl::motion {

// Where the cat walks in, crawls while the joke shows, dashes off and finishes (fractions of the run).
struct PacePlan {
    double slow_start = 0;
    double slow_duration = 0;
    double burst_duration = 0;
    double pre_distance = 0;
    double slow_distance = 0;
    double burst_distance = 0;
};

// One hop: when it leaves the ground (progress), how long it stays up (progress), how high (points).
struct Jump {
    double start = 0;
    double duration = 0;
    double height = 0;
};
using JumpPlan = std::vector<Jump>;

// How the picture is scaled and nudged sideways in one frame.
struct Pose {
    double width_scale = 1;
    double height_scale = 1;
    double sway = 0;
};

}  // namespace purrl::motion
