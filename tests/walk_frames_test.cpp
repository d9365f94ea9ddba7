// The walk's pictures: which one a moment of the walk shows, from the distance covered and the
// hops' lift, for cats with a full set of pictures, with some and with none.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "motion/jumps.h"
#include "motion/pacing.h"
#include "motion/walk_frames.h"

namespace purrl::testing {
namespace {

using motion::CatFrames;
using motion::choose_frame;
using motion::FrameChoice;
using motion::FrameKind;

// A cat 150 points wide walks one stride per cycle; eight steps make an eighth of a stride each.
constexpr double WIDTH = 150;
constexpr double STRIDE = motion::STRIDE_SHARE * WIDTH;

struct FrameCase {
    std::string name;
    CatFrames frames;
    double distance;
    double hop_lift;
    FrameChoice expected;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class ChooseFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ChooseFrame, PicksThePictureForTheDistanceAndTheLift) {
    const FrameCase& c = GetParam();
    EXPECT_EQ(choose_frame(c.frames, WIDTH, c.distance, c.hop_lift), c.expected);
}

const CatFrames FULL{8, true};
const CatFrames SIX_STEPS{6, false};
const CatFrames NONE{0, false};
const CatFrames AIR_ONLY{0, true};

FrameChoice walk(int step) { return {FrameKind::Walk, step}; }
const FrameChoice AIR{FrameKind::Air, 0};
const FrameChoice STILL{FrameKind::Still, 0};

INSTANTIATE_TEST_SUITE_P(
    WalkFrames, ChooseFrame,
    ::testing::Values(
        FrameCase{"setting_out", FULL, 0, 0, walk(0)},
        FrameCase{"just_short_of_the_second_step", FULL, STRIDE / 8 - 0.01, 0, walk(0)},
        FrameCase{"on_the_second_step", FULL, STRIDE / 8, 0, walk(1)},
        FrameCase{"half_a_cycle", FULL, STRIDE / 2, 0, walk(4)},
        FrameCase{"last_step_of_the_cycle", FULL, STRIDE - 0.01, 0, walk(7)},
        FrameCase{"a_whole_cycle_starts_again", FULL, STRIDE, 0, walk(0)},
        FrameCase{"far_along", FULL, 22.22 * STRIDE, 0, walk(1)},  // 0.22 of a cycle is step 1
        FrameCase{"behind_the_start", FULL, -30, 0, walk(0)},
        FrameCase{"lifted_by_a_hop", FULL, STRIDE / 2, 0.01, AIR},
        FrameCase{"high_in_a_hop", FULL, 1000, 132, AIR},
        FrameCase{"landing_dip_is_on_the_ground", FULL, STRIDE / 2, -3, walk(4)},
        FrameCase{"six_steps_divide_the_cycle_in_six", SIX_STEPS, 0.85 * STRIDE, 0, walk(5)},
        FrameCase{"no_air_pose_keeps_stepping_in_the_air", SIX_STEPS, 0.18 * STRIDE, 60, walk(1)},
        FrameCase{"no_pictures_on_the_ground", NONE, 100, 0, STILL},
        FrameCase{"no_pictures_in_the_air", NONE, 100, 60, STILL},
        FrameCase{"air_pose_alone_on_the_ground", AIR_ONLY, 100, 0, STILL},
        FrameCase{"air_pose_alone_in_the_air", AIR_ONLY, 100, 60, AIR}),
    [](const auto& info) { return info.param.name; });

TEST(WalkFrames, TheStepsFollowTheDistanceWhateverTheSpeed) {
    // The same 200 points covered slowly (a thousand small moves) and quickly (forty big ones):
    // wherever the two are at the same distance, they show the same step, and the slow walk goes
    // through every step in order, one cycle per stride.
    std::vector<int> slow_steps;
    int changes = 0;
    for (int i = 0; i <= 1000; ++i) {
        const FrameChoice choice = choose_frame(FULL, WIDTH, i / 5.0, 0);
        if (!slow_steps.empty() && choice.step != slow_steps.back()) {
            ++changes;
            EXPECT_EQ(choice.step, (slow_steps.back() + 1) % 8) << "at " << i / 5.0 << " points";
        }
        slow_steps.push_back(choice.step);
    }
    EXPECT_EQ(changes, static_cast<int>(200 / (STRIDE / 8)));  // every step begun after the first
    for (int i = 0; i <= 40; ++i) EXPECT_EQ(choose_frame(FULL, WIDTH, 5.0 * i, 0).step, slow_steps[25 * i]);
}

// The stride is about a body length (the picture holds the tail too), and even at the dash over
// a wide screen a frame moves the legs on by little more than one pose: none is skipped in a blur.
TEST(WalkFrames, TheLegsKeepANaturalPaceAtTheFastestPlan) {
    EXPECT_GE(STRIDE, 0.55 * WIDTH);
    EXPECT_LE(STRIDE, 0.75 * WIDTH);
    // The fastest approach and the fastest dash the plans allow.
    motion::PacePlan plan;
    plan.slow_start = 0.27;
    plan.slow_duration = 0.17;
    plan.burst_duration = 0.10;
    plan.pre_distance = 0.27 * 1.13;
    plan.slow_distance = 0.003;
    plan.burst_distance = 0.25;
    constexpr double TRAVEL_SECONDS = 6.3;
    constexpr double FRAME = 1.0 / 60;
    const double crossing = 1440 + 2 * WIDTH;
    double most = 0;
    for (double t = 0; t + FRAME <= TRAVEL_SECONDS; t += FRAME) {
        const double moved = crossing * (motion::paced_progress(plan, (t + FRAME) / TRAVEL_SECONDS) -
                                         motion::paced_progress(plan, t / TRAVEL_SECONDS));
        most = std::max(most, moved / STRIDE * FULL.walk_count);
    }
    EXPECT_GT(most, 1.0);  // the dash is fast
    EXPECT_LE(most, 1.5) << "poses per frame at the dash";
}

TEST(WalkFrames, AWiderCatTakesLongerSteps) {
    // Twice the width, twice the stride: the same share of a cycle at twice the distance.
    for (double distance : {3.0, 17.0, 40.0, 123.0})
        EXPECT_EQ(choose_frame(FULL, 2 * WIDTH, 2 * distance, 0), choose_frame(FULL, WIDTH, distance, 0));
    EXPECT_EQ(choose_frame(FULL, 0, 10, 0), STILL);  // a picture without width has no stride
}

TEST(HopLift, OnlyTheHopsCountNotTheWalkingBobOrTheDip) {
    const motion::JumpPlan plan{{0.30, 0.10, 100.0}, {0.60, 0.10, 80.0}};
    struct Moment {
        double progress;
        double lift;
    };
    for (const Moment m : {Moment{0.21, 0.0}, Moment{0.30, 0.0}, Moment{0.325, 100 * 0.70710678118654752},
                           Moment{0.35, 100.0}, Moment{0.40, 0.0}, Moment{0.41, 0.0}, Moment{0.65, 80.0},
                           Moment{0.95, 0.0}}) {
        EXPECT_NEAR(motion::hop_lift(plan, m.progress), m.lift, 1e-9) << "at " << m.progress;
    }
    // The full lift differs exactly by the walking bob wherever no dip follows a hop.
    EXPECT_NE(motion::jump_height(plan, 0.21), 0.0);
    EXPECT_NEAR(motion::jump_height(plan, 0.35) - motion::hop_lift(plan, 0.35),
                motion::jump_height({}, 0.35), 1e-9);
    // Just after landing, the dip pulls the cat below the line while the hops lift nothing.
    EXPECT_LT(motion::jump_height(plan, 0.41), motion::jump_height({}, 0.41));
}

}  // namespace
}  // namespace purrl::testing
