#pragma once

// How the cat moves its legs, frame by frame: it stands when it is nearly still (walking on with
// the ground until its feet are together, and creeping on when the motion would carry its paws
// further than three quarters of a step), walks at a walking pace and runs above it, and is handed from one to the other at
// poses that look alike; in a hop, the hop's poses follow its phase. No paw on the ground moves
// with the cat: the pictures change only where the paws on the ground stay, or leave it.
//
// Walking, the step follows the paws on the ground: the next step shows as soon as it puts them
// nearer the places they were set down than this one does, so none strays more than half a step
// from its place, however the picture is squashed or nudged. Running, the pose follows the
// distance covered, with
// a stride of at least RUN_STRIDE_SHARE of the width; faster than MAX_STRIDES_A_SECOND such strides,
// the run moves on by one pose a frame and its stride grows with the speed instead, so the legs
// never whirl and no pose is skipped. Slower than a natural cadence on the shortest stride, it walks.

#include <array>
#include <limits>

#include "motion/walk_frames.h"
#include "motion/walk_paws.h"

namespace purrl::motion {

inline constexpr double MAX_STRIDES_A_SECOND = 5.0;
// A cat's gallop looks laboured below this many strides a second: slower, it walks.
inline constexpr double NATURAL_RUN_CADENCE = 2.0;

// The speeds at which the gaits change, in points a second. Between two thresholds of a pair the
// cat keeps the gait it has, so it never flickers between two.
inline constexpr double STAND_BELOW = 36.0;      // nearly still: the cat comes to stand
inline constexpr double WALK_FROM_STAND = 60.0;  // a standing cat sets off
inline constexpr double WALK_LIMIT = 330.0;      // faster, the walk would pass more than one step a frame: it runs now
// A running cat falls back to a walk below the natural cadence on the shortest stride (315 points a
// second for a 150-point cat), and a walking cat breaks into a run this much above it, or at the
// walk's limit if that comes first.
inline constexpr double RUN_HYSTERESIS = 1.05;

// A standing cat that the motion carries on creeps instead, its walk following the ground, once a
// paw on the ground would stray this share of a walk step: the sway and the breathing of the
// picture alone move the paws of a standing cat up to about 4 points of 6, and it stays standing
// through them.
inline constexpr double STAND_DRIFT_STEPS = 0.75;

// The hop's poses as drawn (tools/cat_frames.py), by its phase: the push-off, the reach, at the top
// a stretch or on a hop this high a tuck, the way down and the touchdown.
inline constexpr int DRAWN_HOP_POSES = 6;
inline constexpr double HIGH_HOP = 95.0;

// The pose of a hop of `count` poses at this moment of it (in the air).
int hop_pose(int count, const HopMoment& hop);

// Where the picture shows along the way, in points: its left edge, and how much wider than drawn
// (a squash of 1.05 shows it 5 % wider). Not known: the distance covered stands for the left edge.
struct Placement {
    double left = std::numeric_limits<double>::quiet_NaN();
    double scale = 1;
};

class Gait {
public:
    Gait() = default;
    // A cat `width` points wide with these pictures, standing at the start of its walk.
    Gait(CatFrames frames, double width);

    // The picture for the frame at `now` (seconds, of any clock that only goes forward), when the
    // cat has covered `distance` points since it set out, at `speed` points a second, and is where
    // `hop` says in its hops, its picture where `placed` says. Called once a frame, in order.
    FrameChoice next(double distance, double speed, double now, const HopMoment& hop, Placement placed = {});

    // Below this speed a running cat walks; above `run_from` a walking one runs.
    double walk_below() const { return walk_below_; }
    double run_from() const {
        return walk_below_ * RUN_HYSTERESIS < WALK_LIMIT ? walk_below_ * RUN_HYSTERESIS : WALK_LIMIT;
    }

private:
    enum class Mode { Stand, Walk, Run };

    int walk_step() const;
    void walk_from(int step);
    void run_from_pose(int pose);
    bool feet_together();
    bool footfall(int pose) const;
    void stand();
    FrameChoice shown(bool in_air, const HopMoment& hop, bool can_walk) const;
    void move_run_on(double moved, double now);
    const DrawnPaws& paws_of(const FrameChoice& choice) const;
    static bool all_paws_down(int step);
    double paw_x(const DrawnPaw& paw, const Placement& at) const;
    double worst_slide(const DrawnPaws& paws, const Placement& at) const;
    bool follow_paws(const Placement& at);
    void put_paws(const DrawnPaws& paws, const Placement& at);

    CatFrames frames_;
    double stride_ = 0;            // of the walk, in points
    double run_pose_span_ = 0;     // distance one pose of the run covers on the shortest stride
    double run_pose_seconds_ = 0;  // the least time a pose of the run shows
    double walk_below_ = 0;
    bool drawn_hand_over_ = false;  // the pictures are the twelve steps and twelve poses the tables know
    bool drawn_walk_ = false;       // the walk is the twelve steps whose paws WALK_PAWS knows
    double paw_scale_ = 0;          // points of this cat for a point of the drawing

    Mode mode_ = Mode::Stand;
    double walk_phase_ = 0;  // walk cycles, the fraction gives the step
    int run_pose_ = 0;
    double run_part_ = 0;  // how far into its pose the run is, 0 to 1
    int settle_to_ = 0;    // the step with the feet together it stood at, and sets off from
    bool started_ = false;
    bool creeping_ = false;  // set off by the drift, not the speed: it does not settle again until it walks
    bool was_in_air_ = false;
    bool shown_footfall_ = false;  // the last frame showed a run pose with a paw on the ground
    double stood_at_ = 0;          // the distance at which it last stood
    double last_distance_ = 0;
    double last_change_ = 0;  // when the run last moved on
    // Where each paw on the ground was set down, along the way; NaN for a paw in the air.
    std::array<double, PAWS> put_at_{};
};

}  // namespace purrl::motion
