// One walk of the real delegate on the test desktop, frame by frame: which picture the cat view
// shows and where, for a screen of the given width. tools/gait_sheet.py draws contact sheets from it.
//
//   gait_frames WIDTH SEED ASSETS > frames.tsv
//
// The first line names the pace plan's phases and the cat chosen; then each line: progress, the cat
// view's x, y, width and height in points, the picture's name, the distance covered (points) and
// the phase of the hop in the air (-1 on the ground).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "appearance/purrl.h"
#include "platform/fake/fake_platform.h"
#include "platform/fake/fake_views.h"
#include "platform/process/random.h"
#include "startup/constants.h"
#include "startup/log.h"

namespace {

std::string name_of(const purrl::platform::ImageRef& image) {
    const auto fake = std::dynamic_pointer_cast<purrl::platform::fake::FakeImage>(image);
    const std::string path = fake ? fake->path() : "";
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace purrl;
    if (argc != 4) {
        std::fprintf(stderr, "usage: gait_frames WIDTH SEED ASSETS\n");
        return 2;
    }
    const double width = std::atof(argv[1]);
    const auto scratch = std::filesystem::temp_directory_path() / ("purrl-gait-frames-" + std::to_string(::getpid()));
    Constants c;
    c.ROOT = scratch;
    c.APP_VERSION = "1.2";
    c.LOG_DIRECTORY = scratch;
    c.LOG_PATH = scratch / "purrl.log";
    c.ASSET_DIRECTORY = argv[3];
    c.APP_ICON_PATH = c.ASSET_DIRECTORY / "purrl-icon.png";
    set_constants(c);
    std::filesystem::create_directories(scratch);
    log::open(c.LOG_PATH);

    platform::fake::FakePlatform desktop;
    desktop.screen = platform::make_rect(0, 0, width, 1000);
    SystemRandom random(std::strtoull(argv[2], nullptr, 10));
    Purrl purrl(desktop, random);
    purrl.startAnimation();
    const auto view = std::dynamic_pointer_cast<platform::fake::FakeImageView>(purrl.cat);
    if (!view) return 1;
    std::printf("# slow phase %.4f to %.4f, burst to %.4f, cat %s\n", purrl.slow_start, purrl.slow_start + purrl.slow_duration,
                purrl.slow_start + purrl.slow_duration + purrl.burst_duration,
                std::filesystem::path(std::dynamic_pointer_cast<platform::fake::FakeImage>(view->image())->path()).stem().c_str());
    for (int guard = 0; guard < 2000 && purrl.timer; ++guard) {
        desktop.run_next_timer();
        const double progress = std::min((desktop.monotonic_now() - purrl.started_at) / Purrl::TRAVEL_SECONDS, 1.0);
        const double travelled = (width + 2 * purrl.cat_width) * purrl._paced_progress(progress);
        const motion::HopMoment hop = purrl._hop_moment(progress);
        const auto frame = view->frame();
        std::printf("%.5f\t%.2f\t%.2f\t%.2f\t%.2f\t%s\t%.2f\t%.4f\n", progress, frame.origin.x, frame.origin.y,
                    frame.size.width, frame.size.height, name_of(view->image()).c_str(), travelled,
                    hop.in_air() ? hop.phase : -1.0);
    }
    log::close();
    std::filesystem::remove_all(scratch);
    return 0;
}
