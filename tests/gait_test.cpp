// The cat's gait, frame by frame: which picture it shows from the distance it has covered, its
// speed and the time, for the shipped layout of pictures (twelve walk steps, eleven run poses, an
// air pose) and for cats that bring fewer.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "motion/gait.h"
#include "motion/jumps.h"

namespace purrl::testing {
namespace {

using motion::CatFrames;
using motion::FrameChoice;
using motion::FrameKind;
using motion::Gait;

constexpr double WIDTH = 150;
constexpr double STEP = motion::STRIDE_SHARE * WIDTH / 12;  // the distance of one walk step
constexpr double FRAME = 1.0 / 60;
const CatFrames SHIPPED{12, 11, true};

FrameChoice walk(int step) { return {FrameKind::Walk, step}; }
FrameChoice run(int pose) { return {FrameKind::Run, pose}; }
const FrameChoice STILL{};
const FrameChoice AIR{FrameKind::Air, 0};

// Feeds a gait frame after frame, at 60 frames a second, the cat moving at `speed` points a second.
struct Walker {
    Gait gait;
    double distance = 0;
    double now = 0;
    explicit Walker(CatFrames frames = SHIPPED) : gait(frames, WIDTH) {}
    FrameChoice frame(double speed, double lift = 0, double seconds = FRAME) {
        now += seconds;
        distance += speed * seconds;
        return gait.next(distance, speed, now, lift);
    }
};

TEST(Gait, StandsStillThenWalksStepByStepWithTheDistance) {
    Walker cat;
    EXPECT_EQ(cat.gait.next(0, 0, 0, 0), STILL);
    EXPECT_EQ(cat.frame(0), STILL);
    // Setting off at 120 points a second (2 a frame), from the step with the feet together, half
    // way through it: one step every three frames.
    std::vector<FrameChoice> seen;
    for (int i = 0; i < 9; ++i) seen.push_back(cat.frame(120));
    const std::vector<FrameChoice> expected{walk(3), walk(3), walk(4), walk(4), walk(4),
                                            walk(5), walk(5), walk(5), walk(6)};
    EXPECT_EQ(seen, expected);
    // However the same distance is covered, in small moves or big ones, it is the same step.
    Gait slow(SHIPPED, WIDTH);
    slow.next(0, 0, 0, 0);
    slow.next(0, 0, FRAME, 0);
    double now = 2 * FRAME;
    slow.next(2, 120, now, 0);  // sets off at the same distance
    for (double d = 2; d < cat.distance; d += 0.25) slow.next(d, 70, now += FRAME, 0);
    EXPECT_EQ(slow.next(cat.distance, 70, now + FRAME, 0), cat.gait.next(cat.distance, 70, cat.now + FRAME, 0));
}

TEST(Gait, NearlyStillItBringsItsFeetTogetherAStepAFrameAndStands) {
    struct Case {
        double walked;            // points walked from the standing start before it slows down
        FrameChoice deciding;     // the frame it finds itself nearly still
        std::vector<FrameChoice> then;
    };
    // The standing start is the middle of step 3; every STEP further is the next step.
    for (const Case& c : {Case{2 * STEP, walk(5), {walk(4), STILL}},            // back to step 3
                          Case{4 * STEP, walk(7), {walk(8), STILL}},            // on to step 9
                          Case{0.3 * STEP, STILL, {STILL}},                     // already there
                          Case{9 * STEP, walk(0), {walk(1), walk(2), STILL}}}) {  // on to step 3
        Walker cat;
        cat.frame(0);
        cat.gait.next(0.001, 100, cat.now += FRAME, 0);
        cat.gait.next(c.walked, 100, cat.now += FRAME, 0);
        cat.distance = c.walked;
        EXPECT_EQ(cat.frame(10), c.deciding) << "after " << c.walked << " points";
        std::vector<FrameChoice> seen;
        for (std::size_t i = 0; i <= c.then.size(); ++i) seen.push_back(cat.frame(10));
        std::vector<FrameChoice> expected = c.then;
        expected.push_back(STILL);  // and stays standing
        EXPECT_EQ(seen, expected) << "after " << c.walked << " points";
        // Setting off again from where its feet are together.
        const FrameChoice off = cat.frame(90);
        EXPECT_TRUE(off == walk(3) || off == walk(9)) << "after " << c.walked << " points";
    }
}

// The motion can carry a nearly still cat on slowly; standing, its feet would slide with it.
TEST(Gait, AStandingCatCarriedOnCreepsWithItsWalk) {
    Walker cat;
    cat.frame(0);
    // At about 12 points a second (a fifth of a point a frame) it stands for half a step's distance...
    const double creep = 12.345;
    int standing_frames = 0;
    FrameChoice choice = cat.frame(creep);
    for (; choice == STILL && standing_frames < 100; choice = cat.frame(creep)) ++standing_frames;
    EXPECT_EQ(standing_frames, 14);  // 14 frames carry it 2.9 points, the next past 3, half a step
    EXPECT_EQ(choice, walk(3));
    // ...then its walk follows the ground, however slow: no settling back between the steps.
    const double set_off = cat.distance;
    for (int i = 0; i < 300; ++i) {
        choice = cat.frame(creep);
        const int step = (3 + static_cast<int>((cat.distance - set_off) / STEP + 0.5)) % 12;
        ASSERT_EQ(choice, walk(step)) << cat.distance - set_off << " points on";
    }
    // Once it has walked at a walking pace, slowing down brings it to stand again.
    cat.frame(100);
    cat.frame(10);
    for (int i = 0; i < 4; ++i) choice = cat.frame(10);
    EXPECT_EQ(choice, STILL);
}

TEST(Gait, RunsOnePoseAFrameTwelveFramesAStrideWhateverTheSpeed) {
    for (double speed : {400.0, 1000.0, 1800.0}) {
        Walker cat;
        cat.frame(0);
        std::vector<int> poses;
        for (int i = 0; i < 24; ++i) {
            const FrameChoice choice = cat.frame(speed);
            ASSERT_EQ(choice.kind, FrameKind::Run) << speed;
            poses.push_back(choice.step);
        }
        // From the standing start (walk step 3) handed over at once to the run frame like it
        // (frame 8, pose 7), then one a frame, the first pose twice.
        const std::vector<int> expected{7, 8, 9, 10, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 1, 2, 3, 4, 5, 6};
        EXPECT_EQ(poses, expected) << speed;
    }
}

TEST(Gait, ALateFrameMovesTheRunOnByOnePoseOnly) {
    Walker cat;
    cat.frame(0);
    cat.frame(600);
    const FrameChoice entered = cat.frame(600);
    ASSERT_EQ(entered.kind, FrameKind::Run);
    EXPECT_EQ(cat.frame(600, 0, 5 * FRAME), run(entered.step + 1));
    // Two calls within one frame's time show the same pose.
    EXPECT_EQ(cat.frame(600, 0, FRAME / 4), run(entered.step + 1));
}

// The walk hands over to the run only at steps that look like a pose of it, unless the cat is so
// fast that it would pass more than a step a frame; then at the step the walk was about to reach.
TEST(Gait, TheWalkBreaksIntoARunAtAStepLikeAPoseOfIt) {
    struct Case {
        double walked;  // from the standing start
        double speed;
        FrameChoice expected;
    };
    for (const Case& c : {Case{0, 300, run(7)},                  // step 3: waits for nothing
                          Case{3 * STEP, 300, walk(6)},          // step 6 looks like no run pose
                          Case{3 * STEP, 400, run(7)},           // past the walk's limit: as step 8
                          Case{9 * STEP, 400, run(8)},           // step 0: as step 1, run frame 9
                          Case{5.2 * STEP, 300, run(7)}}) {      // step 8
        Walker cat;
        cat.frame(0);
        cat.gait.next(0.001, 100, cat.now + FRAME, 0);
        cat.gait.next(c.walked, 100, cat.now + 2 * FRAME, 0);
        EXPECT_EQ(cat.gait.next(c.walked, c.speed, cat.now + 3 * FRAME, 0), c.expected)
            << c.walked << " points at " << c.speed;
    }
}

TEST(Gait, TheRunFallsBackToAWalkAtAPoseLikeAStep) {
    Walker cat;
    cat.frame(0);
    cat.frame(600);  // run frame 8
    // Slowing to a walking pace on run frame 9 (pose 8): a pose like walk step 2.
    EXPECT_EQ(cat.frame(150), walk(2));
    // Between the two thresholds it keeps walking.
    EXPECT_EQ(cat.frame(200).kind, FrameKind::Walk);
    // From run frame 11 on it keeps running: no step looks like those poses.
    Walker other;
    other.frame(0);
    other.frame(600);
    other.frame(600);
    other.frame(600);  // run frame 10
    EXPECT_EQ(other.frame(150), run(10));
    EXPECT_EQ(other.frame(150), run(0));
    EXPECT_EQ(other.frame(150), run(0));
    // Stopping dead with no time to finish the stride: as at the walk step the run was coming to
    // (3, its feet together), it stands.
    EXPECT_EQ(other.frame(0), STILL);
}

TEST(Gait, TheGaitsDoNotFlickerAroundAThreshold) {
    Walker cat;
    cat.frame(0);
    ASSERT_EQ(cat.frame(250).kind, FrameKind::Run);
    for (double speed : {230.0, 250.0, 190.0, 245.0}) EXPECT_EQ(cat.frame(speed).kind, FrameKind::Run) << speed;
    // Nearly still, between standing and setting off: it keeps standing.
    Walker still;
    for (double speed : {0.0, 50.0, 40.0, 55.0}) EXPECT_EQ(still.frame(speed), STILL) << speed;
}

TEST(Gait, AHopShowsTheAirPoseWhileTheLegsGoOn) {
    Walker cat;
    cat.frame(0);
    cat.frame(600);
    const FrameChoice before = cat.frame(600);
    EXPECT_EQ(cat.frame(600, 40), AIR);
    EXPECT_EQ(cat.frame(600, 0), run(before.step + 2));
    // The landing dip is on the ground.
    EXPECT_EQ(cat.frame(600, -3).kind, FrameKind::Run);
}

TEST(Gait, CatsWithFewerPictures) {
    struct Case {
        std::string name;
        CatFrames frames;
        double speed;
        double lift;
        FrameChoice expected;  // after three frames at that speed from a standing start
    };
    for (const Case& c : {Case{"walk_only_walks_at_a_dash", {12, 0, true}, 1500, 0, walk(3)},
                          Case{"eight_steps_stand_at_step_two", {8, 0, false}, 0, 0, STILL},
                          Case{"eight_steps_set_off_from_step_two", {8, 0, false}, 100, 0, walk(2)},
                          Case{"no_air_pose_keeps_stepping_in_the_air", {8, 0, false}, 100, 50, walk(2)},
                          Case{"nothing_but_the_still", {0, 0, false}, 900, 0, STILL},
                          Case{"no_walk_no_run", {0, 11, false}, 900, 0, STILL},
                          Case{"air_pose_alone_in_the_air", {0, 0, true}, 900, 50, AIR},
                          Case{"other_run_enters_in_step", {8, 6, false}, 900, 0, run(0)}}) {
        Walker cat(c.frames);
        cat.frame(0);
        cat.frame(c.speed, c.lift, FRAME / 1000);
        cat.frame(c.speed, c.lift, FRAME / 1000);
        EXPECT_EQ(cat.frame(c.speed, c.lift, FRAME / 1000), c.expected) << c.name;
    }
    // A picture without width has no stride.
    Gait flat(SHIPPED, 0);
    EXPECT_EQ(flat.next(10, 500, 0, 0), STILL);
}

}  // namespace
}  // namespace purrl::testing
