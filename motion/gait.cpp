#include "motion/gait.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace purrl::motion {
namespace {

constexpr double FRAME_SECONDS = 1.0 / 60;
// The most of the next pose's distance a run that could not move on this frame carries over.
constexpr double ALMOST_A_POSE = 0.999;

// The shipped cats' twelve walk steps and twelve run poses: the run pose each walk step hands over
// to, and the walk step each run pose hands over to, or -1 where the other gait has no pose close
// enough. Only run poses with every paw in the air take part, so no paw on the ground jumps.
// tools/cat_frames.py keeps the same tables and checks them against the drawings.
constexpr int DRAWN_RUN_POSES = 12;
constexpr std::array<int, DRAWN_WALK_STEPS> WALK_TO_RUN{-1, 8, 8, 8, 8, -1, -1, 8, 8, 8, 8, 8};
constexpr std::array<int, DRAWN_RUN_POSES> RUN_TO_WALK{-1, -1, -1, -1, -1, -1, -1, -1, 10, -1, -1, -1};
// The run poses with a paw on the ground, each paw in one of them: each shows for one frame, so
// its paw stays put; the poses after it make up the distance.
constexpr std::array<int, 4> RUN_FOOTFALLS{2, 3, 6, 7};
// The run pose in which the leading foreleg lands: where a running cat comes down from a hop.
constexpr int RUN_LANDING_POSE = 2;

// What a picture without a walk's paws has on the ground: nothing the walk keeps in place.
constexpr DrawnPaws NO_PAWS_DOWN{};

// The drawn hop's poses, and where in the hop's phase each begins.
enum HopPose { PUSH_OFF, REACH, STRETCH, TUCK, WAY_DOWN, TOUCHDOWN };
constexpr double REACH_FROM = 0.15;
constexpr double TOP_FROM = 0.38;
constexpr double WAY_DOWN_FROM = 0.58;
constexpr double TOUCHDOWN_FROM = 0.82;

}  // namespace

int hop_pose(int count, const HopMoment& hop) {
    if (count == DRAWN_HOP_POSES) {
        if (hop.phase < REACH_FROM) return PUSH_OFF;
        if (hop.phase < TOP_FROM) return REACH;
        if (hop.phase < WAY_DOWN_FROM) return hop.height >= HIGH_HOP ? TUCK : STRETCH;
        if (hop.phase < TOUCHDOWN_FROM) return WAY_DOWN;
        return TOUCHDOWN;
    }
    // Other hops: their poses in order, spread evenly over the time in the air.
    return std::clamp(static_cast<int>(hop.phase * count), 0, count - 1);
}

Gait::Gait(CatFrames frames, double width)
    : frames_(frames),
      stride_(STRIDE_SHARE * width),
      drawn_hand_over_(frames.walk_count == DRAWN_WALK_STEPS && frames.run_count == DRAWN_RUN_POSES),
      drawn_walk_(frames.walk_count == DRAWN_WALK_STEPS && width > 0),
      paw_scale_(width / DRAWN_WIDTH) {
    put_at_.fill(std::numeric_limits<double>::quiet_NaN());
    if (frames.run_count > 0) {
        const double shortest = RUN_STRIDE_SHARE * width;
        run_pose_span_ = shortest / frames.run_count;
        // One pose a frame, and no more than the most strides a second.
        run_pose_seconds_ = std::max(FRAME_SECONDS, 1 / (MAX_STRIDES_A_SECOND * frames.run_count));
        walk_below_ = NATURAL_RUN_CADENCE * shortest;
    }
    // Standing, with the feet where a step of the walk has them together.
    settle_to_ = frames.walk_count / 4;
}

int Gait::walk_step() const {
    const double within = walk_phase_ - std::floor(walk_phase_);
    const int step = static_cast<int>(within * frames_.walk_count);
    return step < frames_.walk_count ? step : frames_.walk_count - 1;
}

void Gait::walk_from(int step) {
    mode_ = Mode::Walk;
    // The middle of the step: a little more or less distance keeps it.
    walk_phase_ = (step + 0.5) / frames_.walk_count;
}

void Gait::run_from_pose(int pose) {
    mode_ = Mode::Run;
    run_pose_ = pose;
    run_part_ = 0;
}

void Gait::stand() {
    mode_ = Mode::Stand;
    creeping_ = false;
    stood_at_ = last_distance_;
}

bool Gait::feet_together() {
    if (drawn_walk_) {
        // The steps with the feet under the body: the paws on the ground are where the still
        // picture has them, and have strayed no more than half a step from where they were set.
        const int step = walk_step();
        if (step != DRAWN_WALK_STEPS / 4 && step != (3 * DRAWN_WALK_STEPS) / 4) return false;
        settle_to_ = step;
        return true;
    }
    // The first half of the two steps with the feet under the body (a quarter and three quarters
    // into the cycle): the paws on the ground are where the still picture has them, and have
    // moved no more than half a step since that step began.
    const int count = frames_.walk_count;
    for (const int step : {count / 4, (3 * count) / 4}) {
        const double within = (walk_phase_ - std::floor(walk_phase_)) * count - step;
        if (within >= 0 && within < 0.5) {
            settle_to_ = step;
            return true;
        }
    }
    return false;
}

bool Gait::footfall(int pose) const {
    return drawn_hand_over_ && std::find(RUN_FOOTFALLS.begin(), RUN_FOOTFALLS.end(), pose) != RUN_FOOTFALLS.end();
}

const DrawnPaws& Gait::paws_of(const FrameChoice& choice) const {
    if (choice.kind == FrameKind::Still) return STILL_PAWS;
    if (choice.kind == FrameKind::Walk) return WALK_PAWS[static_cast<std::size_t>(choice.step)];
    return NO_PAWS_DOWN;
}

bool Gait::all_paws_down(int step) {
    const DrawnPaws& paws = WALK_PAWS[static_cast<std::size_t>(step)];
    return std::all_of(paws.begin(), paws.end(), [](const DrawnPaw& paw) { return paw.on_ground; });
}

double Gait::paw_x(const DrawnPaw& paw, const Placement& at) const {
    return at.left + paw.place * paw_scale_ * at.scale;
}

// How far from where it was set down the paw that strays furthest would be in this picture, of
// the paws set down that it keeps on the ground; -1 when it keeps none of them there.
double Gait::worst_slide(const DrawnPaws& paws, const Placement& at) const {
    double worst = -1;
    for (std::size_t leg = 0; leg < paws.size(); ++leg) {
        if (!paws[leg].on_ground || std::isnan(put_at_[leg])) continue;
        worst = std::max(worst, std::abs(paw_x(paws[leg], at) - put_at_[leg]));
    }
    return worst;
}

// The walk moves on to its next step when that step keeps the paws on the ground nearer their
// places than this one: with steps drawn 6 points apart, no paw strays further than about 3, and
// the squash and sway of the picture count as much as the distance. False when no paw is down to
// follow, after a hop for one: the distance leads then.
bool Gait::follow_paws(const Placement& at) {
    const int step = walk_step();
    const double here = worst_slide(WALK_PAWS[static_cast<std::size_t>(step)], at);
    const double ahead = worst_slide(WALK_PAWS[static_cast<std::size_t>((step + 1) % DRAWN_WALK_STEPS)], at);
    if (here < 0 || ahead < 0) return false;
    if (ahead < here) walk_phase_ = std::floor(walk_phase_) + (step + 1.5) / DRAWN_WALK_STEPS;
    return true;
}

// A paw that comes down is set where the picture shows it; one that leaves the ground is let go.
void Gait::put_paws(const DrawnPaws& paws, const Placement& at) {
    for (std::size_t leg = 0; leg < paws.size(); ++leg) {
        if (!paws[leg].on_ground)
            put_at_[leg] = std::numeric_limits<double>::quiet_NaN();
        else if (std::isnan(put_at_[leg]))
            put_at_[leg] = paw_x(paws[leg], at);
    }
}

// The run follows the distance, a pose every span of it, but moves on by one pose at most in the
// least time a pose shows; what it could not show is let go, so faster the stride grows instead.
// A pose with a paw on the ground moves on after one frame whatever the distance, and the poses
// after it wait for the distance it did not cover.
void Gait::move_run_on(double moved, double now) {
    run_part_ += std::max(moved, 0.0) / run_pose_span_;
    if (run_part_ < 1 && !footfall(run_pose_)) return;
    if (now - last_change_ < run_pose_seconds_ - FRAME_SECONDS / 2) {
        run_part_ = std::min(run_part_, 1 + ALMOST_A_POSE);
        return;
    }
    run_pose_ = (run_pose_ + 1) % frames_.run_count;
    run_part_ = std::min(run_part_ - 1, ALMOST_A_POSE);
    last_change_ = now;
}

FrameChoice Gait::next(double distance, double speed, double now, const HopMoment& hop, Placement placed) {
    if (!started_) {
        started_ = true;
        last_distance_ = distance;
        last_change_ = now;
        stood_at_ = std::isfinite(distance) ? distance : 0;
    }
    const double moved = std::isfinite(distance) ? distance - last_distance_ : 0;
    if (std::isfinite(distance)) last_distance_ = distance;
    const bool can_walk = frames_.walk_count > 0 && stride_ > 0 && std::isfinite(speed);
    const bool can_run = can_walk && frames_.run_count > 0 && run_pose_span_ > 0;
    const bool in_air = hop.in_air();
    if (!std::isfinite(placed.left) || !std::isfinite(placed.scale)) placed = {last_distance_, 1};

    if (can_walk) {
        switch (mode_) {
            case Mode::Stand: {
                // Carried on, it creeps: its paws would stray too far.
                const double most_drift = STAND_DRIFT_STEPS * stride_ / frames_.walk_count;
                const double strayed = drawn_walk_ ? worst_slide(STILL_PAWS, placed) : -1;
                if (speed > WALK_FROM_STAND) {
                    walk_from(settle_to_);
                } else if (strayed >= 0 ? strayed > most_drift
                                        : std::isfinite(distance) && std::abs(distance - stood_at_) > most_drift) {
                    walk_from(settle_to_);
                    creeping_ = true;
                }
                break;
            }
            case Mode::Walk:
                if (!drawn_walk_ || in_air || !follow_paws(placed)) walk_phase_ += moved / stride_;
                // Touching down, it lands on two paws, not on a step with all four down: the
                // landing's squash eases off over the next frames, and would pull a fore and a
                // hind paw that far apart each its own way.
                if (drawn_walk_ && was_in_air_ && !in_air && all_paws_down(walk_step()))
                    walk_phase_ = std::floor(walk_phase_) + (walk_step() + 1.5) / DRAWN_WALK_STEPS;
                if (speed > WALK_FROM_STAND) creeping_ = false;
                break;
            case Mode::Run:
                // Back on the ground after a hop, the forelegs first.
                if (was_in_air_ && !in_air && drawn_hand_over_ && frames_.hop_count > 0)
                    run_from_pose(RUN_LANDING_POSE);
                else
                    move_run_on(moved, now);
                break;
        }

        // Slowing down, it walks on with the ground until its feet are together, and stands there.
        if (mode_ == Mode::Walk && speed < STAND_BELOW && !creeping_) {
            if (feet_together()) stand();
        } else if (mode_ == Mode::Walk && can_run && speed > run_from()) {
            // Into the run where a step looks like a pose of it; past the walk's limit at the next
            // such step, as the walk would have reached it.
            const int step = walk_step();
            int entry = -1;
            if (!drawn_hand_over_) {
                entry = step * frames_.run_count / frames_.walk_count;
            } else if (WALK_TO_RUN[static_cast<std::size_t>(step)] >= 0) {
                entry = WALK_TO_RUN[static_cast<std::size_t>(step)];
            } else if (speed > WALK_LIMIT) {
                for (int ahead = 1; entry < 0; ++ahead)
                    entry = WALK_TO_RUN[static_cast<std::size_t>((step + ahead) % DRAWN_WALK_STEPS)];
            }
            if (entry >= 0) {
                run_from_pose(entry);
                last_change_ = now;
            }
        } else if (mode_ == Mode::Run && speed < walk_below_ && !shown_footfall_) {
            // Never straight after a pose with a paw on the ground: that paw would jump.
            int exit = -1;
            if (speed < STAND_BELOW) {
                // Stopping dead, with no time to finish the stride: from the air, every paw comes
                // down where the still picture has them.
                stand();
            } else if (!drawn_hand_over_) {
                exit = run_pose_ * frames_.walk_count / frames_.run_count;
            } else {
                exit = RUN_TO_WALK[static_cast<std::size_t>(run_pose_)];
            }
            if (exit >= 0) {
                walk_from(exit);
                last_change_ = now;
            }
        }
    }
    was_in_air_ = in_air;
    const FrameChoice choice = shown(in_air, hop, can_walk);
    shown_footfall_ = choice.kind == FrameKind::Run && footfall(choice.step);
    // In the air nothing is down, whatever picture shows.
    if (drawn_walk_) put_paws(in_air ? NO_PAWS_DOWN : paws_of(choice), placed);
    return choice;
}

FrameChoice Gait::shown(bool in_air, const HopMoment& hop, bool can_walk) const {
    if (in_air && frames_.hop_count > 0) return {FrameKind::Hop, hop_pose(frames_.hop_count, hop)};
    if (in_air && frames_.has_air) return {FrameKind::Air, 0};
    if (!can_walk) return {};
    switch (mode_) {
        case Mode::Stand:
            return {};
        case Mode::Run:
            return {FrameKind::Run, run_pose_};
        case Mode::Walk:
            break;
    }
    return {FrameKind::Walk, walk_step()};
}

}  // namespace purrl::motion
