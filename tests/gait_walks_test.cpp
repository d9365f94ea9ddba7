// Whole walks of a cat with the shipped pictures on screens 1280, 1920 and 2560 points wide, at the
// fastest, the slowest and a middling pace plan: what the legs do frame by frame, measured from the
// pictures the cat view is given and where it stands. The legs never pass more than one pose from
// one frame to the next, never take more than five strides a second, a paw on the ground while the
// cat walks stays within 6 points of where it was put, a paw of the run is on the ground in one
// frame only, and while it is nearly still the cat stands, sliding no more than half a step, or creeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "motion/gait.h"
#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::fake::FakeImage;
using platform::fake::FakeImageView;

constexpr int WALK_STEPS = 12;
constexpr int RUN_POSES = 11;
constexpr double WIDTH = 150;
constexpr double STRIDE = motion::STRIDE_SHARE * WIDTH;
// The walk's legs, as tools/cat_frames.py draws them: where each paw stands at rest (its hip or
// shoulder), and which part of the cycle it spends on the ground, sweeping back a whole half stride.
struct Leg {
    double rest_x;
    double phase;
};
constexpr Leg LEGS[] = {{101, 0.0}, {59, 0.0}, {50, 0.5}, {99, 0.5}};
// The run's poses in which a paw is on the ground (the leading foreleg, the other, the hind legs).
constexpr int RUN_FOOTFALLS[] = {2, 3, 6};

// A pace plan by its draws, in the order they are made.
struct Plan {
    std::string name;
    double slow_start, slow_duration, burst_duration, approach, slow_distance, burst_distance;
};
const Plan FASTEST{"fastest", 0.27, 0.17, 0.10, 1.13, 0.008, 0.25};
const Plan SLOWEST{"slowest", 0.48, 0.22, 0.15, 1.02, 0.003, 0.18};
const Plan MIDDLING{"middling", 0.36, 0.19, 0.12, 1.08, 0.005, 0.21};

struct WalkCase {
    double screen_width;
    Plan plan;
};
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.screen_width << " " << c.plan.name; }

struct Shot {
    char kind;  // 'S'till, 'W'alk, 'R'un, 'A'ir
    int index;
    double x, width, progress;
    bool nearly_still = false;  // slower than a standing cat sets off: settling or standing
};

class GaitWalks : public DelegateFixture, public ::testing::WithParamInterface<WalkCase> {
protected:
    void SetUp() override {
        DelegateFixture::SetUp();
        add_cat_sound("meow.m4a");
        add_cat_picture("cat1.png");
        add_cat_picture("cat1/still@2x.png", 300, 220);
        for (int step = 0; step < WALK_STEPS; ++step) add_cat_picture("cat1/walk-" + std::to_string(step) + ".png");
        for (int pose = 0; pose < RUN_POSES; ++pose) add_cat_picture("cat1/run-" + std::to_string(pose) + ".png");
        add_cat_picture("cat1/air.png");
    }

    std::vector<Shot> walk(const WalkCase& c) {
        desktop.screen = platform::make_rect(0, 0, c.screen_width, 1000);
        const Plan& p = c.plan;
        // The gap to the next sound, then the pace plan; the rest of the draws take their middle.
        random.uniforms = {2.0, p.slow_start, p.slow_duration, p.burst_duration, p.approach, p.slow_distance,
                           p.burst_distance};
        purrl.startAnimation();
        const auto view = std::dynamic_pointer_cast<FakeImageView>(purrl.cat);
        std::vector<Shot> shots;
        for (int guard = 0; guard < 2000 && purrl.timer; ++guard) {
            desktop.run_next_timer();
            const double progress = std::min((desktop.monotonic_now() - purrl.started_at) / Purrl::TRAVEL_SECONDS, 1.0);
            const std::string path = std::dynamic_pointer_cast<FakeImage>(view->image())->path();
            const std::string name = path.substr(path.find_last_of('/') + 1);
            Shot shot{'S', 0, view->frame().origin.x, view->frame().size.width, progress};
            if (name.rfind("walk-", 0) == 0) shot = {'W', std::stoi(name.substr(5)), shot.x, shot.width, progress};
            if (name.rfind("run-", 0) == 0) shot = {'R', std::stoi(name.substr(4)), shot.x, shot.width, progress};
            if (name == "air.png") shot.kind = 'A';
            const double crossing = c.screen_width + 2 * WIDTH;
            shot.nearly_still = crossing * purrl._paced_rate(progress) / Purrl::TRAVEL_SECONDS <= motion::WALK_FROM_STAND;
            shots.push_back(shot);
        }
        return shots;
    }
};

int circular(int from, int to, int count) {
    const int ahead = ((to - from) % count + count) % count;
    return std::min(ahead, count - ahead);
}

// Where a walking paw stands on the screen, or NaN when it is off the ground in that picture.
double paw_x(const Shot& shot, const Leg& leg) {
    double offset = 0;  // quarter strides behind its rest
    if (shot.kind == 'W') {
        const double t = std::fmod(static_cast<double>(shot.index) / WALK_STEPS + leg.phase, 1.0);
        if (t >= 0.5) return NAN;
        offset = -1 + 4 * t;
    } else if (shot.kind != 'S') {
        return NAN;
    }
    return shot.x + (leg.rest_x - offset * STRIDE / 4) * shot.width / WIDTH;
}

TEST_P(GaitWalks, TheLegsKeepPaceWithTheGround) {
    const WalkCase& c = GetParam();
    const std::vector<Shot> shots = walk(c);
    ASSERT_GT(shots.size(), 350u);

    // Poses passed from one frame to the next, and strides in every fifth of a second.
    double most_passed = 0, most_strides = 0;
    std::vector<double> cycles(shots.size(), 0);  // the share of a stride each frame moves on
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const Shot &a = shots[i - 1], &b = shots[i];
        int passed = a.kind == b.kind && a.index == b.index ? 0 : 1;
        if (a.kind == 'W' && b.kind == 'W') passed = circular(a.index, b.index, WALK_STEPS);
        if (a.kind == 'R' && b.kind == 'R') passed = circular(a.index, b.index, RUN_POSES);
        most_passed = std::max(most_passed, static_cast<double>(passed));
        if (a.kind == b.kind && (a.kind == 'W' || a.kind == 'R'))
            cycles[i] = static_cast<double>(passed) / (a.kind == 'W' ? WALK_STEPS : RUN_POSES);
    }
    for (std::size_t i = 12; i < shots.size(); ++i) {
        double sum = 0;
        for (std::size_t j = i - 11; j <= i; ++j) sum += cycles[j];
        most_strides = std::max(most_strides, sum * 60 / 12);
    }

    // How far a paw on the ground moves on the screen while it stays down: walking, and where the
    // cat settles or stands (there the motion creeps on while the feet stay together).
    double walking_slide = 0, standing_slide = 0;
    for (const Leg& leg : LEGS) {
        double start = NAN;
        bool stood = false;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const double x = paw_x(shots[i], leg);
            if (std::isnan(x) || shots[i].x + shots[i].width < 0 || shots[i].x > c.screen_width) {
                start = NAN;
                stood = false;
                continue;
            }
            if (std::isnan(start)) start = x;
            stood = stood || shots[i].kind == 'S' || shots[i].nearly_still;
            (stood ? standing_slide : walking_slide) = std::max(stood ? standing_slide : walking_slide, std::abs(x - start));
        }
    }

    // A run's paw on the ground in two frames in a row while the cat moves.
    int footfalls_held = 0;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const Shot &a = shots[i - 1], &b = shots[i];
        const bool footfall = a.kind == 'R' && std::find(std::begin(RUN_FOOTFALLS), std::end(RUN_FOOTFALLS), a.index) != std::end(RUN_FOOTFALLS);
        if (footfall && b.kind == 'R' && b.index == a.index && std::abs(b.x - a.x) > 0.5) ++footfalls_held;
    }

    // How far the motion carries a standing cat's paws, all four on the ground, before it creeps on.
    double drift = 0;
    for (std::size_t i = 0, first = 0; i < shots.size(); ++i) {
        if (shots[i].kind != 'S') continue;
        if (i == 0 || shots[i - 1].kind != 'S') first = i;
        for (const Leg& leg : LEGS) drift = std::max(drift, std::abs(paw_x(shots[i], leg) - paw_x(shots[first], leg)));
    }

    // The slow phase, less its first and last tenth: the cat stands, or creeps with its walk.
    const Plan& p = c.plan;
    int slow = 0, standing = 0, creeping = 0;
    for (const Shot& shot : shots) {
        const double into = (shot.progress - p.slow_start) / p.slow_duration;
        if (into < 0.1 || into > 0.9 || shot.kind == 'A') continue;
        ++slow;
        standing += shot.kind == 'S';
        creeping += shot.kind == 'W';
    }

    std::printf("[ gait     ] %4.0f pt %-8s strides/s %.2f  poses/frame %.0f  walking paw slide %.2f pt  "
                "nearly still %.1f pt  standing drift %.1f pt  run footfalls held %d  slow phase: standing %d, "
                "creeping %d of %d\n",
                c.screen_width, p.name.c_str(), most_strides, most_passed, walking_slide, standing_slide, drift,
                footfalls_held, standing, creeping, slow);
    EXPECT_LE(most_strides, 5.0 + 1e-9);
    EXPECT_LE(most_passed, 1.0);
    EXPECT_LE(walking_slide, 6.0);
    EXPECT_EQ(footfalls_held, 0);
    // Half a walk step, and what the squash of a landing moves the paws.
    EXPECT_LE(drift, 6.0);
    EXPECT_EQ(standing + creeping, slow);
    EXPECT_GT(standing, 0);
    // The cat does run, walk, stand and hop on every screen.
    for (char kind : {'S', 'W', 'R', 'A'})
        EXPECT_TRUE(std::any_of(shots.begin(), shots.end(), [kind](const Shot& s) { return s.kind == kind; })) << kind;
}

INSTANTIATE_TEST_SUITE_P(ThreeScreens, GaitWalks,
                         ::testing::Values(WalkCase{1280, FASTEST}, WalkCase{1280, SLOWEST}, WalkCase{1280, MIDDLING},
                                           WalkCase{1920, FASTEST}, WalkCase{1920, SLOWEST}, WalkCase{1920, MIDDLING},
                                           WalkCase{2560, FASTEST}, WalkCase{2560, SLOWEST}, WalkCase{2560, MIDDLING}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.screen_width)) + "_" + info.param.plan.name;
                         });

}  // namespace
}  // namespace purrl::testing
