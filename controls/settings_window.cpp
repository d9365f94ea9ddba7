// The settings window: built once at launch, shown again from the menu, never destroyed.

#include "appearance/purrl.h"
#include "controls/volume_rules.h"
#include "startup/constants.h"

namespace purrl {
namespace {

using platform::Color;
using platform::make_rect;
using platform::Rect;

// Adds the label to the parent and also returns it, so that a caller can go on to set its colour,
// alignment or visibility. The frame is in the parent's coordinates.
std::shared_ptr<platform::TextField> add_label(platform::Platform& desktop, platform::View& parent,
                                               const std::string& text, Rect frame, double font_size) {
    auto label = desktop.make_label(text);
    label->set_frame(frame);
    label->set_font_size(font_size);
    parent.add_subview(label);
    return label;
}

// A borderless button on a rounded, translucent layer.
std::shared_ptr<platform::Button> add_pill_button(platform::Platform& desktop, platform::View& parent,
                                                  const std::string& title, Rect frame, platform::Action action) {
    auto button = desktop.make_button(frame);
    button->set_title(title);
    button->set_bordered(false);
    button->set_wants_layer(true);
    platform::LayerStyle pill;
    // Half the height as the radius turns each end into a half circle: 17 for the 34 high buttons,
    // 14 for the 28 high one.
    pill.corner_radius = frame.size.height / 2;
    pill.background = Color::white(0.18);
    pill.border_width = 0.7;
    pill.border_color = Color::white(0.42);
    button->set_layer_style(pill);
    button->set_action(std::move(action));
    parent.add_subview(button);
    return button;
}

platform::ControlState checkbox_state(bool on) { return on ? platform::ControlState::On : platform::ControlState::Off; }

}  // namespace

// Builds the window from the outside in: an effect view that fills it, a card on that, and the
// controls on the card. The controls that other methods read or change later are kept as members,
// so this has to run before openSettings, toggleLoginItem, changeVolume and changeVolumeText,
// which use them without a null check. sound_volume must already hold the stored value, as the
// slider and the number field start from it. The actions capture this, so the object has to
// outlive the controls.
void Purrl::_make_settings_window() {
    const platform::WindowStyle style{.titled = true, .closable = true, .full_size_content_view = true};
    settings = platform_.make_window(make_rect(0, 0, 430, 390), style);
    settings->set_title(ui_text("purrl", "Purrl English"));
    // The content view reaches under the title bar, so the bar is made transparent and its text
    // hidden; the card shows the name instead.
    settings->set_title_hidden(true);
    settings->set_titlebar_appears_transparent(true);
    // The window itself paints nothing. With an opaque background, its square corners would show
    // behind the rounded ones of the content view.
    settings->set_opaque(false);
    settings->set_background_color(Color::clear());
    settings->set_has_shadow(true);
    // With no visible title bar to aim for, the window can be dragged by its background.
    settings->set_movable_by_window_background(true);
    settings->set_hides_on_deactivate(false);  // an ordinary window stays when another program is in front

    auto content = platform_.make_effect_view(make_rect(0, 0, 430, 390));
    content->set_material(platform::Material::UnderWindowBackground);
    content->set_blending_mode(platform::BlendingMode::BehindWindow);
    content->set_state(platform::EffectState::Active);
    content->set_wants_layer(true);
    platform::LayerStyle content_style;
    content_style.corner_radius = 20;
    content_style.background = Color::white(0.1);
    content->set_layer_style(content_style);
    settings->set_content_view(content);

    // 24 is left free on both sides (24 + 382 = 406 of 430). The card ends at 42 + 270 = 312,
    // which leaves the strip beyond it for the caption at 326.
    auto card = platform_.make_effect_view(make_rect(24, 42, 382, 270));
    card->set_material(platform::Material::HUDWindow);
    card->set_blending_mode(platform::BlendingMode::BehindWindow);
    card->set_state(platform::EffectState::Active);
    card->set_wants_layer(true);
    platform::LayerStyle card_style;
    card_style.corner_radius = 22;
    card_style.background = Color::white(0.14);
    card_style.border_width = 0.8;
    card_style.border_color = Color::white(0.35);
    card->set_layer_style(card_style);
    content->add_subview(card);

    add_label(platform_, *card, "Purrl", make_rect(28, 214, 240, 36), 27);

    auto version = add_label(platform_, *card, ui_text("버전 ", "Version ") + constants().APP_VERSION,
                             make_rect(258, 222, 94, 20), 12);
    version->set_text_color(Color::secondary_label());
    version->set_alignment(platform::TextAlignment::Right);

    auto detail = add_label(platform_, *card, ui_text("오늘도 수고 많으셨습니다.", "You did great today."),
                            make_rect(28, 186, 320, 22), 14);
    detail->set_text_color(Color::label(0.72));

    add_pill_button(platform_, *card, ui_text("지금 고양이 보기", "Show a cat now"), make_rect(26, 142, 180, 34),
                    [this] { showCat(); });
    add_pill_button(platform_, *card, ui_text("오류 제보", "Report an issue"), make_rect(216, 142, 140, 34),
                    [this] { reportError(); });

    login_checkbox = platform_.make_button(make_rect(26, 108, 220, 26));
    login_checkbox->set_button_type(platform::ButtonType::Switch);
    login_checkbox->set_title(ui_text("로그인 시 실행", "Launch at login"));
    // The state comes from the disk, not from a stored preference: it is on when the login file,
    // or the one under the former label, exists.
    login_checkbox->set_state(checkbox_state(_login_item_enabled()));
    // toggleLoginItem takes the checkbox's new state as the wish: On enables, anything else
    // disables. If that fails, it sets the checkbox back.
    login_checkbox->set_action([this] { toggleLoginItem(); });
    card->add_subview(login_checkbox);

    add_label(platform_, *card, ui_text("고양이 소리", "Cat volume"), make_rect(28, 79, 90, 20), 13);

    volume_slider = platform_.make_slider(make_rect(118, 77, 166, 22));
    // The slider uses the same 0 to 1 scale as sound_volume, while the number field beside it
    // works in percent: a typed 35 is divided by 100 and stored as 0.35.
    volume_slider->set_min_value(0.0);
    volume_slider->set_max_value(1.0);
    volume_slider->set_double_value(sound_volume);
    // The action also fires during a drag, so the change is heard at once. changeVolume passes on
    // whether the knob is still held, which keeps the stores spaced out until it is let go.
    volume_slider->set_continuous(true);
    volume_slider->set_action([this] { changeVolume(); });
    card->add_subview(volume_slider);

    volume_value_field = platform_.make_text_field(make_rect(292, 75, 44, 24));
    volume_value_field->set_string_value(volume_percent_text(sound_volume));
    volume_value_field->set_alignment(platform::TextAlignment::Right);
    // Leaving the field applies the number too, not just pressing Return. changeVolumeText then
    // rewrites the field from sound_volume, so text that does not read is replaced by the volume
    // in force.
    volume_value_field->set_sends_action_on_end_editing(true);
    volume_value_field->set_tool_tip(ui_text("0부터 100까지 직접 입력", "Enter a number from 0 to 100"));
    volume_value_field->set_action([this] { changeVolumeText(); });
    card->add_subview(volume_value_field);

    add_label(platform_, *card, "%", make_rect(340, 78, 18, 20), 12);

    // A build without a wallet has no donation line: a placeholder is never shown.
    if (!constants().DONATION_ADDRESS.empty()) {
        add_label(platform_, *card, ui_text("슬픈 고양이 츄르 주기", "Give the sad cat some Churu"),
                  make_rect(28, 47, 220, 20), 13);
        // The button and the address below are created together or not at all, which is why
        // toggleDonationAddress can test one of them for both.
        donation_button = add_pill_button(platform_, *card, ui_text("주기", "Give"), make_rect(286, 42, 70, 28),
                                          [this] { toggleDonationAddress(); });

        donation_address =
            add_label(platform_, *card, constants().DONATION_ADDRESS, make_rect(28, 17, 326, 20), 11);
        donation_address->set_text_color(Color::secondary_label());
        donation_address->set_selectable(true);
        // Starts hidden to match the button's first title, "Give"; toggleDonationAddress changes
        // the two together from here on.
        donation_address->set_hidden(true);
    }

    // The caption belongs to the content view, not the card, so its frame counts from the window's
    // corner.
    auto caption = add_label(platform_, *content,
                             ui_text("작은 고양이가 오늘도 찾아옵니다", "A little cat will visit you today"),
                             make_rect(32, 326, 300, 18), 12);
    caption->set_text_color(Color::secondary_label());

    settings->center();
    // Building the window also shows it and brings the program to the front, so each launch begins
    // with the settings open.
    settings->make_key_and_order_front();
    platform_.activate_ignoring_other_apps();
}

// Also answers a second start of the program, through _answer_request. It only refreshes the
// checkbox; the volume controls are kept current by changeVolume and changeVolumeText.
void Purrl::openSettings() {
    // The file may have come or gone behind our back since the window was last shown.
    login_checkbox->set_state(checkbox_state(_login_item_enabled()));
    // Not centred again: the window comes back where the user left it.
    settings->make_key_and_order_front();
    platform_.activate_ignoring_other_apps();
}

// The label's hidden flag is the only record of whether the address is showing, and the button's
// title names what the next press will do.
void Purrl::toggleDonationAddress() {
    // Null when the build has no donation address; the button is then missing as well.
    if (!donation_address) return;
    if (donation_address->is_hidden()) {
        donation_address->set_hidden(false);
        donation_button->set_title(ui_text("숨기기", "Hide"));
    } else {
        donation_address->set_hidden(true);
        donation_button->set_title(ui_text("주기", "Give"));
    }
}

}  // namespace purrl
