#include "motion/jumps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "motion/pacing.h"
#include "platform/process/random.h"

namespace purrl::motion {
namespace {

constexpr double PI = std::numbers::pi;

constexpr int GRID_POINTS = 22;
constexpr double GRID_FIRST = 0.13;
constexpr double GRID_STEP = 0.035;
constexpr double SLOW_PHASE_MARGIN = 0.025;
// Least gap between two starts; on the grid that means four steps or more.
constexpr double MIN_START_GAP = 0.12;

// In phases of a jump (0 = take-off, 1 = touchdown). The dip under the walking line ends a little
// before the landing squash, so the cat is back on its feet while the picture still recovers.
constexpr double CROUCH_LENGTH = 0.24;
constexpr double DIP_END = 1.18;
constexpr double DIP_LENGTH = 0.18;
constexpr double LANDING_END = 1.2;
constexpr double LANDING_LENGTH = 0.2;

bool far_from_all(double point, const std::vector<double>& starts) {
    return std::all_of(starts.begin(), starts.end(),
                       [point](double start) { return std::abs(point - start) >= MIN_START_GAP; });
}

}  // namespace

ProtectedWindow protected_window(const PacePlan& pace) {
    return {pace.slow_start - SLOW_PHASE_MARGIN, pace.slow_start + pace.slow_duration + SLOW_PHASE_MARGIN};
}

std::vector<double> jump_candidates(const PacePlan& pace) {
    const ProtectedWindow window = protected_window(pace);
    std::vector<double> candidates;
    candidates.reserve(GRID_POINTS);
    for (int i = 0; i < GRID_POINTS; ++i) {
        const double point = GRID_FIRST + i * GRID_STEP;  // rounding error kept: starts are these values
        if (point < window.start || point > window.end) candidates.push_back(point);
    }
    return candidates;
}

JumpPlan draw_jump_plan(const PacePlan& pace, Random& random) {
    const auto count = static_cast<std::size_t>(random.integer(2, 4));
    std::vector<double> candidates = jump_candidates(pace);
    random.shuffle(candidates);

    std::vector<double> starts;
    starts.reserve(count);
    for (double point : candidates) {
        if (far_from_all(point, starts)) starts.push_back(point);
        if (starts.size() == count) break;
    }
    // Some orders leave no room for `count` starts; the plan then holds fewer, never under two.
    std::sort(starts.begin(), starts.end());

    JumpPlan plan;
    plan.reserve(starts.size());
    for (double start : starts) {
        const double duration = random.uniform(0.08, 0.19);
        const double height = random.uniform(58.0, 132.0);
        plan.push_back({start, duration, height});
    }
    return plan;
}

double jump_height(std::span<const Jump> plan, double progress) {
    double lift = 1.8 * std::sin(15 * PI * progress);
    // Overlapping jumps add up; the result stays continuous because every term starts and ends at 0.
    for (const Jump& jump : plan) {
        const double phase = (progress - jump.start) / jump.duration;
        if (phase >= 0 && phase <= 1)
            lift += jump.height * std::sin(PI * phase);
        else if (phase > 1 && phase <= DIP_END)
            lift -= 0.1 * jump.height * std::sin(PI * (phase - 1) / DIP_LENGTH);
    }
    return lift;
}

double hop_lift(std::span<const Jump> plan, double progress) {
    double lift = 0;
    for (const Jump& jump : plan) {
        const double phase = (progress - jump.start) / jump.duration;
        if (phase > 0 && phase < 1) lift += jump.height * std::sin(PI * phase);
    }
    return lift;
}

HopMoment hop_moment(std::span<const Jump> plan, double progress) {
    HopMoment moment;
    for (const Jump& jump : plan) {
        const double phase = (progress - jump.start) / jump.duration;
        if (phase > 0 && phase < 1) moment = {phase, jump.height};  // the plan is sorted by start
    }
    return moment;
}

Pose cat_pose(std::span<const Jump> plan, double progress) {
    const double step = std::sin(17 * PI * progress);
    Pose pose{1 + 0.012 * step, 1 - 0.016 * step, 1.2 * std::sin(8.5 * PI * progress)};

    // The first window that holds decides the picture; later jumps wait their turn.
    for (const Jump& jump : plan) {
        const double phase = (progress - jump.start) / jump.duration;
        if (phase >= -CROUCH_LENGTH && phase < 0) {
            const double crouch = ease((phase + CROUCH_LENGTH) / CROUCH_LENGTH);
            pose.width_scale += 0.075 * crouch;
            pose.height_scale -= 0.105 * crouch;
            pose.sway *= 0.35;
            return pose;
        }
        if (phase >= 0 && phase <= 1) {
            const double airborne = std::sin(PI * phase);
            pose.width_scale -= 0.035 * airborne;
            pose.height_scale += 0.055 * airborne;
            pose.sway = 1.8 * airborne;
            return pose;
        }
        if (phase > 1 && phase <= LANDING_END) {
            const double landing = 1 - (phase - 1) / LANDING_LENGTH;
            pose.width_scale += 0.065 * landing;
            pose.height_scale -= 0.09 * landing;
            pose.sway *= 0.25;
            return pose;
        }
    }
    return pose;
}

}  // namespace purrl::motion
