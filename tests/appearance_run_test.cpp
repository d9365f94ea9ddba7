// One appearance from start to tear-down on the test desktop: the views it builds, the frames it
// composes, the sounds, the end, and every way it can fail.

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>

#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::fake::FakeAudioPlayer;
using platform::fake::FakeEffectView;
using platform::fake::FakeImageView;
using platform::fake::FakeView;
using platform::fake::FakeWindow;
using platform::fake::find_views;

class AppearanceRunTest : public DelegateFixture {
protected:
    void SetUp() override {
        DelegateFixture::SetUp();
        add_cat_picture("cat1.png", 150, 110);
        add_cat_sound("meow.m4a");
    }

    std::shared_ptr<FakeWindow> live_panel() const {
        for (const auto& window : desktop.live_windows())
            if (window->level() == platform::WindowLevel::ScreenSaverMinusOne) return window;
        return nullptr;
    }
    std::shared_ptr<FakeImageView> cat_view() const {
        return std::dynamic_pointer_cast<FakeImageView>(purrl.cat);
    }
    std::shared_ptr<FakeEffectView> bubble_view() const {
        return std::dynamic_pointer_cast<FakeEffectView>(purrl.bubble);
    }
    // Where in the event list the first event containing `text` stands (the list's size when absent).
    std::size_t event_index(const std::string& text, std::size_t from = 0) const {
        const auto& events = *desktop.events;
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].find(text) != std::string::npos) return i;
        return events.size();
    }
    int players_made() const {
        return static_cast<int>(std::count_if(desktop.events->begin(), desktop.events->end(), [](const std::string& e) {
            return e.rfind("player#", 0) == 0 && e.find(" created ") != std::string::npos;
        }));
    }
    // Runs frames until the walk is over; returns how many frames the cat was given.
    std::size_t walk_to_the_end() {
        auto cat = cat_view();
        for (int guard = 0; guard < 2000 && purrl.timer; ++guard) desktop.run_next_timer();
        // The first entries are the frame it was made with and the one it went on the screen with.
        return cat->frame_history().size() - 2;
    }
};

TEST_F(AppearanceRunTest, TheWholeRoadOfOneAppearance) {
    purrl.startAnimation();

    // The panel along the bottom of the screen, already on it, shown without activating the
    // program, with the cat and then the bubble.
    auto panel = live_panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame(), platform::make_rect(0, 0, 1440, 440));
    EXPECT_TRUE(panel->is_visible());
    EXPECT_FALSE(panel->is_key());
    EXPECT_EQ(desktop.activations, 0);
    auto root = std::dynamic_pointer_cast<FakeView>(panel->content_view());
    ASSERT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(root->subviews()[0], purrl.cat);
    EXPECT_EQ(root->subviews()[1], purrl.bubble);
    EXPECT_EQ(cat_view()->frame_history().front(), platform::make_rect(0, 42, 150, 110));

    // The first sound: volume before play.
    ASSERT_EQ(desktop.live_players().size(), 1u);
    EXPECT_LT(event_index("set_volume"), event_index(" play"));
    EXPECT_TRUE(desktop.live_players()[0]->playing());

    // Draw order: the first sound gap, then the pace plan's six, then the jump plan's.
    ASSERT_GE(random.uniform_ranges.size(), 7u);
    EXPECT_EQ(random.uniform_ranges[0], std::make_pair(1.0, 3.0));
    EXPECT_EQ(random.uniform_ranges[1], std::make_pair(0.27, 0.48));
    EXPECT_EQ(random.uniform_ranges[6], std::make_pair(0.18, 0.25));
    EXPECT_EQ(random.uniform_ranges[7], std::make_pair(0.08, 0.19));
    EXPECT_EQ(purrl.started_at, desktop.monotonic_now());
    EXPECT_EQ(purrl.next_sound_at, purrl.started_at + 2.0);
    EXPECT_EQ(count_lines("INFO 고양이 등장"), 1);

    // Sixty frames a second, the first one an interval after the start.
    auto frame_timer = desktop.pending_timers().front();
    EXPECT_TRUE(frame_timer->repeats);
    EXPECT_DOUBLE_EQ(frame_timer->interval, 1.0 / 60.0);

    const double width = purrl.screen_width;
    panel.reset();
    root.reset();
    const std::size_t frames = walk_to_the_end();
    EXPECT_EQ(frames, 378u);

    // The last frame: progress 1, the undistorted cat one width beyond the right edge, the bubble clear.
    const auto last = cat_view()->frame_history().back();
    const auto pose = purrl._cat_pose(1.0);
    const double undistorted_x = last.origin.x + (last.size.width - 150) / 2 - pose.sway;
    EXPECT_NEAR(undistorted_x, width + 150, 1e-9);
    EXPECT_NEAR(last.origin.y, 42 + purrl._jump_height(1.0), 1e-9);
    EXPECT_EQ(bubble_view()->alpha(), 0.0);
    EXPECT_EQ(bubble_view()->frame().origin.x, last.origin.x + last.size.width / 2 - purrl.bubble_width / 2);

    // Torn down in order: frame timer, player, panel. Then the next automatic appearance.
    const std::size_t stop_timer = event_index("timer#" + std::to_string(frame_timer->id) + " invalidate");
    const std::size_t pause = event_index(" pause", stop_timer);
    const std::size_t order_out = event_index(" order_out", pause);
    EXPECT_LT(stop_timer, pause);
    EXPECT_LT(pause, order_out);
    EXPECT_LT(order_out, desktop.events->size());
    EXPECT_FALSE(live_panel());
    EXPECT_TRUE(desktop.live_players().empty());
    EXPECT_FALSE(purrl.timer);
    ASSERT_TRUE(purrl.auto_timer);
    EXPECT_EQ(count_lines("INFO 다음 자동 등장을 300초 뒤 예약"), 1);
}

TEST_F(AppearanceRunTest, FramesFollowTheClockNotTheirCount) {
    purrl.startAnimation();
    const double started = desktop.monotonic_now();
    const double first_x = purrl.cat->frame().origin.x;
    // Frames at half the rate: the loop stands still while the clock moves, and we compose each frame.
    int frames = 0;
    while (purrl.timer && frames < 1000) {
        desktop.sleep(2.0 / 60.0, true);
        purrl.tick();
        ++frames;
    }
    EXPECT_NEAR(frames, 189, 1);  // 6.3 s at 30 frames a second, give or take the clock's rounding
    EXPECT_GE(desktop.monotonic_now() - started, 6.3 - 1e-9);
    EXPECT_LT(desktop.monotonic_now() - started, 6.3 + 2.0 / 60.0);
    EXPECT_GT(purrl.cat->frame().origin.x, first_x);
    EXPECT_FALSE(live_panel());
    EXPECT_TRUE(purrl.auto_timer);
}

TEST_F(AppearanceRunTest, TheFirstFrameTakesTheCatToItsStartingPlace) {
    purrl.startAnimation();
    desktop.run_next_timer();
    const auto frame = purrl.cat->frame();
    EXPECT_LT(frame.origin.x, 0.0);
    EXPECT_GT(frame.origin.x + frame.size.width, -150.0 + 0.0);  // just a sliver from the edge, if any
    EXPECT_EQ(bubble_view()->alpha(), 0.0);
    EXPECT_GT(bubble_view()->display_requests(), 0);
    EXPECT_GT(cat_view()->display_requests(), 0);
}

// The panel goes on the screen with its views where the first frame puts them: the cat beyond the
// left edge and the bubble clear, never the cat and the whole joke at the edge for a frame.
TEST_F(AppearanceRunTest, ThePanelShowsTheViewsAsTheFirstFrameWill) {
    purrl.startAnimation();
    const auto panel = live_panel();
    ASSERT_TRUE(panel);
    const auto shown = panel->first_shown();
    ASSERT_EQ(shown.size(), 2u);
    const auto& cat = shown[0];
    const auto& bubble = shown[1];
    EXPECT_LE(cat.frame.origin.x + cat.frame.size.width, 1.0);  // a sliver at most
    EXPECT_EQ(bubble.alpha, 0.0);

    // And the first frame moves them on from there, not back.
    desktop.run_next_timer();
    EXPECT_GE(purrl.cat->frame().origin.x, cat.frame.origin.x);
    EXPECT_NEAR(purrl.bubble->frame().origin.x, bubble.frame.origin.x, 2.0);
}

// A sound falls due at a given time after the start; does a second sound play?
struct SoundDueCase {
    std::string name;
    double due_after;
    int players;
};

// Tests are listed by the case's name.
void PrintTo(const SoundDueCase& c, std::ostream* out) { *out << c.name; }

class SoundCadence : public AppearanceRunTest, public ::testing::WithParamInterface<SoundDueCase> {};

TEST_P(SoundCadence, NoSoundStartsOnTheLastFrame) {
    purrl.startAnimation();
    purrl.next_sound_at = purrl.started_at + GetParam().due_after;
    random.uniforms.push_back(3.0);  // the gap after a sound that does play: past the end
    walk_to_the_end();
    EXPECT_EQ(players_made(), GetParam().players);
}

INSTANTIATE_TEST_SUITE_P(AppearanceRun, SoundCadence,
                         ::testing::Values(SoundDueCase{"due_on_the_last_frame", 6.3, 1},
                                           SoundDueCase{"due_on_the_frame_before", 6.28, 2}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AppearanceRunTest, WithSoundsOffTheCadenceMovesOnSilently) {
    purrl.sounds_enabled = false;
    purrl.startAnimation();
    random.uniform_ranges.clear();
    walk_to_the_end();
    const auto gaps = std::count(random.uniform_ranges.begin(), random.uniform_ranges.end(), std::make_pair(1.0, 3.0));
    EXPECT_EQ(gaps, 3);  // due at 2, 4 and 6 s with the unscripted 2-s gap
    EXPECT_EQ(players_made(), 0);
}

TEST_F(AppearanceRunTest, AStartDuringAWalkTearsItDownFirst) {
    purrl.startAnimation();
    desktop.advance(1.0);
    auto first_panel = live_panel();
    auto first_player = desktop.live_players().at(0);
    const std::string first_window = first_panel->name();
    const std::string first_sound = first_player->name();
    first_panel.reset();
    first_player.reset();

    const std::size_t before = desktop.events->size();
    purrl.startAnimation();
    const std::size_t paused = event_index(first_sound + " pause", before);
    const std::size_t gone = event_index(first_window + " order_out", before);
    const std::size_t released = event_index(first_window + " released", before);
    const std::size_t next_panel = event_index(" created", gone);
    EXPECT_LT(paused, gone);
    EXPECT_LT(released, next_panel);
    EXPECT_EQ(desktop.live_windows().size(), 1u);
    EXPECT_EQ(desktop.live_players().size(), 1u);
    EXPECT_EQ(purrl.started_at, desktop.monotonic_now());
    EXPECT_EQ(purrl.cat->frame().origin.x, -150.0);  // back at the starting place
}

// A start that fails: what the ERROR record says, and that nothing is left on the screen.
struct FailedStartCase {
    std::string name;
    std::function<void(AppearanceRunTest&)> arrange;
    std::string description;
};

// Tests are listed by the case's name.
void PrintTo(const FailedStartCase& c, std::ostream* out) { *out << c.name; }

class FailedStart : public AppearanceRunTest, public ::testing::WithParamInterface<FailedStartCase> {
public:
    void arrange_no_screen() { desktop.screen.reset(); }
    void arrange_no_picture() { std::filesystem::remove(folder / "assets/cat1.png"); }
    void arrange_only_chroma() {
        std::filesystem::rename(folder / "assets/cat1.png", folder / "assets/cat1-chroma.png");
    }
    void arrange_broken_picture() { folder.write("assets/cat1.png", "not a picture"); }
};

TEST_P(FailedStart, LeavesNoPanelLogsWhyAndKeepsTheCycle) {
    GetParam().arrange(*this);
    purrl.startAnimation();
    const std::string log = whole_log();
    EXPECT_NE(log.find("ERROR 고양이 등장 시작 실패"), std::string::npos);
    EXPECT_NE(log.find(GetParam().description), std::string::npos) << log;
    EXPECT_TRUE(desktop.live_windows().empty());
    EXPECT_TRUE(desktop.live_players().empty());
    EXPECT_FALSE(purrl.timer);
    ASSERT_TRUE(purrl.auto_timer);
    EXPECT_EQ(count_lines("INFO 다음 자동 등장을 300초 뒤 예약"), 1);
    EXPECT_EQ(count_lines("INFO 고양이 등장"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    AppearanceRun, FailedStart,
    ::testing::Values(
        FailedStartCase{"no_screen", [](auto& t) { static_cast<FailedStart&>(t).arrange_no_screen(); },
                        "사용 가능한 화면이 없습니다"},
        FailedStartCase{"no_picture", [](auto& t) { static_cast<FailedStart&>(t).arrange_no_picture(); }, "cat*.png"},
        FailedStartCase{"only_chroma_pictures", [](auto& t) { static_cast<FailedStart&>(t).arrange_only_chroma(); },
                        "cat*.png"},
        FailedStartCase{"unloadable_picture", [](auto& t) { static_cast<FailedStart&>(t).arrange_broken_picture(); },
                        "cat1.png"}),
    [](const auto& info) { return info.param.name; });

TEST_F(AppearanceRunTest, AFailedStartAfterThePanelWasMadeTakesItDownUnseen) {
    std::filesystem::remove(folder / "assets/cat1.png");
    purrl.startAnimation();
    const std::size_t made = event_index("window#");
    const std::size_t down = event_index(" order_out", made);
    EXPECT_LT(made, desktop.events->size());
    EXPECT_LT(down, desktop.events->size());
    EXPECT_EQ(event_index(" order_front_regardless"), desktop.events->size());
    EXPECT_FALSE(live_panel());
}

TEST_F(AppearanceRunTest, AFailingFrameEndsTheWalkAndKeepsTheCycle) {
    purrl.startAnimation();
    desktop.advance(1.0);
    cat_view()->on_set_frame = [] { throw std::runtime_error("the cat tripped"); };
    desktop.run_next_timer();
    const std::string log = whole_log();
    EXPECT_NE(log.find("ERROR 애니메이션 프레임 처리 실패"), std::string::npos);
    EXPECT_NE(log.find("the cat tripped"), std::string::npos);
    EXPECT_FALSE(live_panel());
    EXPECT_TRUE(desktop.live_players().empty());
    EXPECT_FALSE(purrl.timer);
    EXPECT_TRUE(purrl.auto_timer);
    EXPECT_EQ(count_lines("INFO 다음 자동 등장을 300초 뒤 예약"), 1);
}

TEST_F(AppearanceRunTest, TearDownTwiceIsTearDownOnce) {
    purrl._finish_animation();
    EXPECT_TRUE(desktop.events->empty());
    purrl.startAnimation();
    purrl._finish_animation();
    const auto after_once = *desktop.events;
    purrl._finish_animation();
    EXPECT_EQ(*desktop.events, after_once);
    EXPECT_FALSE(purrl.auto_timer);  // the tear-down alone schedules nothing
}

TEST_F(AppearanceRunTest, EachStartReadsTheScreenAgain) {
    desktop.screen = platform::make_rect(-1440, 0, 1440, 900);  // a display left of the primary one
    purrl.startAnimation();
    EXPECT_EQ(live_panel()->frame(), platform::make_rect(-1440, 0, 1440, 440));
    desktop.screen = platform::make_rect(0, 0, 2560, 1440);
    desktop.advance(1.0);
    EXPECT_EQ(live_panel()->frame().size.width, 1440);  // a walk keeps its screen
    purrl.startAnimation();
    EXPECT_EQ(live_panel()->frame(), platform::make_rect(0, 0, 2560, 440));
}

TEST_F(AppearanceRunTest, EnglishFailuresAreLoggedInEnglish) {
    TearDown();
    use_edition(true);
    desktop.screen.reset();
    purrl.startAnimation();
    const std::string log = whole_log();
    EXPECT_NE(log.find("ERROR Failed to start cat appearance\n"), std::string::npos);
    EXPECT_NE(log.find("No display is available"), std::string::npos);
}

}  // namespace
}  // namespace purrl::testing
