#pragma once

// Which of a cat's pictures to show in a frame: a step of its walk, a pose of its run, a pose of
// its hop while a hop lifts it (or its one pose for the air), or its still picture, standing. The
// walk's steps follow the paws on the ground and the run's poses the distance covered, so a paw on
// the ground stays where it was put (tools/cat_frames.py draws them all).

namespace purrl::motion {

// In one walk cycle a paw on the ground sweeps back this share of the picture's width, about half
// a body length (the picture holds the tail too): with twelve steps, 6 points of a 150-point cat a
// step. The walk moves on when a step would put the paws on the ground back nearer where they
// came down, so a paw strays about half of that. Where no paw is down to follow, in the air, a
// cycle follows this much distance.
inline constexpr double STRIDE_SHARE = 0.48;

// The shortest stride of the run, as a share of the picture's width: 157.5 points of a 150-point
// cat, longer than the whole cat, tail and all. Faster than five such strides a second the stride
// grows with the speed instead.
inline constexpr double RUN_STRIDE_SHARE = 1.05;

// The pictures a cat brings besides its still one.
struct CatFrames {
    int walk_count = 0;    // steps of one walk cycle; 0 when it has none
    int run_count = 0;     // poses of its run; 0 when it has none
    int hop_count = 0;     // poses of its hop; 0 when it has none
    bool has_air = false;  // one pose for the air, shown in a hop when there are no hop poses
};

enum class FrameKind { Still, Walk, Run, Air, Hop };

struct FrameChoice {
    FrameKind kind = FrameKind::Still;
    int step = 0;  // which step of the walk or pose of the run or the hop
    bool operator==(const FrameChoice&) const = default;
};

// Where a hop is at this moment: the hop in the air that left the ground last, as far as its
// phase (0 at take-off, 1 at touchdown) and how high it goes (points). Not in the air: `phase` < 0.
struct HopMoment {
    double phase = -1;
    double height = 0;
    bool in_air() const { return phase > 0 && phase < 1; }
};

}  // namespace purrl::motion
