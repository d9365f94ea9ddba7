#pragma once

// The cat's hops: where they go in the run, how high the cat is lifted, and how its picture is
// squashed, stretched and nudged sideways, as functions of progress.

#include <span>
#include <vector>

#include "motion/motion_types.h"
#include "motion/walk_frames.h"

namespace purrl {
class Random;
}

namespace purrl::motion {

// No jump starts in here: the slow phase with a margin on each side, both ends included.
struct ProtectedWindow {
    double start = 0;
    double end = 0;
};
ProtectedWindow protected_window(const PacePlan& pace);

// The grid points a jump may start at, in grid order, less those inside the protected window.
std::vector<double> jump_candidates(const PacePlan& pace);

// Draws one appearance's jumps: how many to aim for, then where, then each one's duration and height.
// Holds two to that many jumps, sorted by start.
JumpPlan draw_jump_plan(const PacePlan& pace, Random& random);

// Points above the walking line: the walking bob, each jump's arc and its landing dip.
double jump_height(std::span<const Jump> plan, double progress);

// Points the hops alone lift the cat: the arcs of the jumps in the air at this moment, without the
// walking bob or the landing dips; 0 while it walks.
double hop_lift(std::span<const Jump> plan, double progress);

// The hop in the air that left the ground last, where it is and how high it goes: when one hop
// takes off before the last lands, the new one shows from its push-off on.
HopMoment hop_moment(std::span<const Jump> plan, double progress);

// The walking pose, or the crouch, air or landing pose of the first jump that claims this moment.
Pose cat_pose(std::span<const Jump> plan, double progress);

}  // namespace purrl::motion
