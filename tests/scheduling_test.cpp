// When the cat comes: launch, manual requests, wakes and unlocks with their debounce, the heartbeat
// and the automatic cycle, all on the test desktop's clocks.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::SystemEvent;

enum class Request { Manual, Wake, ScreensWake, SessionActive, Unlock };

struct Step {
    double at;  // seconds after launch
    Request request;
};

struct ScheduleCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<double> appearances;  // when each appearance starts, seconds after launch
};

// Tests are listed by the case's name.
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }

class SchedulingTest : public DelegateFixture {
protected:
    void SetUp() override {
        DelegateFixture::SetUp();
        add_cat_picture("cat1.png");
        purrl.applicationDidFinishLaunching();
    }

    int appearances() const { return count_lines("INFO 고양이 등장"); }

    // Runs the loop to `at`, with the wall clock reading exactly launch + `at` there.
    void run_to(double at) {
        desktop.advance_to(at);
        desktop.set_wall_clock(launch_wall + at);
    }

    void make(Request request) {
        switch (request) {
            case Request::Manual: purrl.showCat(); break;
            case Request::Wake: desktop.post(SystemEvent::DidWake); break;
            case Request::ScreensWake: desktop.post(SystemEvent::ScreensDidWake); break;
            case Request::SessionActive: desktop.post(SystemEvent::SessionDidBecomeActive); break;
            case Request::Unlock: desktop.post(SystemEvent::ScreenIsUnlocked); break;
        }
    }

    // Checks that appearance n starts at `at`: not a moment before, and by a moment after.
    void expect_appearance_at(int n, double at, const std::string& name) {
        run_to(at - 0.03);
        EXPECT_EQ(appearances(), n) << name << ": too early at " << at;
        run_to(at + 0.03);
        EXPECT_EQ(appearances(), n + 1) << name << ": missing at " << at;
    }

    const double launch_wall = desktop.wall_now();
};

// With the draws left unscripted the automatic interval is 300 s, and a walk ends 6.3 s after it starts.
const std::vector<ScheduleCase> schedule_cases = {
    {"launch_alone", {}, {2.0, 308.3}},
    {"manual_request_before_the_launch_timer_replaces_it", {{1.0, Request::Manual}}, {1.15, 307.45}},
    {"two_manual_requests_0_1_s_apart_give_one_appearance", {{0.5, Request::Manual}, {0.6, Request::Manual}}, {0.75}},
    {"manual_request_during_a_wakes_delay_replaces_it", {{10.0, Request::Wake}, {10.5, Request::Manual}}, {2.0, 10.65, 316.95}},
    {"a_wake_cancels_the_pending_automatic_appearance", {{100.0, Request::Wake}}, {2.0, 100.8, 407.1}},
    {"the_first_unlock_after_launch_is_accepted", {{0.5, Request::Unlock}}, {1.3}},
    {"a_second_request_within_4_s_is_dropped", {{20.0, Request::Wake}, {23.9, Request::Unlock}}, {2.0, 20.8}},
    {"a_request_exactly_4_s_after_the_last_accepted_one_is_accepted",
     {{20.0, Request::Wake}, {24.0, Request::SessionActive}},
     {2.0, 20.8, 24.8}},
    {"a_dropped_request_does_not_move_the_mark",
     {{20.0, Request::ScreensWake}, {23.0, Request::Wake}, {24.5, Request::Unlock}},
     {2.0, 20.8, 25.3}},
    {"a_request_during_a_walk_lets_it_go_on_for_the_delay", {{3.0, Request::Manual}}, {2.0, 3.15}},
};

class ScheduleTable : public SchedulingTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleTable, RequestsDecideWhenTheCatComes) {
    const ScheduleCase& c = GetParam();
    std::size_t next_step = 0;
    auto take_steps_before = [&](double limit) {
        while (next_step < c.steps.size() && c.steps[next_step].at < limit) {
            run_to(c.steps[next_step].at);
            make(c.steps[next_step].request);
            ++next_step;
        }
    };
    int seen = 0;
    for (const double at : c.appearances) {
        take_steps_before(at);
        expect_appearance_at(seen++, at, c.name);
    }
    take_steps_before(1e9);
    run_to(c.appearances.back() + 5.0);
    EXPECT_EQ(appearances(), static_cast<int>(c.appearances.size()));
}

INSTANTIATE_TEST_SUITE_P(Scheduling, ScheduleTable, ::testing::ValuesIn(schedule_cases),
                         [](const auto& info) { return info.param.name; });

TEST_F(SchedulingTest, LaunchArmsTheStartTimerAndTheHeartbeat) {
    const auto pending = desktop.pending_timers();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_DOUBLE_EQ(pending[0]->fire_at, 2.0);
    EXPECT_FALSE(pending[0]->repeats);
    EXPECT_DOUBLE_EQ(pending[1]->interval, 5.0);
    EXPECT_TRUE(pending[1]->repeats);
    EXPECT_EQ(purrl.last_reappearance_request, 0.0);
    EXPECT_EQ(purrl.last_heartbeat, launch_wall);
    EXPECT_FALSE(purrl.auto_timer);
}

// The machine sleeps between two heartbeats at 10 s and 15 s; timers stand still meanwhile.
struct HeartbeatCase {
    std::string name;
    double asleep;        // seconds the wall clock moves while the loop stands
    bool requests;
};

// Tests are listed by the case's name.
void PrintTo(const HeartbeatCase& c, std::ostream* out) { *out << c.name; }

const std::vector<HeartbeatCase> heartbeat_cases = {
    {"gap_of_exactly_20_s", 15.0, true},
    {"gap_just_under_20_s", 14.999, false},
    {"a_long_sleep", 3600.0, true},
    {"clock_set_back", -100.0, false},
};

class HeartbeatTable : public SchedulingTest, public ::testing::WithParamInterface<HeartbeatCase> {};

TEST_P(HeartbeatTable, GapsOfTwentySecondsOrMoreAskForACat) {
    const HeartbeatCase& c = GetParam();
    run_to(12.0);  // the first appearance (2.0 to 8.3) is over; the auto timer waits
    const int before = appearances();
    desktop.sleep(c.asleep, false);
    desktop.advance_to(15.0);  // the heartbeat measures 5 s of loop time plus the sleep
    desktop.advance_to(15.9);
    EXPECT_EQ(appearances() - before, c.requests ? 1 : 0);
    EXPECT_NEAR(purrl.last_heartbeat, launch_wall + 15.0 + c.asleep, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Scheduling, HeartbeatTable, ::testing::ValuesIn(heartbeat_cases),
                         [](const auto& info) { return info.param.name; });

TEST_F(SchedulingTest, ClockSetForwardCountsAsAGap) {
    run_to(12.0);
    desktop.set_wall_clock(launch_wall + 12.0 + 15.0);  // 10 s tick, then +15 s jump, then the 15 s tick
    desktop.advance_to(15.9);
    EXPECT_EQ(appearances(), 2);
}

TEST_F(SchedulingTest, ClockSetBackDropsWakesUntilItPassesTheMarkAgain) {
    run_to(20.0);
    make(Request::Wake);  // accepted: the mark is launch + 20
    run_to(30.0);
    desktop.set_wall_clock(launch_wall - 70.0);  // back by 100 s
    desktop.advance_to(40.0);
    const int before = appearances();
    make(Request::Unlock);  // wall reads launch - 60: within 4 s of the mark (negative gap), dropped
    desktop.advance_to(41.0);
    EXPECT_EQ(appearances(), before);
    purrl.showCat();  // manual requests do not read the wall clock
    desktop.advance_to(41.2);
    EXPECT_EQ(appearances(), before + 1);
}

TEST_F(SchedulingTest, AWakeAndItsHeartbeatWithinFourSecondsGiveOneAppearance) {
    run_to(12.0);
    desktop.sleep(60.0, false);
    make(Request::Wake);          // the notification, right after waking
    desktop.advance_to(15.0);     // the heartbeat measures 65 s, but within 4 s of the accepted wake
    desktop.advance_to(20.0);
    EXPECT_EQ(appearances(), 2);
}

TEST_F(SchedulingTest, EveryEndAndEveryManualRequestIsLoggedOnce) {
    purrl.showCat();
    purrl.showCat();          // replaces the pending start: still logged
    desktop.advance_to(10.0); // one walk ends
    EXPECT_EQ(count_lines("INFO 수동 고양이 보기 요청"), 2);
    EXPECT_EQ(count_lines("INFO 다음 자동 등장을 300초 뒤 예약"), 1);

    // A start that fails also schedules, once.
    std::filesystem::remove(folder / "assets/cat1.png");
    purrl.showCat();
    desktop.advance_to(11.0);
    EXPECT_EQ(count_lines("INFO 다음 자동 등장을 300초 뒤 예약"), 2);
    EXPECT_EQ(desktop.pending_timers().size(), 2u);  // the auto timer and the heartbeat, nothing else
}

TEST_F(SchedulingTest, AutomaticIntervalIsDrawnOverItsClosedRangeAndLoggedInWholeSeconds) {
    random.uniforms = {};
    desktop.advance_to(2.0);  // the start draws the sound gap, the plans...
    random.uniform_ranges.clear();
    random.uniforms = {419.6};
    purrl._finish_animation();
    purrl._schedule_next_automatic_appearance();
    ASSERT_FALSE(random.uniform_ranges.empty());
    EXPECT_EQ(random.uniform_ranges.front(), std::make_pair(180.0, 420.0));
    EXPECT_EQ(count_lines("INFO 다음 자동 등장을 420초 뒤 예약"), 1);
    EXPECT_NEAR(desktop.pending_timers().back()->fire_at - desktop.loop_clock, 419.6, 1e-9);
}

TEST_F(SchedulingTest, EnglishEditionLogsInEnglish) {
    TearDown();
    use_edition(true);
    purrl.showCat();
    purrl._schedule_next_automatic_appearance();
    EXPECT_EQ(count_lines("INFO Manual cat appearance requested"), 1);
    EXPECT_EQ(count_lines("INFO Next automatic appearance scheduled in 300 seconds"), 1);
}

}  // namespace
}  // namespace purrl::testing
