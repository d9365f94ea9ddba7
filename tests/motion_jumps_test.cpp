// Jumps and body pose: where the jumps go, the worked drawings, lift and pose at named moments and
// at the edges of every window, and what holds over thousands of random plans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "motion/jumps.h"
#include "motion/pacing.h"
#include "platform/process/random.h"
#include "tests/support/scripted_random.h"

namespace purrl::testing {
namespace {

using motion::Jump;
using motion::JumpPlan;
using motion::PacePlan;
using motion::Pose;

constexpr double PI = 3.14159265358979323846;
constexpr int GRID_POINTS = 22;

// A grid point as every machine must give it: the product rounded before the sum. The volatile
// step keeps this test's own build from fusing the two into one rounding.
double grid_point(int index) {
    const volatile double step = index * 0.035;
    return 0.13 + step;
}

// What a slow phase from 0.35 lasting 0.20 leaves: six points before it, nine after.
const std::vector<int> WORKED_CANDIDATES{0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19, 20, 21};

std::vector<double> grid_points(const std::vector<int>& indices) {
    std::vector<double> points;
    for (int index : indices) points.push_back(grid_point(index));
    return points;
}

PacePlan slow_phase(double start, double duration) {
    PacePlan plan;
    plan.slow_start = start;
    plan.slow_duration = duration;
    return plan;
}

// Passes every draw on to another source, but can fix the number of jumps aimed for, and keeps the
// whole-number ranges asked for and each list handed over to be shuffled.
class Tap final : public Random {
public:
    explicit Tap(Random& inner, std::optional<int> count = std::nullopt) : inner_(inner), count_(count) {}

    double uniform(double low, double high) override { return inner_.uniform(low, high); }
    int integer(int low, int high) override {
        integer_ranges.emplace_back(low, high);
        last_integer = count_ ? *count_ : inner_.integer(low, high);
        return last_integer;
    }
    void shuffle(std::vector<double>& values) override {
        shuffled.push_back(values);
        inner_.shuffle(values);
    }
    std::size_t choice(std::size_t count) override { return inner_.choice(count); }

    std::vector<std::pair<int, int>> integer_ranges;
    std::vector<std::vector<double>> shuffled;
    int last_integer = 0;

private:
    Random& inner_;
    std::optional<int> count_;
};

// ---- where jumps may start

TEST(JumpCandidates, WorkedPlanLosesSevenPointsToItsSlowPhase) {
    const PacePlan pace = slow_phase(0.35, 0.20);
    const motion::ProtectedWindow window = motion::protected_window(pace);
    EXPECT_EQ(window.start, 0.32499999999999996);
    EXPECT_EQ(window.end, 0.5750000000000001);
    // In grid order and with the grid's own rounding.
    EXPECT_EQ(motion::jump_candidates(pace), grid_points(WORKED_CANDIDATES));
}

TEST(JumpCandidates, TheSameOnEveryMachine) {
    // 0.13 + 18 * 0.035 rounded twice; a fused multiply-add would round once and give 0.76.
    const std::vector<double> candidates = motion::jump_candidates(slow_phase(0.35, 0.20));
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), 0.7600000000000001), candidates.end());
    EXPECT_EQ(std::find(candidates.begin(), candidates.end(), 0.76), candidates.end());
}

enum class Edge { Start, End };

struct EdgeCase {
    Edge edge;
    int grid_index;
    double fixed;  // slow_duration when moving the start, slow_start when moving the end
};

// A plan whose window edge comes out exactly on the grid point, found one representable step at a time.
PacePlan plan_with_edge_on(const EdgeCase& c) {
    const double point = grid_point(c.grid_index);
    PacePlan pace = c.edge == Edge::Start ? slow_phase(point + 0.025, c.fixed) : slow_phase(c.fixed, point - 0.025 - c.fixed);
    double& free = c.edge == Edge::Start ? pace.slow_start : pace.slow_duration;
    auto edge = [&] {
        const auto window = motion::protected_window(pace);
        return c.edge == Edge::Start ? window.start : window.end;
    };
    for (int i = 0; i < 64 && edge() < point; ++i) free = std::nextafter(free, 1.0);
    for (int i = 0; i < 64 && edge() > point; ++i) free = std::nextafter(free, 0.0);
    return pace;
}

bool holds(const std::vector<double>& points, double point) {
    return std::find(points.begin(), points.end(), point) != points.end();
}

TEST(JumpCandidates, BothEdgesOfTheWindowAreProtected) {
    const std::vector<EdgeCase> cases{
        {Edge::Start, 4, 0.20}, {Edge::Start, 6, 0.17}, {Edge::Start, 9, 0.22},
        {Edge::End, 12, 0.35},  {Edge::End, 13, 0.35},  {Edge::End, 16, 0.48},
    };
    for (const EdgeCase& c : cases) {
        const double point = grid_point(c.grid_index);
        SCOPED_TRACE("grid point " + std::to_string(c.grid_index));
        PacePlan pace = plan_with_edge_on(c);
        const auto window = motion::protected_window(pace);
        ASSERT_EQ(c.edge == Edge::Start ? window.start : window.end, point);
        EXPECT_FALSE(holds(motion::jump_candidates(pace), point));

        // The smallest step that moves the edge past the point gives the point back.
        double& free = c.edge == Edge::Start ? pace.slow_start : pace.slow_duration;
        const double outward = c.edge == Edge::Start ? 1.0 : 0.0;
        for (int i = 0; i < 64 && (motion::protected_window(pace).start == point ||
                                    motion::protected_window(pace).end == point);
             ++i)
            free = std::nextafter(free, outward);
        EXPECT_TRUE(holds(motion::jump_candidates(pace), point));
    }
}

// ---- drawing a plan

struct DrawingCase {
    std::string name;
    int count;
    std::vector<int> order_begins;  // grid indices; the rest of the candidates follow in grid order
    std::vector<int> starts;        // grid indices
};

TEST(JumpPlanDrawing, WalksTheShuffledCandidates) {
    const std::vector<DrawingCase> cases{
        {"no room for a fourth", 4, {3, 18, 14, 21, 0, 13}, {3, 14, 18}},
        {"too close refused, far accepted", 3, {2, 5, 14, 21}, {2, 14, 21}},
        {"stops once two are in", 2, {0, 5, 21}, {0, 5}},
        {"four fit", 4, {0, 4, 14, 18}, {0, 4, 14, 18}},
    };
    const PacePlan pace = slow_phase(0.35, 0.20);
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> order = grid_points(c.order_begins);
        for (double point : motion::jump_candidates(pace))
            if (!holds(order, point)) order.push_back(point);

        ScriptedRandom scripted;
        scripted.integers.push_back(c.count);
        scripted.shuffles.push_back(order);
        // Distinct durations and heights show which start each one goes to.
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            scripted.uniforms.push_back(0.10 + 0.01 * static_cast<double>(i));
            scripted.uniforms.push_back(60.0 + 10.0 * static_cast<double>(i));
        }
        Tap tap(scripted);
        const JumpPlan plan = motion::draw_jump_plan(pace, tap);

        ASSERT_EQ(plan.size(), c.starts.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].start, grid_point(c.starts[i])) << "jump " << i;
            EXPECT_EQ(plan[i].duration, 0.10 + 0.01 * static_cast<double>(i)) << "jump " << i;
            EXPECT_EQ(plan[i].height, 60.0 + 10.0 * static_cast<double>(i)) << "jump " << i;
        }
        EXPECT_EQ(tap.integer_ranges, (std::vector<std::pair<int, int>>{{2, 4}}));
        ASSERT_EQ(tap.shuffled.size(), 1u);
        EXPECT_EQ(tap.shuffled[0], grid_points(WORKED_CANDIDATES));  // handed over in grid order
        std::vector<std::pair<double, double>> ranges;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            ranges.emplace_back(0.08, 0.19);
            ranges.emplace_back(58.0, 132.0);
        }
        EXPECT_EQ(scripted.uniform_ranges, ranges);
        EXPECT_TRUE(scripted.uniforms.empty());
    }
}

// ---- lift and pose

constexpr double FOUR_PLACES = 0.5e-4;

struct MomentCase {
    std::string plan_name;
    JumpPlan plan;
    double progress;
    double lift;
    Pose pose;
};

TEST(LiftAndPose, NamedMoments) {
    const JumpPlan two{{0.2, 0.12, 90}, {grid_point(14), 0.15, 120}};
    const JumpPlan overlapping{{0.13, 0.19, 100}, {0.27, 0.10, 60}};
    const JumpPlan outlasting{{0.865, 0.19, 100}};
    const std::vector<MomentCase> cases{
        {"two", two, 0, 0, {1, 1, 0}},
        {"two", two, 0.1, -1.8, {0.9903, 1.0129, 0.5448}},
        {"two", two, 0.1856, 1.1298, {1.0319, 0.9550, -0.4076}},   // crouch
        {"two", two, 0.2, 0, {0.9886, 1.0152, 0}},                 // take-off: no crouch left
        {"two", two, 0.23, 61.8618, {0.9719, 1.0434, 1.2728}},
        {"two", two, 0.26, 89.4438, {0.9766, 1.0395, 1.8}},
        {"two", two, 0.29, 65.2434, {0.9779, 1.0354, 1.2728}},
        {"two", two, 0.3308, -8.7856, {1.0246, 0.9653, 0.1672}},   // landing, dipping
        {"two", two, 0.3368, -6.0778, {1.0104, 0.9851, 0.1253}},
        {"two", two, 0.3428, -0.7766, {0.9971, 1.0037, 0.0803}},   // dip over, squash not yet
        {"two", two, 0.4, 0, {1.0071, 0.9906, -1.1413}},
        {"two", two, 0.602, -0.1694, {1.0455, 0.9368, -0.1509}},
        {"two", two, 0.6575, 84.0992, {0.9689, 1.0474, 1.2728}},
        {"two", two, 0.695, 121.7503, {0.9584, 1.0638, 1.8}},
        {"two", two, 0.7835, -13.2628, {1.0256, 0.9640, 0.2630}},
        {"two", two, 1, 0, {1, 1, 1.2}},
        // Lifts add up; the pose belongs to the first jump with a window open.
        {"overlapping", overlapping, 0.3, 82.8110, {0.9849, 1.0228, 0.5845}},
        {"overlapping", overlapping, 0.33, 49.3975, {1.0366, 0.9487, 0.1725}},
        {"overlapping", overlapping, 0.36, 16.8291, {0.9936, 1.0111, 0.5562}},
        {"outlasting", outlasting, 1, 78.9141, {0.9724, 1.0434, 1.4205}},
    };
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.plan_name + " at " + std::to_string(c.progress));
        EXPECT_NEAR(motion::jump_height(c.plan, c.progress), c.lift, FOUR_PLACES);
        const Pose pose = motion::cat_pose(c.plan, c.progress);
        EXPECT_NEAR(pose.width_scale, c.pose.width_scale, FOUR_PLACES);
        EXPECT_NEAR(pose.height_scale, c.pose.height_scale, FOUR_PLACES);
        EXPECT_NEAR(pose.sway, c.pose.sway, FOUR_PLACES);
    }
}

// The walking pose and bob, which every window starts from.
Pose walking_pose(double progress) {
    const double step = std::sin(17 * PI * progress);
    return {1 + 0.012 * step, 1 - 0.016 * step, 1.2 * std::sin(8.5 * PI * progress)};
}
double bob(double progress) { return 1.8 * std::sin(15 * PI * progress); }

struct EdgeMoment {
    std::string name;
    double phase;
    int steps;  // representable progress values past the exact phase (negative: before it)
    double width_change;  // added to the walking pose
    double height_change;
    std::optional<double> sway_factor;  // times the walking sway; none: replaced by the air sway, 0 here
};

struct ExactMoment {
    Jump jump;
    double progress = 0;
};

// A jump and a progress at which the jump's phase comes out exactly `phase`. Few pairs give an
// exact hit, so it tries the grid's starts with durations across their range.
std::optional<ExactMoment> exact_phase(double phase) {
    for (int hundredths = 8; hundredths <= 19; ++hundredths) {
        for (int index = 0; index < GRID_POINTS; ++index) {
            const Jump jump{grid_point(index), hundredths / 100.0, 100};
            double progress = jump.start + phase * jump.duration;
            auto phase_of = [&] { return (progress - jump.start) / jump.duration; };
            for (int i = 0; i < 64 && phase_of() < phase; ++i) progress = std::nextafter(progress, 1.0);
            for (int i = 0; i < 64 && phase_of() > phase; ++i) progress = std::nextafter(progress, 0.0);
            if (phase_of() == phase) return ExactMoment{jump, progress};
        }
    }
    return std::nullopt;
}

TEST(LiftAndPose, EdgesOfEveryWindow) {
    const std::vector<EdgeMoment> cases{
        {"before the crouch", -0.24, -1, 0, 0, 1.0},
        {"crouch begins", -0.24, 0, 0, 0, 0.35},
        {"crouch almost done", 0, -1, 0.075, -0.105, 0.35},
        {"take-off", 0, 0, 0, 0, std::nullopt},
        {"touchdown", 1, 0, 0, 0, std::nullopt},
        {"landing squash", 1, 1, 0.065, -0.09, 0.25},
        {"dip ends", 1.18, 0, 0.065 * 0.1, -0.09 * 0.1, 0.25},
        {"squash ends", 1.2, 0, 0, 0, 0.25},
        {"walking again", 1.2, 1, 0, 0, 1.0},
    };
    for (const EdgeMoment& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moment = exact_phase(c.phase);
        ASSERT_TRUE(moment.has_value());
        double progress = moment->progress;
        for (int i = 0; i < c.steps; ++i) progress = std::nextafter(progress, 1.0);
        for (int i = 0; i > c.steps; --i) progress = std::nextafter(progress, 0.0);
        const JumpPlan plan{moment->jump};

        const Pose walking = walking_pose(progress);
        const Pose pose = motion::cat_pose(plan, progress);
        EXPECT_NEAR(pose.width_scale, walking.width_scale + c.width_change, 1e-9);
        EXPECT_NEAR(pose.height_scale, walking.height_scale + c.height_change, 1e-9);
        EXPECT_NEAR(pose.sway, c.sway_factor ? walking.sway * *c.sway_factor : 0.0, 1e-9);
        // Every window edge is where the arc or the dip is at 0: the lift never jumps.
        EXPECT_NEAR(motion::jump_height(plan, progress), bob(progress), 1e-9);
    }
}

TEST(LiftAndPose, NoJumpsLeavesTheWalk) {
    for (const double progress : {0.0, 0.3, 0.77, 1.0}) {
        const Pose pose = motion::cat_pose({}, progress);
        const Pose walking = walking_pose(progress);
        EXPECT_EQ(pose.width_scale, walking.width_scale);
        EXPECT_EQ(pose.height_scale, walking.height_scale);
        EXPECT_EQ(pose.sway, walking.sway);
        EXPECT_EQ(motion::jump_height({}, progress), bob(progress));
    }
}

// ---- over many random plans

constexpr int PLANS = 3000;

TEST(JumpPlanProperties, TwoToCountSpacedSortedAndClearOfTheSlowPhase) {
    std::vector<double> grid;
    for (int index = 0; index < GRID_POINTS; ++index) grid.push_back(grid_point(index));
    for (std::uint64_t seed = 1; seed <= PLANS; ++seed) {
        SystemRandom system(seed);
        const PacePlan pace = motion::draw_pace_plan(system);
        Tap tap(system);
        const JumpPlan plan = motion::draw_jump_plan(pace, tap);
        SCOPED_TRACE("seed " + std::to_string(seed));

        ASSERT_EQ(tap.integer_ranges, (std::vector<std::pair<int, int>>{{2, 4}}));
        ASSERT_GE(plan.size(), 2u);
        ASSERT_LE(plan.size(), static_cast<std::size_t>(tap.last_integer));
        const auto window = motion::protected_window(pace);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const Jump& jump = plan[i];
            ASSERT_TRUE(jump.start < window.start || jump.start > window.end) << "start " << jump.start;
            ASSERT_TRUE(holds(grid, jump.start)) << "start " << jump.start;
            ASSERT_GE(jump.duration, 0.08);
            ASSERT_LE(jump.duration, 0.19);
            ASSERT_GE(jump.height, 58.0);
            ASSERT_LE(jump.height, 132.0);
            if (i > 0) {
                ASSERT_GE(jump.start - plan[i - 1].start, 0.12) << "jump " << i;
            }
        }
    }
}

struct Frequency {
    int count;
    std::size_t jumps;
    double low;
    double high;
};

// Fixed seeds make these exact; the bands are wide enough for any seed, narrow enough to catch a
// walk that refuses or accepts the wrong points.
TEST(JumpPlanProperties, HowOftenAPlanFallsShortOfItsCount) {
    const std::vector<Frequency> cases{
        {2, 2, 1.0, 1.0},     // each side of the window always yields a start
        {3, 2, 0.0, 0.01},    // only both runs of seven with their middles taken first
        {4, 3, 0.20, 0.32},   // about one in four
        {4, 4, 0.68, 0.80},
    };
    constexpr int plans = 4000;
    for (const Frequency& c : cases) {
        int hits = 0;
        for (std::uint64_t seed = 1; seed <= plans; ++seed) {
            SystemRandom system(seed);
            const PacePlan pace = motion::draw_pace_plan(system);
            Tap tap(system, c.count);
            if (motion::draw_jump_plan(pace, tap).size() == c.jumps) ++hits;
        }
        const double share = static_cast<double>(hits) / plans;
        EXPECT_GE(share, c.low) << "count " << c.count << ", " << c.jumps << " jumps";
        EXPECT_LE(share, c.high) << "count " << c.count << ", " << c.jumps << " jumps";
    }
}

TEST(JumpPlanProperties, HowOftenJumpsOutlastTheRunOrOverlap) {
    constexpr int plans = 4000;
    int outlasting = 0;
    int overlapping = 0;
    int airborne_while_slow = 0;
    for (std::uint64_t seed = 1; seed <= plans; ++seed) {
        SystemRandom random(seed);
        const PacePlan pace = motion::draw_pace_plan(random);
        const JumpPlan plan = motion::draw_jump_plan(pace, random);
        bool outlasts = false, overlaps = false, in_slow_phase = false;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const double landing = plan[i].start + plan[i].duration;
            outlasts |= landing > 1;
            overlaps |= i + 1 < plan.size() && landing > plan[i + 1].start;
            in_slow_phase |= landing > pace.slow_start && plan[i].start < pace.slow_start + pace.slow_duration;
        }
        outlasting += outlasts;
        overlapping += overlaps;
        airborne_while_slow += in_slow_phase;
    }
    EXPECT_NEAR(static_cast<double>(outlasting) / plans, 1.0 / 6, 0.04);
    EXPECT_NEAR(static_cast<double>(overlapping) / plans, 1.0 / 4, 0.05);
    EXPECT_NEAR(static_cast<double>(airborne_while_slow) / plans, 0.6, 0.06);
}

TEST(LiftAndPoseProperties, StayWithinTheirRanges) {
    constexpr double tolerance = 1e-9;
    for (std::uint64_t seed = 1; seed <= PLANS; ++seed) {
        SystemRandom random(seed);
        const PacePlan pace = motion::draw_pace_plan(random);
        const JumpPlan plan = motion::draw_jump_plan(pace, random);
        SCOPED_TRACE("seed " + std::to_string(seed));

        std::vector<double> moments;
        for (int i = 0; i <= 400; ++i) moments.push_back(i / 400.0);
        // The deepest dip, the fullest crouch and squash, and the peak of every jump.
        for (const Jump& jump : plan)
            for (const double phase : {-1e-9, 0.5, 1.0 + 1e-9, 1.09})
                moments.push_back(std::clamp(jump.start + phase * jump.duration, 0.0, 1.0));

        for (const double progress : moments) {
            ASSERT_GE(motion::jump_height(plan, progress), -15.0) << "progress " << progress;
            const Pose pose = motion::cat_pose(plan, progress);
            ASSERT_GE(pose.width_scale, 0.953 - tolerance) << "progress " << progress;
            ASSERT_LE(pose.width_scale, 1.087 + tolerance) << "progress " << progress;
            ASSERT_GE(pose.height_scale, 0.879 - tolerance) << "progress " << progress;
            ASSERT_LE(pose.height_scale, 1.071 + tolerance) << "progress " << progress;
            ASSERT_GE(pose.sway, -1.2 - tolerance) << "progress " << progress;
            ASSERT_LE(pose.sway, 1.8 + tolerance) << "progress " << progress;
        }
    }
}

}  // namespace
}  // namespace purrl::testing
