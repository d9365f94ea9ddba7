// The overlay panel: borderless, clear, above everything, on every workspace, letting every click
// through; and the cat view standing at its left edge.

#include "appearance/purrl.h"
#include "presentation/asset_listing.h"
#include "presentation/cat_frames.h"
#include "startup/constants.h"
#include "startup/failure.h"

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
    const auto image = platform_.load_image_for_screen(chosen.string(), files.still_double.string());
    if (!image) throw Failure("cannot load cat picture " + chosen.string());
    cat_width = image->size().width;
    cat_height = image->size().height;
    // Every picture the walk may show is read now: none during the walk.
    cat_still = image;
    CatFrameImages frames = load_cat_frames(platform_, files, image->size());
    cat_steps = std::move(frames.steps);
    cat_air = std::move(frames.air);
    cat_frame = {};

    cat = platform_.make_image_view(platform::make_rect(0, CAT_FLOOR, cat_width, cat_height));
    cat->set_image(image);
    cat->set_image_scaling(platform::ImageScaling::AxesIndependently);
    panel->content_view()->add_subview(cat);
}

}  // namespace purrl
