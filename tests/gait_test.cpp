// The cat's gait, frame by frame: which picture it shows from the distance it has covered, its
// speed, the time and its hops, for the shipped layout of pictures (twelve walk steps, twelve run
// poses, six hop poses) and for cats that bring fewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <set>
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
using motion::HopMoment;

constexpr double WIDTH = 150;
constexpr double STEP = motion::STRIDE_SHARE * WIDTH / 12;  // the distance of one walk step
constexpr double FRAME = 1.0 / 60;
constexpr double SHORTEST_RUN_STRIDE = motion::RUN_STRIDE_SHARE * WIDTH;
const CatFrames SHIPPED{12, 12, 6, false};
const HopMoment ON_THE_GROUND{};

FrameChoice walk(int step) { return {FrameKind::Walk, step}; }
FrameChoice run(int pose) { return {FrameKind::Run, pose}; }
const FrameChoice STILL{};
const FrameChoice AIR{FrameKind::Air, 0};
FrameChoice hop(int pose) { return {FrameKind::Hop, pose}; }

// Feeds a gait frame after frame, at 60 frames a second, the cat moving at `speed` points a second.
struct Walker {
    Gait gait;
    double distance = 0;
    double now = 0;
    explicit Walker(CatFrames frames = SHIPPED) : gait(frames, WIDTH) {}
    FrameChoice frame(double speed, HopMoment hop = {}, double seconds = FRAME) {
        now += seconds;
        distance += speed * seconds;
        return gait.next(distance, speed, now, hop);
    }
};

// Where each paw on the ground was set down, from the pictures shown and where they were shown,
// and how far any of them has strayed from there.
struct PawWatch {
    std::array<double, motion::PAWS> put_at{NAN, NAN, NAN, NAN};
    double worst = 0;
    void see(const FrameChoice& choice, double left, double scale = 1) {
        const motion::DrawnPaws* paws = choice == STILL ? &motion::STILL_PAWS
                                        : choice.kind == FrameKind::Walk
                                            ? &motion::WALK_PAWS[static_cast<std::size_t>(choice.step)]
                                            : nullptr;
        for (std::size_t leg = 0; leg < put_at.size(); ++leg) {
            if (!paws || !(*paws)[leg].on_ground) {
                put_at[leg] = NAN;
                continue;
            }
            const double x = left + (*paws)[leg].place * WIDTH / motion::DRAWN_WIDTH * scale;
            if (std::isnan(put_at[leg])) put_at[leg] = x;
            worst = std::max(worst, std::abs(x - put_at[leg]));
        }
    }
};

// From a standing start, at a steady pace from a creep to the walk's limit: the steps go on one at
// a time, and each moves on when it keeps the paws on the ground nearer where they were set down,
// so none strays more than half a step (or a frame's move, where that is more and the walk can pass
// only one step a frame).
TEST(Gait, WalksStepByStepKeepingThePawsOnTheGroundInPlace) {
    for (const double speed : {12.345, 61.0, 120.0, 250.0, motion::WALK_LIMIT - 1}) {
        Walker cat;
        PawWatch paws;
        paws.see(cat.frame(0), cat.distance);
        FrameChoice last = STILL;
        int cycles = 0;
        for (int i = 0; i < 3000 && cycles < 8; ++i) {
            const FrameChoice choice = cat.frame(speed);
            paws.see(choice, cat.distance);
            if (choice == STILL) continue;
            ASSERT_EQ(choice.kind, FrameKind::Walk) << speed;
            if (last.kind == FrameKind::Walk) {
                ASSERT_LE((choice.step - last.step + 12) % 12, 1) << speed << " at frame " << i;
                if (choice.step == 0 && last.step == 11) ++cycles;
            }
            last = choice;
        }
        ASSERT_EQ(cycles, 8) << speed;
        const double frame_move = speed * FRAME;
        double most = frame_move < STEP / 2 ? STEP / 2 + frame_move : frame_move;
        // Too slow to set off, it stood first, until its paws were carried that far.
        if (speed <= motion::WALK_FROM_STAND) most = std::max(most, motion::STAND_DRIFT_STEPS * STEP + frame_move);
        EXPECT_LE(paws.worst, most + 1e-9) << speed;
    }
}

// The paws follow the picture where it is drawn, not only the distance covered: a picture nudged
// on takes steps with it, and a squash easing off after a landing pulls the fore and hind paws
// each its own way, which the steps share out between them.
TEST(Gait, ThePawsFollowThePictureAsItIsSquashedAndNudged) {
    Walker nudged;
    PawWatch paws;
    nudged.gait.next(0, 100, 0, ON_THE_GROUND, {0, 1});
    std::set<int> steps;
    for (int i = 1; i <= 60; ++i) {
        const FrameChoice choice = nudged.gait.next(0, 100, i * FRAME, ON_THE_GROUND, {i * 1.0, 1});
        paws.see(choice, i * 1.0);
        steps.insert(choice.step);
    }
    EXPECT_GE(steps.size(), 9u);  // 60 points on, as far as the distance would have taken it
    EXPECT_LE(paws.worst, STEP / 2 + 1e-9);

    // Walking through a landing: the picture 6.5 % wider at touchdown, back to its size some frames
    // later, whatever step the legs had come to in the air.
    struct Landing {
        double speed;
        int frames;  // for the squash to ease off
    };
    for (const Landing& c : {Landing{150, 6}, Landing{100, 12}, Landing{60, 14}, Landing{40, 20}, Landing{25, 20}}) {
        for (int touchdown = 1; touchdown <= 24; ++touchdown) {
            Walker landing;
            PawWatch watch;
            landing.frame(0);
            for (int i = 0; i < 60; ++i) landing.frame(c.speed);
            // In the air for as long as it takes to cover another half step each time.
            landing.frame(c.speed, {0.5, 80}, (touchdown * STEP / 2) / c.speed);
            for (int i = 0; i <= c.frames; ++i) {
                const double scale = 1 + 0.065 * (1 - static_cast<double>(i) / c.frames);
                landing.distance += c.speed * FRAME;
                const double left = landing.distance - (scale - 1) * WIDTH / 2;
                const FrameChoice choice = landing.gait.next(landing.distance, c.speed, landing.now += FRAME,
                                                             ON_THE_GROUND, {left, scale});
                watch.see(choice, left, scale);
                // It comes down on two paws, not on a step with all four down.
                if (i == 0) {
                    EXPECT_NE(choice.step % 6, 0) << c.speed << " points a second, touchdown " << touchdown;
                }
            }
            EXPECT_LE(watch.worst, 5.0) << c.speed << " points a second, touchdown " << touchdown;
        }
    }
}

// Slowing down, it walks on with the ground until it comes to a step with its feet together
// (step 3 or 9), stands in place of that step's picture, and later sets off from it.
TEST(Gait, NearlyStillItWalksOnUntilItsFeetAreTogetherAndStands) {
    for (const double walked : {0.7 * STEP, 2 * STEP, 5.6 * STEP, 9 * STEP}) {
        Walker cat;
        cat.frame(0);
        for (cat.now += FRAME; cat.distance < walked; cat.now += FRAME)
            cat.gait.next(cat.distance += 2, 120, cat.now, ON_THE_GROUND);
        FrameChoice last = cat.frame(10);
        FrameChoice choice = last;
        for (int i = 0; i < 1000 && choice != STILL; ++i) {
            last = choice;
            choice = cat.frame(10);
            ASSERT_TRUE(choice == STILL || choice.kind == FrameKind::Walk) << walked;
        }
        ASSERT_EQ(choice, STILL) << walked;
        // And stays standing, then sets off from where its feet are: the step it came into, or
        // the one it was at if it stood at once.
        EXPECT_EQ(cat.frame(0), STILL);
        const FrameChoice set_off = cat.frame(90);
        EXPECT_TRUE(set_off == walk(3) || set_off == walk(9)) << walked << ": " << set_off.step;
        if (last != STILL) {
            EXPECT_TRUE(last.step == set_off.step || last.step == set_off.step - 1) << walked << ": " << last.step;
        }
    }
}

// The motion can carry a nearly still cat on slowly; standing, its feet would slide with it.
TEST(Gait, AStandingCatCarriedOnCreepsWithItsWalk) {
    Walker cat;
    PawWatch paws;
    paws.see(cat.frame(0), cat.distance);
    // At about 12 points a second (a fifth of a point a frame) it stands for three quarters of a
    // step's distance...
    const double creep = 12.345;
    int standing_frames = 0;
    FrameChoice choice = cat.frame(creep);
    for (; choice == STILL && standing_frames < 100; choice = cat.frame(creep)) {
        paws.see(choice, cat.distance);
        ++standing_frames;
    }
    EXPECT_EQ(standing_frames, 21);  // 21 frames carry it 4.32 points, the next past 4.5
    EXPECT_EQ(choice, walk(3));
    // ...then its walk follows the ground, however slow: it does not stand again on the way.
    for (int i = 0; i < 300; ++i) {
        paws.see(choice, cat.distance);
        choice = cat.frame(creep);
        ASSERT_EQ(choice.kind, FrameKind::Walk) << i;
    }
    EXPECT_LE(paws.worst, motion::STAND_DRIFT_STEPS * STEP + creep * FRAME);
    // Once it has walked at a walking pace, slowing down brings it to stand again, its feet together.
    cat.frame(100);
    int frames = 0;
    for (choice = cat.frame(10); choice != STILL && frames < 1000; choice = cat.frame(10)) ++frames;
    EXPECT_EQ(choice, STILL);
}

// Running, the poses follow the distance, one every twelfth of the shortest stride, but no more
// than one a frame: faster than five shortest strides a second the stride grows instead. The poses
// with a paw on the ground show for one frame each; the poses after them make up the distance.
TEST(Gait, TheRunFollowsTheGroundWithALongStrideAndAtMostFiveStridesASecond) {
    struct Case {
        double speed;
        double stride;  // points from one start of the cycle to the next
    };
    for (const Case& c : {Case{400, SHORTEST_RUN_STRIDE}, Case{700, SHORTEST_RUN_STRIDE}, Case{1000, 1000 / 5.0},
                          Case{1800, 1800 / 5.0}}) {
        Walker cat;
        cat.frame(0);
        std::vector<double> starts;  // where each cycle began
        std::vector<FrameChoice> seen;
        for (int i = 0; i < 600; ++i) {
            const FrameChoice choice = cat.frame(c.speed);
            ASSERT_EQ(choice.kind, FrameKind::Run) << c.speed;
            if (!seen.empty() && choice.step < seen.back().step) starts.push_back(cat.distance);
            if (!seen.empty()) {
                EXPECT_LE((choice.step - seen.back().step + 12) % 12, 1) << c.speed;
            }
            seen.push_back(choice);
        }
        ASSERT_GE(starts.size(), 3u) << c.speed;
        const double stride = (starts.back() - starts.front()) / static_cast<double>(starts.size() - 1);
        EXPECT_NEAR(stride, c.stride, c.speed / 60 / (starts.size() - 1) + 1e-6) << c.speed;
        // A pose with a paw on the ground never shows in two frames in a row.
        for (std::size_t i = 1; i < seen.size(); ++i) {
            const bool footfall = seen[i].step == 2 || seen[i].step == 3 || seen[i].step == 6 || seen[i].step == 7;
            EXPECT_FALSE(footfall && seen[i] == seen[i - 1]) << c.speed << " at frame " << i;
        }
    }
}

TEST(Gait, ALateFrameMovesTheRunOnByOnePoseOnly) {
    Walker cat;
    cat.frame(0);
    cat.frame(600);
    const FrameChoice entered = cat.frame(600);
    ASSERT_EQ(entered.kind, FrameKind::Run);
    EXPECT_EQ(cat.frame(600, {}, 5 * FRAME), run(entered.step + 1));
    // Two calls within one frame's time show the same pose.
    EXPECT_EQ(cat.frame(600, {}, FRAME / 4), run(entered.step + 1));
}

// The walk hands over to the run only at steps that look like a pose of it with every paw in the
// air, at the speed where the run's stride no longer falls under a natural cadence, and past the
// walk's limit at the next such step.
TEST(Gait, TheWalkBreaksIntoARunAtAStepLikeAPoseOfIt) {
    struct Case {
        double walked;  // from the standing start
        double speed;
        FrameChoice expected;
    };
    const double run_from = Gait(SHIPPED, WIDTH).run_from();
    EXPECT_NEAR(Gait(SHIPPED, WIDTH).walk_below(), motion::NATURAL_RUN_CADENCE * SHORTEST_RUN_STRIDE, 1e-9);
    EXPECT_NEAR(run_from, std::min(Gait(SHIPPED, WIDTH).walk_below() * motion::RUN_HYSTERESIS, motion::WALK_LIMIT), 1e-9);
    for (const Case& c : {Case{0, 400, run(8)},                  // step 3
                          Case{0, run_from - 1, walk(3)},        // not yet
                          Case{3 * STEP, 400, run(8)},           // step 6 looks like no run pose: as step 7
                          Case{9 * STEP, 400, run(8)},           // step 0: as step 1
                          Case{5.2 * STEP, 400, run(8)}}) {      // step 8
        Walker cat;
        cat.frame(0);
        cat.gait.next(0.001, 100, cat.now + FRAME, ON_THE_GROUND);
        cat.gait.next(c.walked, 100, cat.now + 2 * FRAME, ON_THE_GROUND);
        EXPECT_EQ(cat.gait.next(c.walked, c.speed, cat.now + 3 * FRAME, ON_THE_GROUND), c.expected)
            << c.walked << " points at " << c.speed;
    }
}

TEST(Gait, TheRunFallsBackToAWalkAtAPoseLikeAStep) {
    Walker cat;
    cat.frame(0);
    ASSERT_EQ(cat.frame(1000), run(8));
    // Slowing to a walking pace it runs on to the pose with every paw in the air that looks like
    // walk step 10, and walks from there.
    EXPECT_EQ(cat.frame(1000), run(9));
    FrameChoice choice = cat.frame(200);
    std::set<int> passed;
    for (int i = 0; i < 100 && choice.kind == FrameKind::Run; ++i) {
        passed.insert(choice.step);
        choice = cat.frame(200);
    }
    EXPECT_EQ(choice, walk(10));
    EXPECT_EQ(passed.size(), 12u);  // every pose, the one it hands over from too
    // Stopping dead with no time to finish the stride: from the air, it stands.
    Walker other;
    other.frame(0);
    other.frame(1000);
    other.frame(1000);
    EXPECT_EQ(other.frame(0), STILL);
    // Not straight after a pose with a paw on the ground: that pose shows one frame, then the next.
    Walker landing;
    landing.frame(0);
    landing.frame(1000);
    EXPECT_EQ(landing.frame(1000, {0.5, 80}).kind, FrameKind::Hop);
    EXPECT_EQ(landing.frame(1000), run(2));
    EXPECT_EQ(landing.frame(0), run(3));
    EXPECT_EQ(landing.frame(0), run(4));
    EXPECT_EQ(landing.frame(0), STILL);
}

TEST(Gait, TheGaitsDoNotFlickerAroundAThreshold) {
    Walker cat;
    cat.frame(0);
    ASSERT_EQ(cat.frame(400).kind, FrameKind::Run);
    const double walk_below = Gait(SHIPPED, WIDTH).walk_below();
    for (double speed : {walk_below + 1, walk_below + 20, walk_below + 5, 340.0})
        EXPECT_EQ(cat.frame(speed).kind, FrameKind::Run) << speed;
    // Nearly still, between standing and setting off: it keeps standing.
    Walker still;
    for (double speed : {0.0, 50.0, 40.0, 55.0}) EXPECT_EQ(still.frame(speed), STILL) << speed;
}

// In the air the hop's poses follow its phase: the push-off, the reach, at the top a stretch or on a
// high hop a tuck, the way down and the touchdown; the legs go on meanwhile, and a running cat
// comes down on the run's pose with its leading foreleg on the ground.
TEST(Gait, AHopShowsItsPosesByItsPhase) {
    struct Case {
        HopMoment hop;
        int pose;
    };
    for (const Case& c : {Case{{0.05, 100}, 0}, Case{{0.2, 60}, 1}, Case{{0.5, 60}, 2}, Case{{0.5, 120}, 3},
                          Case{{0.5, motion::HIGH_HOP}, 3}, Case{{0.7, 120}, 4}, Case{{0.95, 60}, 5}}) {
        EXPECT_EQ(motion::hop_pose(motion::DRAWN_HOP_POSES, c.hop), c.pose) << c.hop.phase << " " << c.hop.height;
        Walker cat;
        cat.frame(0);
        EXPECT_EQ(cat.frame(100, c.hop), hop(c.pose)) << c.hop.phase;
    }
    // Some other number of poses spreads them over the time in the air.
    EXPECT_EQ(motion::hop_pose(3, {0.1, 100}), 0);
    EXPECT_EQ(motion::hop_pose(3, {0.5, 100}), 1);
    EXPECT_EQ(motion::hop_pose(3, {0.99, 100}), 2);

    Walker cat;
    cat.frame(0);
    cat.frame(1000);
    std::set<int> shown;
    for (double phase = 0.01; phase < 1; phase += 0.02) shown.insert(cat.frame(1000, {phase, 100}).step);
    EXPECT_EQ(shown.size(), 5u);  // a high hop shows five of the six
    EXPECT_EQ(cat.frame(1000), run(2));
    // The landing dip is on the ground.
    EXPECT_EQ(cat.frame(1000, {1.05, 100}).kind, FrameKind::Run);
}

TEST(Gait, CatsWithFewerPictures) {
    struct Case {
        std::string name;
        CatFrames frames;
        double speed;
        HopMoment hop;
        FrameChoice expected;  // after three frames at that speed from a standing start
    };
    const HopMoment up{0.5, 50};
    for (const Case& c : {Case{"walk_only_walks_at_a_dash", {12, 0, 0, true}, 1500, {}, walk(3)},
                          Case{"eight_steps_stand_at_step_two", {8, 0, 0, false}, 0, {}, STILL},
                          Case{"eight_steps_set_off_from_step_two", {8, 0, 0, false}, 100, {}, walk(2)},
                          Case{"no_air_pose_keeps_stepping_in_the_air", {8, 0, 0, false}, 100, up, walk(2)},
                          Case{"nothing_but_the_still", {0, 0, 0, false}, 900, {}, STILL},
                          Case{"no_walk_no_run", {0, 11, 0, false}, 900, {}, STILL},
                          Case{"air_pose_alone_in_the_air", {0, 0, 0, true}, 900, up, AIR},
                          Case{"air_pose_without_hop_poses", {12, 12, 0, true}, 900, up, AIR},
                          Case{"hop_poses_before_the_air_pose", {12, 12, 6, true}, 900, up, hop(2)},
                          Case{"hop_poses_alone", {0, 0, 6, false}, 900, up, hop(2)},
                          Case{"other_run_enters_in_step", {8, 6, 0, false}, 900, {}, run(1)}}) {
        Walker cat(c.frames);
        cat.frame(0);
        cat.frame(c.speed, c.hop, FRAME / 1000);
        cat.frame(c.speed, c.hop, FRAME / 1000);
        EXPECT_EQ(cat.frame(c.speed, c.hop, FRAME / 1000), c.expected) << c.name;
    }
    // A picture without width has no stride.
    Gait flat(SHIPPED, 0);
    EXPECT_EQ(flat.next(10, 500, 0, ON_THE_GROUND), STILL);
}

}  // namespace
}  // namespace purrl::testing
