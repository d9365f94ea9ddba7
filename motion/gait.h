#pragma once

// How the cat moves its legs, frame by frame: it stands when it is nearly still (and creeps on when
// the motion carries it further than half a step), walks at a walking pace and runs above it, and
// is handed from one to the other at poses that look alike.
//
// Walking, the step follows the distance covered: a paw on the ground stays put. Running, the cat
// shows the next pose of its run in each frame whatever its speed (RUN_FRAMES frames a stride, five
// strides a second at 60 frames a second), so its stride grows with its speed: at a dash a pose
// that followed the distance would skip poses, and legs that followed the frames faster would whirl.

#include "motion/walk_frames.h"

namespace purrl::motion {

// Frames one stride of the run takes. A run of fewer poses holds its first for the frames left over.
inline constexpr int RUN_FRAMES = 12;

// The speeds at which the gaits change, in points a second. Between two thresholds of a pair the
// cat keeps the gait it has, so it never flickers between two.
inline constexpr double STAND_BELOW = 36.0;       // nearly still: the cat settles and stands
inline constexpr double WALK_FROM_STAND = 60.0;   // a standing cat sets off
inline constexpr double RUN_ABOVE = 240.0;        // a walking cat breaks into a run, at a pose close to one of the run
inline constexpr double WALK_LIMIT = 330.0;       // faster, the walk would pass more than one step a frame: it runs now
inline constexpr double WALK_BELOW = 180.0;       // a running cat falls back to a walk, at a pose close to one of the walk

// A standing cat that the motion carries on creeps instead, its walk following the ground, once it
// has been carried this share of a walk step: its feet never slide further than that.
inline constexpr double STAND_DRIFT_STEPS = 0.5;

class Gait {
public:
    Gait() = default;
    // A cat `width` points wide with these pictures, standing at the start of its walk.
    Gait(CatFrames frames, double width);

    // The picture for the frame at `now` (seconds, of any clock that only goes forward), when the
    // cat has covered `distance` points since it set out, at `speed` points a second, and a hop
    // lifts it `hop_lift` points (0 on the ground). Called once a frame, in order.
    FrameChoice next(double distance, double speed, double now, double hop_lift);

private:
    enum class Mode { Stand, Settle, Walk, Run };

    int walk_step() const;
    int run_picture() const;
    void walk_from(int step);
    void start_settling();
    void stand();

    CatFrames frames_;
    double stride_ = 0;  // of the walk, in points
    int run_frames_ = 0;
    bool drawn_hand_over_ = false;  // the pictures are the twelve steps and eleven poses the tables know

    Mode mode_ = Mode::Stand;
    double walk_phase_ = 0;  // walk cycles, the fraction gives the step
    int run_frame_ = 0;
    int settle_to_ = 0;      // the step a settling cat is bringing its feet to
    bool started_ = false;
    bool creeping_ = false;  // set off by the drift, not the speed: it does not settle again until it walks
    double stood_at_ = 0;    // the distance at which it last stood
    double last_distance_ = 0;
    double last_change_ = 0;  // when the run or the settling last moved on
};

}  // namespace purrl::motion
