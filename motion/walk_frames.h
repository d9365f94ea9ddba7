#pragma once

// Which of a cat's pictures to show in a frame: a step of its walk, a pose of its run, its pose for
// the air while a hop lifts it, or its still picture, standing. The walk's steps follow the
// distance covered, so a paw on the ground stays where it was put; the run shows one pose a frame
// (tools/cat_frames.py draws both).

namespace purrl::motion {

// One walk cycle carries the cat this share of its picture's width, about half a body length (the
// picture holds the tail too): the steps are drawn so that a paw on the ground sweeps back exactly
// as far as the body moves on. With twelve steps a step is 6 points of a 150-point cat, so a paw
// on the ground never slides further before the next step puts it back.
inline constexpr double STRIDE_SHARE = 0.48;

// The pictures a cat brings besides its still one.
struct CatFrames {
    int walk_count = 0;    // steps of one walk cycle; 0 when it has none
    int run_count = 0;     // poses of its run; 0 when it has none
    bool has_air = false;  // a pose for the air
};

enum class FrameKind { Still, Walk, Run, Air };

struct FrameChoice {
    FrameKind kind = FrameKind::Still;
    int step = 0;  // which step of the walk or pose of the run
    bool operator==(const FrameChoice&) const = default;
};

}  // namespace purrl::motion
