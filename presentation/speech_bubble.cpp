// The speech bubble: one joke of the edition's pool, sized from its longest line.

#include "appearance/purrl.h"
#include "presentation/bubble_size.h"
#include "presentation/jokes.h"
#include "startup/constants.h"

namespace purrl {

void Purrl::_add_speech_bubble() {
    using namespace platform;
    const auto pool = edition_messages(constants().IS_ENGLISH);
    // The drawn joke is copied into message first, because the bubble's size and the label below
    // are both taken from it.
    message = std::string(pool[random_.choice(pool.size())]);

    const BubbleSize size = bubble_size_for(message, constants().IS_ENGLISH);
    bubble_width = size.width;
    bubble_height = size.height;

    // The bubble starts 16 beyond CAT_FLOOR + cat_height, so cat_height must be set before this
    // runs.
    bubble = platform_.make_effect_view(make_rect(0, CAT_FLOOR + cat_height + 16, bubble_width, bubble_height));
    bubble->set_material(Material::HUDWindow);
    bubble->set_blending_mode(BlendingMode::BehindWindow);
    bubble->set_state(EffectState::Active);
    bubble->set_wants_layer(true);
    bubble->set_layer_style(LayerStyle{.corner_radius = 18,
                                       .background = Color::black(0.48),
                                       .border_width = 0.8,
                                       .border_color = Color::white(0.48),
                                       .shadow_opacity = 0.22,
                                       .shadow_radius = 10});

    auto label = platform_.make_label(message);
    label->set_font_size(16);
    label->set_alignment(TextAlignment::Center);
    label->set_text_color(Color::black());
    // Insets of 16 at the left and right, and of 12 and 10 vertically, keep the text off the edge:
    // a 200 x 60 bubble gets a 168 x 38 label.
    label->set_frame(make_rect(16, 12, bubble_width - 32, bubble_height - 22));
    bubble->add_subview(label);

    // The panel has to exist by now.
    panel->content_view()->add_subview(bubble);
}

}  // namespace purrl
