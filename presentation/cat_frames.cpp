// The cat's walk cycle, run, hop and air pose: loaded with its picture, and swapped in frame by frame.

#include "presentation/cat_frames.h"

#include "appearance/purrl.h"

namespace purrl {
namespace {

platform::ImageRef load_frame(platform::Platform& platform, const FrameFile& file, platform::Size size) {
    auto image = platform.load_image_for_screen(file.path.string(), file.double_path.string());
    // The size must match exactly, because the view keeps the still picture's dimensions while
    // frames are swapped in it. A mismatch and a failed load both come back as null.
    if (!image || image->size().width != size.width || image->size().height != size.height) return nullptr;
    return image;
}

// A whole series, or none of it and why.
std::vector<platform::ImageRef> load_series(platform::Platform& platform, const std::vector<FrameFile>& files,
                                            platform::Size size, std::string& problem) {
    std::vector<platform::ImageRef> series;
    for (const FrameFile& file : files) {
        auto picture = load_frame(platform, file, size);
        if (!picture) {
            problem = file.path.filename().string() + " does not load as a picture of the cat's size";
            // Pictures loaded so far are dropped too: if walk-0.png and walk-1.png load but
            // walk-2.png does not, the result is empty and the problem names walk-2.png.
            return {};
        }
        series.push_back(std::move(picture));
    }
    return series;
}

}  // namespace

CatFrameImages load_cat_frames(platform::Platform& platform, const CatPictureFiles& files, platform::Size size) {
    CatFrameImages frames;
    // The listing's reasons are copied first because load_series writes a problem only when a
    // picture fails. A series the listing emptied has nothing to load, so its reason survives.
    frames.walk_problem = files.walk_problem;
    frames.run_problem = files.run_problem;
    frames.hop_problem = files.hop_problem;
    frames.steps = load_series(platform, files.walk, size, frames.walk_problem);
    frames.run = load_series(platform, files.run, size, frames.run_problem);
    frames.hop = load_series(platform, files.hop, size, frames.hop_problem);
    // A pose that fails leaves air null with no problem text; _add_cat_view then tells the gait
    // there is none.
    if (files.air) frames.air = load_frame(platform, *files.air, size);
    return frames;
}

// Asks cat_gait which picture fits this moment and puts it in the view. The step indexes the
// vectors unchecked, so cat_gait must be built from their current sizes, as _add_cat_view does
// after filling them.
void Purrl::_show_cat_frame(double travelled, double speed, double now, const motion::HopMoment& hop,
                            const motion::Placement& placed) {
    const motion::FrameChoice choice = cat_gait.next(travelled, speed, now, hop, placed);
    // The view is told only when the picture changes.
    if (choice == cat_frame) return;
    cat_frame = choice;
    switch (choice.kind) {
        case motion::FrameKind::Still:
            cat->set_image(cat_still);
            break;
        case motion::FrameKind::Walk:
            cat->set_image(cat_steps[static_cast<std::size_t>(choice.step)]);
            break;
        case motion::FrameKind::Run:
            cat->set_image(cat_run[static_cast<std::size_t>(choice.step)]);
            break;
        case motion::FrameKind::Air:
            cat->set_image(cat_air);
            break;
        case motion::FrameKind::Hop:
            cat->set_image(cat_hop[static_cast<std::size_t>(choice.step)]);
            break;
    }
}

}  // namespace purrl
