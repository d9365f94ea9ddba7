#include "motion/gait.h"

#include <array>
#include <cmath>

namespace purrl::motion {
namespace {

constexpr double FRAME_SECONDS = 1.0 / 60;

// The shipped cats' twelve walk steps and eleven run poses (RUN_FRAMES frames, the first pose held
// for two): the run frame each walk step hands over to, and the walk step each run frame hands over
// to, or -1 where the other gait has no pose close enough (the nearest differs from it more than two
// neighbouring poses of one gait do). tools/cat_frames.py keeps the same tables and checks them
// against the drawings.
constexpr int DRAWN_WALK_STEPS = 12;
constexpr int DRAWN_RUN_POSES = 11;
constexpr std::array<int, DRAWN_WALK_STEPS> WALK_TO_RUN{-1, 9, 8, 8, 8, -1, -1, -1, 8, 8, 8, -1};
constexpr std::array<int, RUN_FRAMES> RUN_TO_WALK{-1, -1, -1, 3, 9, -1, -1, -1, 3, 2, -1, -1};

int wrapped(int value, int count) { return ((value % count) + count) % count; }

}  // namespace

Gait::Gait(CatFrames frames, double width)
    : frames_(frames),
      stride_(STRIDE_SHARE * width),
      run_frames_(frames.run_count > RUN_FRAMES ? frames.run_count : RUN_FRAMES),
      drawn_hand_over_(frames.walk_count == DRAWN_WALK_STEPS && frames.run_count == DRAWN_RUN_POSES) {
    // Standing, with the feet where a step of the walk has them together.
    settle_to_ = frames.walk_count / 4;
}

int Gait::walk_step() const {
    const double within = walk_phase_ - std::floor(walk_phase_);
    const int step = static_cast<int>(within * frames_.walk_count);
    return step < frames_.walk_count ? step : frames_.walk_count - 1;
}

int Gait::run_picture() const {
    const int held = run_frames_ - frames_.run_count;
    return run_frame_ > held ? run_frame_ - held : 0;
}

void Gait::walk_from(int step) {
    mode_ = Mode::Walk;
    // The middle of the step: a little more or less distance keeps it.
    walk_phase_ = (step + 0.5) / frames_.walk_count;
}

void Gait::stand() {
    mode_ = Mode::Stand;
    creeping_ = false;
    stood_at_ = last_distance_;
}

void Gait::start_settling() {
    // To the nearer of the two steps with the feet under the body (a quarter and three quarters
    // into the cycle), the short way round.
    const int step = walk_step();
    const int count = frames_.walk_count;
    const int first = count / 4;
    const int second = (3 * count) / 4;
    auto apart = [count](int a, int b) {
        const int d = wrapped(a - b, count);
        return d < count - d ? d : count - d;
    };
    settle_to_ = apart(step, first) <= apart(step, second) ? first : second;
    if (step == settle_to_)
        stand();
    else
        mode_ = Mode::Settle;
}

FrameChoice Gait::next(double distance, double speed, double now, double hop_lift) {
    if (!started_) {
        started_ = true;
        last_distance_ = distance;
        last_change_ = now;
        stood_at_ = std::isfinite(distance) ? distance : 0;
    }
    const double moved = std::isfinite(distance) ? distance - last_distance_ : 0;
    if (std::isfinite(distance)) last_distance_ = distance;
    // The run and the settling move on by at most one pose a frame, however late the frame.
    const bool frame_passed = now - last_change_ >= FRAME_SECONDS / 2;
    const bool can_walk = frames_.walk_count > 0 && stride_ > 0 && std::isfinite(speed);
    const bool can_run = can_walk && frames_.run_count > 0;

    if (can_walk) {
        switch (mode_) {
            case Mode::Stand:
                if (speed > WALK_FROM_STAND) {
                    walk_from(settle_to_);
                } else if (std::isfinite(distance) &&
                           std::abs(distance - stood_at_) > STAND_DRIFT_STEPS * stride_ / frames_.walk_count) {
                    walk_from(settle_to_);
                    creeping_ = true;
                }
                break;
            case Mode::Settle:
                if (speed > WALK_FROM_STAND) {
                    mode_ = Mode::Walk;
                } else if (frame_passed) {
                    const int step = walk_step();
                    const int ahead = wrapped(settle_to_ - step, frames_.walk_count);
                    const int by = ahead <= frames_.walk_count - ahead ? 1 : -1;
                    walk_from(wrapped(step + by, frames_.walk_count));
                    if (walk_step() == settle_to_)
                        stand();
                    else
                        mode_ = Mode::Settle;
                    last_change_ = now;
                }
                break;
            case Mode::Walk:
                walk_phase_ += moved / stride_;
                if (speed > WALK_FROM_STAND) creeping_ = false;
                break;
            case Mode::Run:
                if (frame_passed) {
                    run_frame_ = (run_frame_ + 1) % run_frames_;
                    last_change_ = now;
                }
                break;
        }

        if (mode_ == Mode::Walk && speed < STAND_BELOW && !creeping_) {
            start_settling();
            last_change_ = now;
        } else if (mode_ == Mode::Walk && can_run && speed > RUN_ABOVE) {
            // Into the run where a step looks like a pose of it; past the walk's limit at the next
            // such step, as the walk would have reached it.
            const int step = walk_step();
            int entry = -1;
            if (!drawn_hand_over_) {
                entry = step * run_frames_ / frames_.walk_count;
            } else if (WALK_TO_RUN[static_cast<std::size_t>(step)] >= 0) {
                entry = WALK_TO_RUN[static_cast<std::size_t>(step)];
            } else if (speed > WALK_LIMIT) {
                for (int ahead = 1; entry < 0; ++ahead)
                    entry = WALK_TO_RUN[static_cast<std::size_t>((step + ahead) % DRAWN_WALK_STEPS)];
            }
            if (entry >= 0) {
                mode_ = Mode::Run;
                run_frame_ = entry;
                last_change_ = now;
            }
        } else if (mode_ == Mode::Run && speed < WALK_BELOW) {
            int exit = -1;
            if (!drawn_hand_over_) {
                exit = run_frame_ * frames_.walk_count / run_frames_;
            } else if (RUN_TO_WALK[static_cast<std::size_t>(run_frame_)] >= 0) {
                exit = RUN_TO_WALK[static_cast<std::size_t>(run_frame_)];
            } else if (speed < STAND_BELOW) {
                // Stopping with no time to finish the stride: the walk step the run comes to next.
                for (int ahead = 1; exit < 0; ++ahead)
                    exit = RUN_TO_WALK[static_cast<std::size_t>((run_frame_ + ahead) % RUN_FRAMES)];
            }
            if (exit >= 0) {
                walk_from(exit);
                if (speed < STAND_BELOW) start_settling();
                last_change_ = now;
            }
        }
    }

    if (frames_.has_air && hop_lift > 0) return {FrameKind::Air, 0};
    if (!can_walk) return {};
    switch (mode_) {
        case Mode::Stand:
            return {};
        case Mode::Run:
            return {FrameKind::Run, run_picture()};
        case Mode::Settle:
        case Mode::Walk:
            break;
    }
    return {FrameKind::Walk, walk_step()};
}

}  // namespace purrl::motion
