// The cat's walk cycle and air pose: loaded with its picture, and swapped in frame by frame.

#include "presentation/cat_frames.h"

#include "appearance/purrl.h"

namespace purrl {
namespace {

platform::ImageRef load_frame(platform::Platform& platform, const FrameFile& file, platform::Size size) {
    auto image = platform.load_image_for_screen(file.path.string(), file.double_path.string());
    if (!image || image->size().width != size.width || image->size().height != size.height) return nullptr;
    return image;
}

}  // namespace

CatFrameImages load_cat_frames(platform::Platform& platform, const CatPictureFiles& files, platform::Size size) {
    CatFrameImages frames;
    frames.walk_problem = files.walk_problem;
    for (const FrameFile& file : files.walk) {
        auto step = load_frame(platform, file, size);
        if (!step) {
            frames.steps.clear();
            frames.walk_problem = file.path.filename().string() + " does not load as a picture of the cat's size";
            break;
        }
        frames.steps.push_back(std::move(step));
    }
    if (files.air) frames.air = load_frame(platform, *files.air, size);
    return frames;
}

void Purrl::_show_cat_frame(double travelled, double hop_lift) {
    const motion::CatFrames available{static_cast<int>(cat_steps.size()), cat_air != nullptr};
    const motion::FrameChoice choice = motion::choose_frame(available, cat_width, travelled, hop_lift);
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
        case motion::FrameKind::Air:
            cat->set_image(cat_air);
            break;
    }
}

}  // namespace purrl
