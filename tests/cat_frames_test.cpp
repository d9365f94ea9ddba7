// A cat's walk cycle and air pose on the test desktop: which files count, what is loaded at the
// start, and which picture the cat view shows in each frame of a whole walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

#include "motion/walk_frames.h"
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
    // cat1.png with a walk cycle of `steps` pictures and, if asked, an air pose; every picture with
    // its twice-size copy.
    void add_walking_cat(int steps, bool air) {
        add_cat_picture("cat1.png", 150, 110);
        add_cat_picture("cat1/still@2x.png", 300, 220);
        for (int step = 0; step < steps; ++step) {
            add_cat_picture("cat1/walk-" + std::to_string(step) + ".png", 150, 110);
            add_cat_picture("cat1/walk-" + std::to_string(step) + "@2x.png", 300, 220);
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

TEST_F(CatFramesTest, AWalkShowsTheStepForTheDistanceAndTheAirPoseDuringHops) {
    add_walking_cat(8, true);
    purrl.startAnimation();
    // Everything is read at the start, each with its twice-size copy for dense screens.
    const std::vector<std::string> loaded = desktop.loaded_images;
    ASSERT_EQ(loaded.size(), 10u);
    EXPECT_EQ(loaded[0], asset("cat1.png"));
    // The panel goes up with the first step of the walk already in place.
    EXPECT_EQ(shown()->path(), asset("cat1/walk-0.png"));
    EXPECT_EQ(shown()->double_path(), asset("cat1/walk-0@2x.png"));
    ASSERT_EQ(purrl.cat_steps.size(), 8u);
    for (int step = 0; step < 8; ++step) {
        const auto image = std::dynamic_pointer_cast<FakeImage>(purrl.cat_steps[static_cast<std::size_t>(step)]);
        EXPECT_EQ(image->path(), asset("cat1/walk-" + std::to_string(step) + ".png"));
        EXPECT_EQ(image->double_path(), asset("cat1/walk-" + std::to_string(step) + "@2x.png"));
    }
    EXPECT_EQ(std::dynamic_pointer_cast<FakeImage>(purrl.cat_air)->double_path(), asset("cat1/air@2x.png"));

    const double crossing = purrl.screen_width + 2 * 150;
    std::set<std::string> seen;
    int air_frames = 0;
    for (const Shown& frame : walk()) {
        seen.insert(frame.path);
        const double hop = purrl._hop_lift(frame.progress);
        const double travelled = crossing * purrl._paced_progress(frame.progress);
        if (hop > 0) {
            ++air_frames;
            EXPECT_EQ(frame.path, asset("cat1/air.png")) << "at " << frame.progress;
        } else {
            // A stride a cycle for a cat 150 points wide, in eight steps.
            const double stride = motion::STRIDE_SHARE * 150;
            const int step = static_cast<int>(std::fmod(travelled, stride) / stride * 8);
            EXPECT_EQ(frame.path, asset("cat1/walk-" + std::to_string(step) + ".png")) << "at " << frame.progress;
        }
    }
    EXPECT_GT(air_frames, 10);
    EXPECT_EQ(seen.size(), 9u);  // every step and the air pose; the still picture never during the walk
    EXPECT_EQ(seen.count(asset("cat1.png")), 0u);
    // No file was read during the walk, and its pictures are let go at its end.
    EXPECT_EQ(desktop.loaded_images, loaded);
    EXPECT_TRUE(purrl.cat_steps.empty());
    EXPECT_FALSE(purrl.cat_air);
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

TEST_F(CatFramesTest, OnlyPlainFilesNumberedWithoutAGapCount) {
    add_walking_cat(8, true);
    const auto listed = [&] { return list_cat_picture_files(folder / "assets/cat1.png"); };
    EXPECT_EQ(listed().walk.size(), 8u);
    EXPECT_EQ(listed().still_double, folder / "assets/cat1/still@2x.png");

    // A gap ends the cycle; a link, a pipe or a folder is no picture and no copy.
    std::filesystem::remove(folder / "assets/cat1/walk-5.png");
    EXPECT_EQ(listed().walk.size(), 5u);
    std::filesystem::remove(folder / "assets/cat1/walk-2.png");
    std::filesystem::create_symlink(folder / "assets/cat1/walk-0.png", folder / "assets/cat1/walk-2.png");
    EXPECT_EQ(listed().walk.size(), 2u);
    std::filesystem::remove(folder / "assets/cat1/walk-1@2x.png");
    ASSERT_EQ(mkfifo((folder / "assets/cat1/walk-1@2x.png").c_str(), 0600), 0);
    EXPECT_EQ(listed().walk[1].double_path, std::filesystem::path{});
    EXPECT_EQ(listed().walk[0].double_path, folder / "assets/cat1/walk-0@2x.png");
    std::filesystem::remove(folder / "assets/cat1/air.png");
    std::filesystem::create_directory(folder / "assets/cat1/air.png");
    EXPECT_FALSE(listed().air);
    std::filesystem::remove(folder / "assets/cat1/still@2x.png");
    EXPECT_EQ(listed().still_double, std::filesystem::path{});

    // The folder is the picture's own: another picture's name finds nothing there.
    add_cat_picture("cat10.png");
    EXPECT_TRUE(list_cat_picture_files(folder / "assets/cat10.png").walk.empty());
    // And none of it is a cat of its own.
    EXPECT_EQ(list_cat_pictures(folder / "assets").size(), 2u);
}

}  // namespace
}  // namespace purrl::testing
