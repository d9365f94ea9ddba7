// A cat's walk cycle, run, hop and air pose on the test desktop: which files count, what is loaded at the
// start, and which picture the cat view shows in each frame of a whole walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

#include "motion/gait.h"
#include "presentation/asset_listing.h"
#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::fake::FakeImage;
using platform::fake::FakeImageView;

class CatFramesTest : public DelegateFixture {
protected:
    void SetUp() override {
        DelegateFixture::SetUp();
        add_cat_sound("meow.m4a");
    }
    // cat1.png with a walk cycle of `steps` pictures, a run of `run_poses`, a hop of `hop_poses`
    // and, if asked, an air pose; every picture with its twice-size copy.
    void add_walking_cat(int steps, bool air, int run_poses = 0, int hop_poses = 0) {
        add_cat_picture("cat1.png", 150, 110);
        add_cat_picture("cat1/still@2x.png", 300, 220);
        for (int step = 0; step < steps; ++step) {
            add_cat_picture("cat1/walk-" + std::to_string(step) + ".png", 150, 110);
            add_cat_picture("cat1/walk-" + std::to_string(step) + "@2x.png", 300, 220);
        }
        for (int pose = 0; pose < run_poses; ++pose) {
            add_cat_picture("cat1/run-" + std::to_string(pose) + ".png", 150, 110);
            add_cat_picture("cat1/run-" + std::to_string(pose) + "@2x.png", 300, 220);
        }
        for (int pose = 0; pose < hop_poses; ++pose) {
            add_cat_picture("cat1/hop-" + std::to_string(pose) + ".png", 150, 110);
            add_cat_picture("cat1/hop-" + std::to_string(pose) + "@2x.png", 300, 220);
        }
        if (air) {
            add_cat_picture("cat1/air.png", 150, 110);
            add_cat_picture("cat1/air@2x.png", 300, 220);
        }
    }
    std::string asset(const std::string& name) const { return (folder / "assets" / name).string(); }
    std::shared_ptr<FakeImage> shown() const {
        return std::dynamic_pointer_cast<FakeImage>(std::dynamic_pointer_cast<FakeImageView>(purrl.cat)->image());
    }
    // Runs a whole walk, returning the picture shown after each frame with the moment it shows.
    struct Shown {
        double progress;
        std::string path;
    };
    std::vector<Shown> walk() {
        std::vector<Shown> frames;
        for (int guard = 0; guard < 2000 && purrl.timer; ++guard) {
            desktop.run_next_timer();
            const double progress = std::min((desktop.monotonic_now() - purrl.started_at) / Purrl::TRAVEL_SECONDS, 1.0);
            frames.push_back({progress, shown()->path()});
        }
        return frames;
    }
};

TEST_F(CatFramesTest, AWalkShowsItsStepsItsRunItsAirPoseAndItsStandingPicture) {
    add_walking_cat(12, true, 11);
    purrl.startAnimation();
    // Everything is read at the start, each with its twice-size copy for dense screens.
    const std::vector<std::string> loaded = desktop.loaded_images;
    ASSERT_EQ(loaded.size(), 25u);
    EXPECT_EQ(loaded[0], asset("cat1.png"));
    // The panel goes up with the cat standing, before it sets out.
    EXPECT_EQ(shown()->path(), asset("cat1.png"));
    EXPECT_EQ(shown()->double_path(), asset("cat1/still@2x.png"));
    ASSERT_EQ(purrl.cat_steps.size(), 12u);
    ASSERT_EQ(purrl.cat_run.size(), 11u);
    for (int step = 0; step < 12; ++step) {
        const auto image = std::dynamic_pointer_cast<FakeImage>(purrl.cat_steps[static_cast<std::size_t>(step)]);
        EXPECT_EQ(image->path(), asset("cat1/walk-" + std::to_string(step) + ".png"));
        EXPECT_EQ(image->double_path(), asset("cat1/walk-" + std::to_string(step) + "@2x.png"));
    }
    for (int pose = 0; pose < 11; ++pose) {
        const auto image = std::dynamic_pointer_cast<FakeImage>(purrl.cat_run[static_cast<std::size_t>(pose)]);
        EXPECT_EQ(image->double_path(), asset("cat1/run-" + std::to_string(pose) + "@2x.png"));
    }
    EXPECT_EQ(std::dynamic_pointer_cast<FakeImage>(purrl.cat_air)->double_path(), asset("cat1/air@2x.png"));

    // Each picture shows at the speeds it is for: standing nearly still, walking at a walking
    // pace, running at a run; the air pose in every hop.
    const double crossing = purrl.screen_width + 2 * 150;
    std::set<std::string> seen;
    for (const Shown& frame : walk()) {
        seen.insert(frame.path);
        const double speed = crossing * purrl._paced_rate(frame.progress) / Purrl::TRAVEL_SECONDS;
        if (purrl._hop_lift(frame.progress) > 0) {
            EXPECT_EQ(frame.path, asset("cat1/air.png")) << "at " << frame.progress;
        } else if (frame.path.find("/walk-") != std::string::npos) {
            EXPECT_LE(speed, motion::WALK_LIMIT) << "at " << frame.progress;
        } else if (frame.path.find("/run-") != std::string::npos) {
            EXPECT_GE(speed, purrl.cat_gait.walk_below() * 0.2) << "at " << frame.progress;
        } else {
            EXPECT_EQ(frame.path, asset("cat1.png"));
            EXPECT_LE(speed, motion::WALK_FROM_STAND) << "at " << frame.progress;
        }
    }
    // The still, the air pose and every pose of the run show; most steps of the walk too (which
    // ones depends on where the cat breaks into its run).
    for (int pose = 0; pose < 11; ++pose) EXPECT_EQ(seen.count(asset("cat1/run-" + std::to_string(pose) + ".png")), 1u) << pose;
    EXPECT_EQ(seen.count(asset("cat1.png")), 1u);
    EXPECT_EQ(seen.count(asset("cat1/air.png")), 1u);
    EXPECT_GE(seen.size(), 13u + 8u);
    // No file was read during the walk, and its pictures are let go at its end.
    EXPECT_EQ(desktop.loaded_images, loaded);
    EXPECT_TRUE(purrl.cat_steps.empty());
    EXPECT_TRUE(purrl.cat_run.empty());
    EXPECT_FALSE(purrl.cat_air);
}

// The shipped layout: in every hop the hop's poses by its phase, at least four different ones.
TEST_F(CatFramesTest, AHopShowsItsPosesFromPushOffToTouchdown) {
    add_walking_cat(12, false, 12, 6);
    purrl.startAnimation();
    ASSERT_EQ(purrl.cat_hop.size(), 6u);
    EXPECT_EQ(std::dynamic_pointer_cast<FakeImage>(purrl.cat_hop[5])->double_path(), asset("cat1/hop-5@2x.png"));
    const std::vector<Shown> frames = walk();
    ASSERT_FALSE(purrl.jump_plan.empty());
    for (const motion::Jump& jump : purrl.jump_plan) {
        std::set<std::string> seen;
        for (const Shown& frame : frames) {
            const bool up = frame.progress > jump.start && frame.progress < jump.start + jump.duration;
            if (!up) continue;
            seen.insert(frame.path);
            EXPECT_NE(frame.path.find("/hop-"), std::string::npos) << frame.path << " at " << frame.progress;
        }
        EXPECT_GE(seen.size(), 4u) << "hop at " << jump.start;
    }
    EXPECT_TRUE(purrl.cat_hop.empty());
}

TEST_F(CatFramesTest, APictureWithoutFramesGlidesAsItIs) {
    add_cat_picture("cat1.png", 150, 110);
    purrl.startAnimation();
    EXPECT_EQ(shown()->double_path(), "");
    EXPECT_TRUE(purrl.cat_steps.empty());
    EXPECT_FALSE(purrl.cat_air);
    for (const Shown& frame : walk()) EXPECT_EQ(frame.path, asset("cat1.png")) << "at " << frame.progress;
    EXPECT_EQ(desktop.loaded_images, std::vector<std::string>{asset("cat1.png")});
}

TEST_F(CatFramesTest, AnAirPoseAloneShowsOnlyDuringHops) {
    add_walking_cat(0, true);
    purrl.startAnimation();
    std::set<std::string> seen;
    for (const Shown& frame : walk()) {
        EXPECT_EQ(frame.path, asset(purrl._hop_lift(frame.progress) > 0 ? "cat1/air.png" : "cat1.png"));
        seen.insert(frame.path);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(CatFramesTest, ACycleThatDoesNotFitIsLeftOutWhole) {
    struct Case {
        std::string name;
        std::map<std::string, std::pair<unsigned, unsigned>> overrides;  // pictures of another size
        std::size_t steps;
        bool air;
    };
    for (const Case& c : {Case{"a step of another size", {{"cat1/walk-3.png", {151, 110}}}, 0, true},
                          Case{"an air pose of another size", {{"cat1/air.png", {150, 100}}}, 6, false},
                          Case{"a step that is not a picture", {{"cat1/walk-5.png", {0, 0}}}, 0, true}}) {
        add_walking_cat(6, true);  // lays out every picture again, undoing the last case's damage
        for (const auto& [name, size] : c.overrides) {
            if (size.first == 0) folder.write("assets/" + name, "not a picture");
            else add_cat_picture(name, size.first, size.second);
        }
        purrl.startAnimation();
        EXPECT_EQ(purrl.cat_steps.size(), c.steps) << c.name;
        EXPECT_EQ(purrl.cat_air != nullptr, c.air) << c.name;
        EXPECT_EQ(purrl.cat_width, 150) << c.name;
        purrl._finish_animation();
    }
}

// A cycle is whole or left out whole: a gap below the highest step there, or a step that is a link,
// a pipe, a folder or no PNG, drops it; a copy at twice the size that is no plain PNG is only left out.
TEST_F(CatFramesTest, OnlyAWholeCycleOfPlainPngFilesCounts) {
    namespace fs = std::filesystem;
    const fs::path cat = folder / "assets/cat1";
    struct Case {
        std::string name;
        std::function<void()> damage;
        std::size_t steps;
        std::string problem;
        std::size_t run_poses = 5;
        std::string run_problem = "";
    };
    const std::vector<Case> cases = {
        {"untouched", [] {}, 8, ""},
        {"the last step gone: a shorter cycle", [&] { fs::remove(cat / "walk-7.png"); }, 7, ""},
        {"a gap", [&] { fs::remove(cat / "walk-3.png"); }, 0, "walk-3.png is missing"},
        {"a gap at the start", [&] { fs::remove(cat / "walk-0.png"); }, 0, "walk-0.png is missing"},
        {"a step that is a link",
         [&] {
             fs::remove(cat / "walk-2.png");
             fs::create_symlink(cat / "walk-0.png", cat / "walk-2.png");
         },
         0, "walk-2.png is not a plain PNG file"},
        {"a step that is a pipe",
         [&] {
             fs::remove(cat / "walk-3.png");
             ASSERT_EQ(mkfifo((cat / "walk-3.png").c_str(), 0600), 0);
         },
         0, "walk-3.png is not a plain PNG file"},
        {"a step that is a folder",
         [&] {
             fs::remove(cat / "walk-6.png");
             fs::create_directory(cat / "walk-6.png");
         },
         0, "walk-6.png is not a plain PNG file"},
        {"a step that is no PNG", [&] { folder.write("assets/cat1/walk-1.png", "not a picture"); }, 0,
         "walk-1.png is not a plain PNG file"},
        {"a step alone far above the cycle", [&] { add_cat_picture("cat1/walk-12.png"); }, 0, "walk-8.png is missing"},
        {"the run's gap drops the run alone", [&] { fs::remove(cat / "run-1.png"); }, 8, "", 0, "run-1.png is missing"},
        {"a run pose that is a link",
         [&] {
             fs::remove(cat / "run-4.png");
             fs::create_symlink(cat / "run-0.png", cat / "run-4.png");
         },
         8, "", 0, "run-4.png is not a plain PNG file"},
        {"a run pose alone past the most a run may have", [&] { add_cat_picture("cat1/run-16.png"); }, 8, "", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(cat);
        add_walking_cat(8, true, 5);
        c.damage();
        const CatPictureFiles files = list_cat_picture_files(folder / "assets/cat1.png");
        EXPECT_EQ(files.walk.size(), c.steps);
        EXPECT_EQ(files.walk_problem, c.problem);
        EXPECT_EQ(files.run.size(), c.run_poses);
        EXPECT_EQ(files.run_problem, c.run_problem);
        EXPECT_TRUE(files.air);
    }

    fs::remove_all(cat);
    add_walking_cat(8, true);
    fs::remove(cat / "walk-1@2x.png");
    ASSERT_EQ(mkfifo((cat / "walk-1@2x.png").c_str(), 0600), 0);
    fs::remove(cat / "still@2x.png");
    fs::create_symlink(cat / "walk-0@2x.png", cat / "still@2x.png");
    fs::remove(cat / "air.png");
    fs::create_directory(cat / "air.png");
    const CatPictureFiles files = list_cat_picture_files(folder / "assets/cat1.png");
    ASSERT_EQ(files.walk.size(), 8u);
    EXPECT_EQ(files.walk[1].double_path, fs::path{});
    EXPECT_EQ(files.walk[0].double_path, cat / "walk-0@2x.png");
    EXPECT_EQ(files.walk[0].double_size.width, 300u);
    EXPECT_EQ(files.still.double_path, fs::path{});
    EXPECT_FALSE(files.air);

    // The folder is the picture's own: another picture's name finds nothing there.
    add_cat_picture("cat10.png");
    EXPECT_TRUE(list_cat_picture_files(folder / "assets/cat10.png").walk.empty());
    // And none of it is a cat of its own.
    EXPECT_EQ(list_cat_pictures(folder / "assets").size(), 2u);
}

TEST_F(CatFramesTest, ADroppedCycleIsToldOnceAndTheCatGlides) {
    add_walking_cat(6, true);
    std::filesystem::remove(folder / "assets/cat1/walk-4.png");
    for (int appearance = 0; appearance < 3; ++appearance) {
        purrl.startAnimation();
        EXPECT_TRUE(purrl.cat_steps.empty());
        EXPECT_TRUE(purrl.cat_air);
        for (const Shown& frame : walk()) EXPECT_EQ(frame.path.find("/walk-"), std::string::npos) << frame.path;
    }
    for (const char* step : {"walk-0.png", "walk-3.png", "walk-4.png", "walk-5.png"})
        EXPECT_EQ(std::count(desktop.loaded_images.begin(), desktop.loaded_images.end(), asset(std::string("cat1/") + step)), 0) << step;
    const std::string told = "WARNING " + asset("cat1.png") + "의 걷기 그림을 빼고 미끄러지듯 지나가게 함: walk-4.png is missing";
    const auto lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << ::testing::PrintToString(lines);
}

TEST_F(CatFramesTest, ADroppedRunIsToldOnceAndTheCatWalksAllTheWay) {
    add_walking_cat(12, true, 11);
    add_cat_picture("cat1/run-3.png", 150, 100);
    for (int appearance = 0; appearance < 2; ++appearance) {
        purrl.startAnimation();
        EXPECT_EQ(purrl.cat_steps.size(), 12u);
        EXPECT_TRUE(purrl.cat_run.empty());
        bool walked = false;
        for (const Shown& frame : walk()) {
            EXPECT_EQ(frame.path.find("/run-"), std::string::npos) << frame.path;
            walked = walked || frame.path.find("/walk-") != std::string::npos;
        }
        EXPECT_TRUE(walked);
    }
    const std::string told = "WARNING " + asset("cat1.png") + "의 달리기 그림을 빼고 걷게 함: run-3.png does not load as a picture of the cat's size";
    const auto lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << ::testing::PrintToString(lines);
}

// One appearance's pictures together are judged by their headers before any is read: above the
// budget the appearance is refused whole and nothing is decoded.
TEST_F(CatFramesTest, AnAppearanceOverThePictureBudgetIsRefusedBeforeAnyPictureIsRead) {
    struct Case {
        std::string name;
        std::function<void()> lay_out;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"the shipped size with twelve steps, twelve run poses and six hop poses", [&] { add_walking_cat(12, false, 12, 6); }, true},
        {"one more picture tips it over", [&] { add_walking_cat(12, true, 12, 6); }, false},
        {"one large picture within the budget", [&] { add_cat_picture("cat1.png", 1400, 1400); }, true},
        {"one picture at the desktop's largest side", [&] { add_cat_picture("cat1.png", 2048, 2048); }, false},
        {"a copy at twice the size that tips it over",
         [&] {
             add_cat_picture("cat1.png", 800, 800);
             add_cat_picture("cat1/still@2x.png", 1600, 1600);
         },
         false},
        {"a walk cycle that tips it over",
         [&] {
             add_cat_picture("cat1.png", 600, 440);
             for (int step = 0; step < 10; ++step) add_cat_picture("cat1/walk-" + std::to_string(step) + ".png", 600, 440);
         },
         false},
        {"a picture that is no PNG", [&] { folder.write("assets/cat1.png", "GIF89a"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder / "assets/cat1");
        c.lay_out();
        desktop.loaded_images.clear();
        const auto failures = [&] {
            const auto lines = log_lines();
            return std::count(lines.begin(), lines.end(), "ERROR 고양이 등장 시작 실패");
        };
        const auto failures_before = failures();
        purrl.startAnimation();
        EXPECT_EQ(purrl.timer != nullptr, c.shown);
        EXPECT_EQ(desktop.loaded_images.empty(), !c.shown);
        EXPECT_EQ(failures(), failures_before + (c.shown ? 0 : 1));
        if (c.shown) purrl._finish_animation();
    }
    EXPECT_NE(read_file(constants().LOG_PATH).find("more than the 10.5 MB one appearance may use"), std::string::npos);
}

}  // namespace
}  // namespace purrl::testing
