// The overlay panel: borderless, clear, above everything, on every workspace, letting every click
// through; and the cat view standing at its left edge.

#include "appearance/purrl.h"
#include "presentation/asset_listing.h"
#include "presentation/cat_frames.h"
#include "presentation/picture_budget.h"
#include "startup/constants.h"
#include "startup/failure.h"
#include "startup/log.h"

namespace purrl {

void Purrl::_make_overlay() {
    using namespace platform;
    panel = platform_.make_window(make_rect(screen_left, screen_bottom, screen_width, PANEL_HEIGHT), WindowStyle{});
    panel->set_opaque(false);
    panel->set_background_color(Color::clear());
    panel->set_has_shadow(false);
    panel->set_level(WindowLevel::ScreenSaverMinusOne);
    panel->set_collection_behavior(CollectionBehavior{.can_join_all_spaces = true,
                                                      .full_screen_auxiliary = true,
                                                      .stationary = true,
                                                      .ignores_cycle = true});
    panel->set_hides_on_deactivate(false);
    panel->set_ignores_mouse_events(true);

    auto root = platform_.make_view(make_rect(0, 0, screen_width, PANEL_HEIGHT));
    root->set_wants_layer(true);
    panel->set_content_view(root);
    // The walk puts the panel on the screen once its views stand where the first frame has them.
}

void Purrl::_make_cat_views() {
    _add_cat_view();
    _add_speech_bubble();
}

void Purrl::_add_cat_view() {
    const auto pictures = list_cat_pictures(constants().ASSET_DIRECTORY);
    if (pictures.empty()) throw Failure("no cat picture (cat*.png) in " + constants().ASSET_DIRECTORY.string());
    const auto& chosen = pictures[random_.choice(pictures.size())];

    const CatPictureFiles files = list_cat_picture_files(chosen);
    if (files.still.size.width == 0) throw Failure("cannot load cat picture " + chosen.string() + ": not a PNG picture");
    // Judged before a pixel is decoded: above the budget the appearance is refused whole.
    if (const std::uint64_t bytes = decoded_picture_bytes(files); bytes > APPEARANCE_PICTURE_BYTES) {
        throw Failure(log::format("the pictures of %s take %.1f MB decoded, more than the %.1f MB one appearance may use",
                                  chosen.c_str(), bytes / 1e6, APPEARANCE_PICTURE_BYTES / 1e6));
    }
    const auto image = platform_.load_image_for_screen(chosen.string(), files.still.double_path.string());
    if (!image) throw Failure("cannot load cat picture " + chosen.string());
    cat_width = image->size().width;
    cat_height = image->size().height;
    // Every picture the walk may show is read now: none during the walk.
    cat_still = image;
    CatFrameImages frames = load_cat_frames(platform_, files, image->size());
    cat_steps = std::move(frames.steps);
    cat_run = std::move(frames.run);
    cat_hop = std::move(frames.hop);
    cat_air = std::move(frames.air);
    // A cat that glides for want of its cycle, or walks for want of its run, is told once a run of
    // the program, not at each appearance.
    if (!frames.walk_problem.empty() && cats_without_walk.insert(chosen).second) {
        log::warning(log::format(ui_text("%s의 걷기 그림을 빼고 미끄러지듯 지나가게 함: %s",
                                         "Walk cycle of %s left out, the cat glides instead: %s"),
                                 chosen.c_str(), frames.walk_problem.c_str()));
    }
    if (!frames.run_problem.empty() && cats_without_run.insert(chosen).second) {
        log::warning(log::format(ui_text("%s의 달리기 그림을 빼고 걷게 함: %s", "Run of %s left out, the cat walks instead: %s"),
                                 chosen.c_str(), frames.run_problem.c_str()));
    }
    if (!frames.hop_problem.empty() && cats_without_hop.insert(chosen).second) {
        log::warning(log::format(ui_text("%s의 점프 그림을 빼고 공중 자세 하나로 뛰게 함: %s",
                                         "Hop of %s left out, the cat hops in its one air pose: %s"),
                                 chosen.c_str(), frames.hop_problem.c_str()));
    }
    cat_frame = {};
    cat_gait = motion::Gait({static_cast<int>(cat_steps.size()), static_cast<int>(cat_run.size()),
                             static_cast<int>(cat_hop.size()), cat_air != nullptr},
                            cat_width);

    cat = platform_.make_image_view(platform::make_rect(0, CAT_FLOOR, cat_width, cat_height));
    cat->set_image(image);
    cat->set_image_scaling(platform::ImageScaling::AxesIndependently);
    panel->content_view()->add_subview(cat);
}

}  // namespace purrl
