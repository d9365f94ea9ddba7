#include "motion/pacing.h"

#include <algorithm>

#include "platform/process/random.h"

namespace purrl::motion {
namespace {

// The approach never carries the cat further than this, whatever the factor.
constexpr double PRE_DISTANCE_LIMIT = 0.6;

constexpr double BUBBLE_FADE_IN_START = 0.08;
constexpr double BUBBLE_FADE_IN_LENGTH = 0.08;
constexpr double BUBBLE_FADE_OUT_START = 0.93;
constexpr double BUBBLE_FADE_OUT_LENGTH = 0.07;

}  // namespace

double ease(double value) { return value * value * (3 - 2 * value); }

PacePlan draw_pace_plan(Random& random) {
    PacePlan plan;
    // Each draw in its own statement: the order of draws is part of the plan's identity.
    plan.slow_start = random.uniform(0.27, 0.48);
    plan.slow_duration = random.uniform(0.17, 0.22);
    plan.burst_duration = random.uniform(0.10, 0.15);
    const double approach_factor = random.uniform(1.02, 1.13);  // the approach's average speed
    plan.pre_distance = std::min(PRE_DISTANCE_LIMIT, plan.slow_start * approach_factor);
    plan.slow_distance = random.uniform(0.003, 0.008);
    plan.burst_distance = random.uniform(0.18, 0.25);
    return plan;
}

double paced_progress(const PacePlan& plan, double progress) {
    const double slow_end = plan.slow_start + plan.slow_duration;
    const double burst_end = slow_end + plan.burst_duration;
    const double slow_reached = plan.pre_distance + plan.slow_distance;
    const double after_distance = slow_reached + plan.burst_distance;

    // Strict tests: a boundary belongs to the later segment, where it starts at phase 0.
    if (progress < plan.slow_start) return plan.pre_distance * ease(progress / plan.slow_start);
    if (progress < slow_end)
        return plan.pre_distance + plan.slow_distance * ease((progress - plan.slow_start) / plan.slow_duration);
    if (progress < burst_end)
        return slow_reached + plan.burst_distance * ease((progress - slow_end) / plan.burst_duration);
    return after_distance + (1 - after_distance) * ease((progress - burst_end) / (1 - burst_end));
}

double paced_rate(const PacePlan& plan, double progress) {
    // The slope of ease is 6 u (1 - u); each segment scales it by its distance over its duration.
    auto slope = [](double distance, double duration, double u) { return distance / duration * 6 * u * (1 - u); };
    const double slow_end = plan.slow_start + plan.slow_duration;
    const double burst_end = slow_end + plan.burst_duration;
    const double after_distance = plan.pre_distance + plan.slow_distance + plan.burst_distance;
    if (progress < plan.slow_start) return slope(plan.pre_distance, plan.slow_start, progress / plan.slow_start);
    if (progress < slow_end)
        return slope(plan.slow_distance, plan.slow_duration, (progress - plan.slow_start) / plan.slow_duration);
    if (progress < burst_end)
        return slope(plan.burst_distance, plan.burst_duration, (progress - slow_end) / plan.burst_duration);
    return slope(1 - after_distance, 1 - burst_end, (progress - burst_end) / (1 - burst_end));
}

double bubble_alpha(double progress) {
    if (progress < BUBBLE_FADE_IN_START) return 0;
    if (progress < BUBBLE_FADE_IN_START + BUBBLE_FADE_IN_LENGTH)
        return ease((progress - BUBBLE_FADE_IN_START) / BUBBLE_FADE_IN_LENGTH);
    if (progress > BUBBLE_FADE_OUT_START) return 1 - ease((progress - BUBBLE_FADE_OUT_START) / BUBBLE_FADE_OUT_LENGTH);
    return 1;
}

}  // namespace purrl::motion
