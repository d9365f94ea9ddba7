// Travel pacing and the bubble's fade: the worked plans, the segment boundaries, the draws, and the
// shape of the travelled fraction over thousands of random plans.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "motion/pacing.h"
#include "platform/process/random.h"
#include "tests/support/scripted_random.h"

namespace purrl::testing {
namespace {

using motion::PacePlan;

// Printed figures are rounded; this is half a unit in the last printed place.
constexpr double SIX_PLACES = 0.5e-6;

// slow_start, slow_duration, burst_duration, approach factor, slow_distance, burst_distance
PacePlan plan_from_draws(const std::vector<double>& draws) {
    ScriptedRandom random;
    random.uniforms.assign(draws.begin(), draws.end());
    return motion::draw_pace_plan(random);
}

const std::vector<double> WORKED_DRAWS{0.35, 0.20, 0.12, 1.08, 0.005, 0.20};
const std::vector<double> LARGEST_DRAWS{0.48, 0.22, 0.15, 1.13, 0.008, 0.25};
const std::vector<double> SMALLEST_DRAWS{0.27, 0.17, 0.10, 1.02, 0.003, 0.18};

TEST(Ease, IsSmoothstepWithoutClamping) {
    const std::vector<std::pair<double, double>> cases{
        {0, 0}, {0.25, 0.15625}, {0.5, 0.5}, {0.75, 0.84375}, {1, 1}, {2, -4}, {-1, 5}};
    for (const auto& [value, expected] : cases) EXPECT_DOUBLE_EQ(motion::ease(value), expected) << "value " << value;
}

TEST(PacePlanDrawing, AsksForTheSixRangesInOrder) {
    ScriptedRandom random;
    motion::draw_pace_plan(random);
    const std::vector<std::pair<double, double>> expected{{0.27, 0.48}, {0.17, 0.22},  {0.10, 0.15},
                                                          {1.02, 1.13}, {0.003, 0.008}, {0.18, 0.25}};
    EXPECT_EQ(random.uniform_ranges, expected);
}

TEST(PacePlanDrawing, EachDrawLandsInItsField) {
    const PacePlan plan = plan_from_draws(LARGEST_DRAWS);
    EXPECT_EQ(plan.slow_start, 0.48);
    EXPECT_EQ(plan.slow_duration, 0.22);
    EXPECT_EQ(plan.burst_duration, 0.15);
    EXPECT_EQ(plan.pre_distance, 0.48 * 1.13);  // the factor itself is not kept
    EXPECT_EQ(plan.slow_distance, 0.008);
    EXPECT_EQ(plan.burst_distance, 0.25);
}

TEST(PacePlanDrawing, ApproachDistanceOfTheNamedPlans) {
    EXPECT_NEAR(plan_from_draws(WORKED_DRAWS).pre_distance, 0.378, 1e-15);
    EXPECT_NEAR(plan_from_draws(LARGEST_DRAWS).pre_distance, 0.5424, 1e-15);
    EXPECT_NEAR(plan_from_draws(SMALLEST_DRAWS).pre_distance, 0.2754, 1e-15);
}

struct PaceCase {
    const std::vector<double>* draws;
    double progress;
    double travelled;
};

TEST(PacedProgress, NamedPlans) {
    const std::vector<PaceCase> cases{
        {&WORKED_DRAWS, 0, 0},           {&WORKED_DRAWS, 0.1, 0.074939},   {&WORKED_DRAWS, 0.175, 0.189},
        {&WORKED_DRAWS, 0.3, 0.357061},  {&WORKED_DRAWS, 0.35, 0.378},     {&WORKED_DRAWS, 0.45, 0.3805},
        {&WORKED_DRAWS, 0.55, 0.383},    {&WORKED_DRAWS, 0.61, 0.483},     {&WORKED_DRAWS, 0.67, 0.583},
        {&WORKED_DRAWS, 0.8, 0.726154},  {&WORKED_DRAWS, 0.9, 0.908331},   {&WORKED_DRAWS, 1, 1},
        // The largest plan: in the slow phase at 0.5, the burst ends at 0.85 with 0.8004 covered.
        {&LARGEST_DRAWS, 0.5, 0.542586}, {&LARGEST_DRAWS, 0.85, 0.8004},   {&LARGEST_DRAWS, 0.9, 0.852148},
        // The smallest plan: already in the burst at 0.5, which ends at 0.54 with 0.4584 covered.
        {&SMALLEST_DRAWS, 0.5, 0.395040}, {&SMALLEST_DRAWS, 0.54, 0.4584}, {&SMALLEST_DRAWS, 0.9, 0.934342},
    };
    for (const PaceCase& c : cases) {
        const PacePlan plan = plan_from_draws(*c.draws);
        EXPECT_NEAR(motion::paced_progress(plan, c.progress), c.travelled, SIX_PLACES)
            << "slow_start " << plan.slow_start << ", progress " << c.progress;
    }
}

// The boundaries of the worked plan, each where the later segment begins at phase 0.
TEST(PacedProgress, BoundaryBelongsToTheLaterSegmentAndNothingJumps) {
    const PacePlan plan = plan_from_draws(WORKED_DRAWS);
    const double slow_end = plan.slow_start + plan.slow_duration;
    const double burst_end = slow_end + plan.burst_duration;
    const double slow_reached = plan.pre_distance + plan.slow_distance;
    const std::vector<std::pair<double, double>> boundaries{
        {plan.slow_start, plan.pre_distance},
        {slow_end, slow_reached},
        {burst_end, slow_reached + plan.burst_distance},
    };
    for (const auto& [boundary, reached] : boundaries) {
        EXPECT_EQ(motion::paced_progress(plan, boundary), reached) << "boundary " << boundary;
        const double just_before = std::nextafter(boundary, 0.0);
        EXPECT_NEAR(motion::paced_progress(plan, just_before), reached, 1e-12) << "boundary " << boundary;
    }
}

// The rate is the slope of the travelled fraction: it matches the change over a small step on each
// side of every moment, in each segment, and the cat is at rest where two segments meet.
TEST(PacedRate, IsTheSlopeOfTheTravelledFraction) {
    for (const auto* draws : {&WORKED_DRAWS, &LARGEST_DRAWS, &SMALLEST_DRAWS}) {
        const PacePlan plan = plan_from_draws(*draws);
        constexpr double H = 1e-7;
        for (double progress = 0.003; progress < 0.997; progress += 0.0071) {
            const double slope = (paced_progress(plan, progress + H) - paced_progress(plan, progress - H)) / (2 * H);
            EXPECT_NEAR(paced_rate(plan, progress), slope, 1e-5 * (1 + std::abs(slope))) << "at " << progress;
        }
        const double slow_end = plan.slow_start + plan.slow_duration;
        for (double rest : {0.0, plan.slow_start, slow_end, slow_end + plan.burst_duration})
            EXPECT_NEAR(paced_rate(plan, rest), 0.0, 1e-12) << "at " << rest;
        EXPECT_NEAR(paced_rate(plan, 1.0), 0.0, 1e-12);
    }
}

TEST(BubbleAlpha, FadesInHoldsAndFadesOut) {
    const std::vector<std::pair<double, double>> cases{
        {0, 0},         {0.05, 0},  {0.08, 0},    {0.1, 0.15625},      {0.12, 0.5},  {0.14, 0.84375}, {0.16, 1},
        {0.5, 1},       {0.93, 1},  {0.95, 0.801749}, {0.965, 0.5}, {0.99, 0.055394}, {1, 0},
    };
    for (const auto& [progress, alpha] : cases)
        EXPECT_NEAR(motion::bubble_alpha(progress), alpha, SIX_PLACES) << "progress " << progress;
}

TEST(BubbleAlpha, EdgesOfTheFades) {
    EXPECT_EQ(motion::bubble_alpha(0.08), 0.0);
    EXPECT_EQ(motion::bubble_alpha(0.16), 1.0);
    EXPECT_EQ(motion::bubble_alpha(0.93), 1.0);
    EXPECT_NEAR(motion::bubble_alpha(1.0), 0.0, 1e-12);
}

// ---- over many random plans

constexpr int PLANS = 3000;
constexpr int STEPS = 4000;
constexpr double STEP = 1.0 / STEPS;
// The fastest segment is the shortest burst over the longest distance, 0.25 in 0.10; the ease
// peaks at 1.5 times a segment's average rate.
constexpr double FASTEST_RATE = 1.5 * 0.25 / 0.10;

TEST(PacedProgressProperties, FromRestToTheEndNeverBackNeverAJump) {
    for (std::uint64_t seed = 1; seed <= PLANS; ++seed) {
        SystemRandom random(seed);
        const PacePlan plan = motion::draw_pace_plan(random);
        SCOPED_TRACE("seed " + std::to_string(seed));

        ASSERT_GE(plan.pre_distance, 0.2754 - 1e-12);
        ASSERT_LE(plan.pre_distance, 0.5424 + 1e-12);
        ASSERT_NEAR(motion::paced_progress(plan, 0.0), 0.0, 1e-12);
        ASSERT_NEAR(motion::paced_progress(plan, 1.0), 1.0, 1e-12);

        double previous = motion::paced_progress(plan, 0.0);
        for (int i = 1; i <= STEPS; ++i) {
            const double progress = static_cast<double>(i) / STEPS;
            const double travelled = motion::paced_progress(plan, progress);
            ASSERT_GE(travelled, previous) << "progress " << progress;
            ASSERT_LE(travelled - previous, FASTEST_RATE * STEP + 1e-12) << "progress " << progress;
            previous = travelled;
        }

        const double slow_end = plan.slow_start + plan.slow_duration;
        for (const double boundary : {plan.slow_start, slow_end, slow_end + plan.burst_duration}) {
            ASSERT_NEAR(motion::paced_progress(plan, std::nextafter(boundary, 0.0)),
                        motion::paced_progress(plan, boundary), 1e-12)
                << "boundary " << boundary;
        }
    }
}

TEST(BubbleAlphaProperties, StaysBetweenZeroAndOneAndChangesSmoothly) {
    // The fastest change is the fade-out: 1.5 / 0.07 per unit of progress.
    constexpr double fastest = 1.5 / 0.07;
    double previous = motion::bubble_alpha(0.0);
    for (int i = 1; i <= STEPS; ++i) {
        const double progress = static_cast<double>(i) / STEPS;
        const double alpha = motion::bubble_alpha(progress);
        ASSERT_GE(alpha, 0.0) << "progress " << progress;
        ASSERT_LE(alpha, 1.0) << "progress " << progress;
        ASSERT_LE(std::abs(alpha - previous), fastest * STEP + 1e-12) << "progress " << progress;
        previous = alpha;
    }
}

}  // namespace
}  // namespace purrl::testing
