// Whole walks of the shipped cats on screens 1280, 1920 and 2560 points wide, twenty walks each,
// measured from the pictures the cat view is given and where it stands, as a person watching the
// frames would: every paw on the ground stays within 6 points of where it was put (its place read
// from the table of where each picture draws each paw, tools/cat_frames.py), the legs never pass
// more than one pose from one frame to the next nor take more than five strides a second, a run's
// stride is longer than the whole picture, every hop shows at least four different pictures, and
// while it is nearly still the cat stands, or creeps with its walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "motion/gait.h"
#include "platform/process/random.h"
#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::fake::FakeImage;
using platform::fake::FakeImageView;

constexpr int SEEDS = 20;
constexpr int POSES_A_CYCLE = 12;  // of the walk and of the run alike
// Half a step (3 points of a 150-point cat) before the walk moves on, and what the squash of a
// crouch or a landing pulls a fore and a hind paw apart while both stay down.
constexpr double MOST_SLIDE = 6.0;
constexpr double ON_GROUND = 1.0;  // a sole this close to the ground line stands on it

// Where a picture draws each of the four paws: its place along the picture and its sole's height
// above the ground line, in points of the picture.
struct Paw {
    double place = 0;
    double height = 0;
};
using PawTable = std::map<std::string, std::array<Paw, 4>>;

PawTable read_paws(const std::filesystem::path& file) {
    PawTable table;
    std::map<std::string, int> legs;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string picture, leg;
        Paw paw;
        fields >> picture >> leg >> paw.place >> paw.height;
        const int index = legs.emplace(leg, static_cast<int>(legs.size())).first->second;
        table[picture][static_cast<std::size_t>(index)] = paw;
    }
    return table;
}

struct Shot {
    std::string picture;  // still, walk-3, run-7, hop-2, ...
    double x, width;
    double travelled;
    double progress;
    bool in_air;
};

// "walk-3" from ".../cat2/walk-3.png", "still" from ".../cat2.png".
std::string picture_of(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string stem = name.substr(0, name.size() - 4);
    return stem.rfind("cat", 0) == 0 ? "still" : stem;
}

std::string series_of(const std::string& picture) { return picture.substr(0, picture.find('-')); }
int index_of(const std::string& picture) {
    const auto dash = picture.find('-');
    return dash == std::string::npos ? 0 : std::stoi(picture.substr(dash + 1));
}

struct Measures {
    double most_slide = 0;
    std::string worst_slide;
    double most_strides_a_second = 0;
    int most_poses_a_frame = 0;
    std::vector<double> run_strides;
    int fewest_hop_pictures = 100;
    int hops = 0;
    std::set<std::string> series;
    int slow_frames = 0;
    int standing_frames = 0;
};

class GaitWalks : public DelegateFixture, public ::testing::WithParamInterface<double> {
protected:
    const std::filesystem::path assets = std::filesystem::path(PURRL_SOURCE_DIR) / "assets";

    void SetUp() override {
        DelegateFixture::SetUp();
        Constants c = constants();
        c.ASSET_DIRECTORY = assets;
        set_constants(c);
    }

    // One walk of the program with its own random draws from `seed`, frame by frame.
    void walk(double screen_width, unsigned seed, Measures& m) {
        platform::fake::FakePlatform screen;
        screen.screen = platform::make_rect(0, 0, screen_width, 1000);
        SystemRandom draws(seed);
        Purrl cat(screen, draws);
        cat.startAnimation();
        const auto view = std::dynamic_pointer_cast<FakeImageView>(cat.cat);
        ASSERT_TRUE(view);
        const std::string still = std::dynamic_pointer_cast<FakeImage>(view->image())->path();
        const std::string name = std::filesystem::path(still).stem().string();
        const PawTable paws = read_paws(assets / name / "paws.tsv");
        ASSERT_EQ(paws.size(), 31u) << name;
        const double crossing = screen_width + 2 * cat.cat_width;

        std::vector<Shot> shots;
        for (int guard = 0; guard < 2000 && cat.timer; ++guard) {
            screen.run_next_timer();
            const double progress = std::min((screen.monotonic_now() - cat.started_at) / Purrl::TRAVEL_SECONDS, 1.0);
            const auto frame = view->frame();
            shots.push_back({picture_of(std::dynamic_pointer_cast<FakeImage>(view->image())->path()), frame.origin.x,
                             frame.size.width, crossing * cat._paced_progress(progress), progress,
                             cat._hop_lift(progress) > 0});
        }
        ASSERT_GT(shots.size(), 350u);
        const std::string where =
            std::to_string(static_cast<int>(screen_width)) + " pt, seed " + std::to_string(seed) + ", " + name;

        // Paws on the ground: each one's place on the screen from the frame it was put down on.
        for (std::size_t leg = 0; leg < 4; ++leg) {
            double put_at = NAN;
            for (std::size_t i = 0; i < shots.size(); ++i) {
                const Shot& s = shots[i];
                const auto known = paws.find(s.picture);
                ASSERT_NE(known, paws.end()) << s.picture;
                const Paw& paw = known->second[leg];
                if (s.in_air || paw.height > ON_GROUND) {
                    put_at = NAN;
                    continue;
                }
                const double x = s.x + paw.place * s.width / cat.cat_width;
                if (std::isnan(put_at)) put_at = x;
                if (std::abs(x - put_at) > m.most_slide) {
                    m.most_slide = std::abs(x - put_at);
                    m.worst_slide = where + ", paw " + std::to_string(leg) + " at frame " + std::to_string(i) + " (" +
                                    shots[i - 1].picture + " to " + s.picture + ")";
                }
            }
        }

        // Poses passed from one frame to the next, strides in every twelve frames, and the run's
        // strides: the distance from one start of its cycle to the next, running all the way.
        std::vector<double> cycles(shots.size(), 0);
        double stride_from = NAN;
        for (std::size_t i = 1; i < shots.size(); ++i) {
            const Shot &a = shots[i - 1], &b = shots[i];
            const std::string kind = series_of(a.picture);
            int passed = a.picture == b.picture ? 0 : 1;
            if (kind == series_of(b.picture) && (kind == "walk" || kind == "run")) {
                const int ahead =
                    ((index_of(b.picture) - index_of(a.picture)) % POSES_A_CYCLE + POSES_A_CYCLE) % POSES_A_CYCLE;
                passed = std::min(ahead, POSES_A_CYCLE - ahead);
                cycles[i] = static_cast<double>(passed) / POSES_A_CYCLE;
            }
            m.most_poses_a_frame = std::max(m.most_poses_a_frame, passed);
            if (series_of(b.picture) != "run") {
                stride_from = NAN;
            } else if (kind == "run" && index_of(b.picture) < index_of(a.picture)) {
                if (!std::isnan(stride_from)) m.run_strides.push_back(b.travelled - stride_from);
                stride_from = b.travelled;
            }
            m.series.insert(series_of(b.picture));
        }
        for (std::size_t i = 12; i < shots.size(); ++i) {
            double sum = 0;
            for (std::size_t j = i - 11; j <= i; ++j) sum += cycles[j];
            m.most_strides_a_second = std::max(m.most_strides_a_second, sum * 60 / 12);
        }

        // The slow phase, less its first and last tenth: the cat stands, or creeps with its walk.
        int slow = 0, standing = 0, creeping = 0;
        for (const Shot& s : shots) {
            const double into = (s.progress - cat.slow_start) / cat.slow_duration;
            if (into < 0.1 || into > 0.9 || s.in_air) continue;
            ++slow;
            standing += s.picture == "still";
            creeping += series_of(s.picture) == "walk";
        }
        EXPECT_EQ(standing + creeping, slow) << where;
        m.slow_frames += slow;
        m.standing_frames += standing;

        // The pictures of each hop, from take-off to touchdown.
        for (const motion::Jump& jump : cat.jump_plan) {
            if (jump.duration * Purrl::TRAVEL_SECONDS <= 0.4) continue;
            std::set<std::string> seen;
            for (const Shot& s : shots)
                if (s.progress > jump.start && s.progress < jump.start + jump.duration) seen.insert(s.picture);
            ++m.hops;
            m.fewest_hop_pictures = std::min(m.fewest_hop_pictures, static_cast<int>(seen.size()));
            EXPECT_GE(seen.size(), 4u) << where << ", hop at " << jump.start;
        }
    }
};

TEST_P(GaitWalks, PawsStayPlantedStridesAreLongAndHopsJump) {
    const double width = GetParam();
    Measures m;
    for (unsigned seed = 1; seed <= SEEDS; ++seed) walk(width, seed, m);
    ASSERT_FALSE(m.run_strides.empty());
    std::sort(m.run_strides.begin(), m.run_strides.end());
    const double median = m.run_strides[m.run_strides.size() / 2];
    const double body = 150;  // the picture's width, tail and all
    std::printf(
        "[ gait     ] %4.0f pt, %d walks: planted paws slide %.2f pt at most (%s); %.2f strides/s and %d pose a "
        "frame at most; run stride median %.2f, shortest %.2f, longest %.2f body lengths (%zu strides); "
        "%d hops, the fewest pictures in one %d; slow phase standing %d of %d frames\n",
        width, SEEDS, m.most_slide, m.worst_slide.c_str(), m.most_strides_a_second, m.most_poses_a_frame, median / body,
        m.run_strides.front() / body, m.run_strides.back() / body, m.run_strides.size(), m.hops, m.fewest_hop_pictures,
        m.standing_frames, m.slow_frames);
    EXPECT_LE(m.most_slide, MOST_SLIDE) << m.worst_slide;
    EXPECT_LE(m.most_strides_a_second, 5.0 + 1e-9);
    EXPECT_LE(m.most_poses_a_frame, 1);
    EXPECT_GE(median, body);
    EXPECT_GT(m.hops, SEEDS);
    // Some of the walks come to stand with their feet together, square, while the joke shows.
    EXPECT_GT(m.standing_frames, 0);
    // The cats stand, walk, run and hop on every screen.
    for (const char* kind : {"still", "walk", "run", "hop"}) EXPECT_EQ(m.series.count(kind), 1u) << kind;
}

// The walk keeps its paws down by what it knows of the pictures: that must be what every shipped
// cat's pictures draw.
TEST(GaitPaws, TheWalkKnowsWhereEveryShippedCatPutsItsPaws) {
    const auto assets = std::filesystem::path(PURRL_SOURCE_DIR) / "assets";
    int cats = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assets)) {
        const auto table = entry.path() / "paws.tsv";
        if (!std::filesystem::exists(table)) continue;
        ++cats;
        std::ifstream in(table);
        std::string line;
        int checked = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string picture, leg;
            double place = 0, height = 0;
            if (!(fields >> picture >> leg >> place >> height) || picture[0] == '#') continue;
            const motion::DrawnPaws* known = picture == "still" ? &motion::STILL_PAWS : nullptr;
            if (series_of(picture) == "walk") known = &motion::WALK_PAWS.at(static_cast<std::size_t>(index_of(picture)));
            if (!known) continue;
            const auto named = std::find(motion::PAW_NAMES.begin(), motion::PAW_NAMES.end(), leg);
            ASSERT_NE(named, motion::PAW_NAMES.end()) << leg;
            const motion::DrawnPaw& paw = (*known)[static_cast<std::size_t>(named - motion::PAW_NAMES.begin())];
            EXPECT_NEAR(paw.place, place, 0.01) << table << ": " << picture << " " << leg;
            EXPECT_EQ(paw.on_ground, height <= ON_GROUND) << table << ": " << picture << " " << leg;
            ++checked;
        }
        EXPECT_EQ(checked, 4 * (motion::DRAWN_WALK_STEPS + 1)) << table;
    }
    EXPECT_EQ(cats, 5);
}

INSTANTIATE_TEST_SUITE_P(ThreeScreens, GaitWalks, ::testing::Values(1280.0, 1920.0, 2560.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

}  // namespace
}  // namespace purrl::testing
