#pragma once

// Which of a cat's pictures to show in a frame: a step of its walk cycle, chosen by the distance
// it has covered so the paws keep pace with the ground whatever the speed, its pose for the air
// while a hop lifts it, or its still picture when it brings no others.

namespace purrl::motion {

// One walk cycle carries the cat this share of its picture's width, about one body length (the
// picture holds the tail too): the frames are drawn so that a paw on the ground sweeps back exactly
// as far as the body moves on (tools/cat_frames.py). Shorter, the legs would whirl at the dash and
// a frame would skip poses of the cycle.
inline constexpr double STRIDE_SHARE = 0.65;

// The pictures a cat brings besides its still one.
struct CatFrames {
    int walk_count = 0;    // steps of one walk cycle; 0 when it has none
    bool has_air = false;  // a pose for the air
};

enum class FrameKind { Still, Walk, Air };

struct FrameChoice {
    FrameKind kind = FrameKind::Still;
    int step = 0;  // which step of the walk cycle, for FrameKind::Walk
    bool operator==(const FrameChoice&) const = default;
};

// The picture for a cat `width` points wide that has walked `distance` points since it set out,
// while the hops lift it `hop_lift` points (0 on the ground). Without an air pose a lifted cat
// keeps stepping; without a walk cycle it keeps its still picture on the ground.
FrameChoice choose_frame(const CatFrames& frames, double width, double distance, double hop_lift);

}  // namespace purrl::motion
