// Drives the Qt desktop the way the program does, for checks by eye, by xdotool and by clock.
//
//   purrl_qt_demo [--cat PNG] [--icon PNG] [--sound FILE] [--walk] [--still X Y] [--settings]
//                 [--tray] [--tray-title] [--events] [--quit-after SECONDS] [--return-after SECONDS]
//                 [--korean] [--idle-timer] [--checks]
//
// Every action prints one line to stdout, so a script can tell what a click reached.

#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/callback_guard.h"
#include "platform/qt/qt_platform.h"

using namespace purrl::platform;

namespace {

// By default no part of the demo is switched on; an empty icon or sound path and a zero delay mean
// that the feature is not used. Walk stores a copy, so later changes to main's object do not reach
// it.
struct Options {
    std::string cat = "/tmp/purrl_demo/cat.png";
    std::string icon;
    std::string sound;
    bool walk = false;
    bool still = false;
    double still_x = 0, still_y = 0;
    bool settings = false;
    bool tray = false;
    bool tray_title = false;
    bool events = false;
    bool korean = false;
    bool idle_timer = false;
    bool checks = false;
    double quit_after = 0;
    double return_after = 0;  // leaves the event loop instead of ending the process: for leak checks
};

// Flushes after each line because stdout is usually block buffered when piped, and a waiting
// script would otherwise see the lines late.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

constexpr double PANEL_HEIGHT = 440;
constexpr double CAT_FLOOR = 42;
constexpr double TRAVEL_SECONDS = 6.3;

// Moves a cat and its speech bubble across a see-through strip, round after round. start builds
// the window and views, tick works out the pose from the clock, and place applies it. The timer
// callbacks capture this, so the object must stay at its address and outlive the event loop.
struct Walk {
    Platform* desktop = nullptr;
    Options options;
    WindowRef panel;
    std::shared_ptr<ImageView> cat;
    std::shared_ptr<EffectView> bubble;
    double cat_width = 0, cat_height = 0, bubble_width = 0, screen_width = 0;
    double started = 0;
    TimerRef frame_timer;
    AudioPlayerRef player;
    int round = 0;

    // Runs once from main and again from the one-shot timer at the end of each crossing, so it
    // rebuilds the panel and views each time. An early return schedules no frame timer, and so no
    // further round follows.
    void start() {
        const auto screen = desktop->main_screen_frame();
        if (!screen) {
            say("no screen");
            return;
        }
        screen_width = screen->size.width;
        panel = desktop->make_window(make_rect(screen->origin.x, screen->origin.y, screen_width, PANEL_HEIGHT), {});
        // The strip spans the whole screen width, so it needs both a non-opaque window and a clear
        // background, or it would cover what lies behind it.
        panel->set_opaque(false);
        panel->set_background_color(Color::clear());
        panel->set_has_shadow(false);
        panel->set_level(WindowLevel::ScreenSaverMinusOne);
        panel->set_collection_behavior({true, true, true, true});
        panel->set_hides_on_deactivate(false);
        // Clicks have to pass through the strip, which would otherwise block a band of the screen
        // as wide as the screen itself.
        panel->set_ignores_mouse_events(true);
        auto root = desktop->make_view(make_rect(0, 0, screen_width, PANEL_HEIGHT));
        root->set_wants_layer(true);
        panel->set_content_view(root);
        panel->order_front_regardless();

        auto image = desktop->load_image(options.cat);
        if (!image) {
            say("cannot load " + options.cat);
            return;
        }
        cat_width = image->size().width;
        cat_height = image->size().height;
        cat = desktop->make_image_view(make_rect(0, CAT_FLOOR, cat_width, cat_height));
        cat->set_image(image);
        // The squash in tick scales width and height by different factors; scaling that kept the
        // proportions would not show it.
        cat->set_image_scaling(ImageScaling::AxesIndependently);
        root->add_subview(cat);

        const std::string message = options.korean ? "왕이 양쪽에 있으면?\n우왕좌왕"
                                                   : "Why did the coffee file a police report?\nIt got mugged.";
        // The longer English line has 40 characters: at 8.5 points each plus 42 for margins, the
        // bubble is 382 points wide. A changed message needs a new count here.
        bubble_width = options.korean ? 250 : 40 * 8.5 + 42;
        const double bubble_height = options.korean ? 66 : 74;
        // This position is provisional; place moves the bubble over the cat as soon as the first
        // pose is applied.
        bubble = desktop->make_effect_view(make_rect(0, CAT_FLOOR + cat_height + 16, bubble_width, bubble_height));
        bubble->set_material(Material::HUDWindow);
        bubble->set_blending_mode(BlendingMode::BehindWindow);
        bubble->set_state(EffectState::Active);
        bubble->set_wants_layer(true);
        bubble->set_layer_style({18, Color::black(0.48), 0.8, Color::white(0.48), 0.22, 10});
        auto label = desktop->make_label(message);
        label->set_font_size(16);
        label->set_alignment(TextAlignment::Center);
        label->set_text_color(Color::black());
        // Leaves 16 points on either side, so the 382-point bubble holds a label 350 points wide.
        label->set_frame(make_rect(16, 12, bubble_width - 32, bubble_height - 22));
        bubble->add_subview(label);
        root->add_subview(bubble);

        if (!options.sound.empty()) {
            player = desktop->make_audio_player(options.sound);
            player->set_volume(0.7);
            player->play();
        }
        // Taken after the image and sound are loaded, so that slow loading does not use up part of
        // the crossing.
        started = desktop->monotonic_now();
        // A still cat gets one pose at full size and opacity and no frame timer, so it stays put
        // and start is not called again.
        if (options.still) {
            place(options.still_x, options.still_y, 1, 1, 1.0);
            say("still");
            return;
        }
        // The timer only sets how often the pose is refreshed. Position comes from elapsed time,
        // so late or lost ticks make the walk coarser, not slower.
        frame_timer = desktop->schedule_timer(1.0 / 60.0, true, [this] { tick(); });
        say("walk " + std::to_string(++round));
    }

    // Takes x as the left edge of the unscaled cat and spreads a width change evenly to both
    // sides. A 150-point cat scaled by 1.1 is 165 wide and is drawn 7.5 points further left. The
    // bottom edge stays at y, so a height change moves only the top.
    void place(double x, double y, double width_scale, double height_scale, double alpha) {
        const double w = cat_width * width_scale, h = cat_height * height_scale;
        const double draw_x = x - (w - cat_width) / 2;
        cat->set_frame(make_rect(draw_x, y, w, h));
        // The horizontal centre works out as x plus half the unscaled width, so squashing does not
        // shake the bubble sideways. Vertically it rides 15 points above the cat's scaled top.
        bubble->set_frame_origin({draw_x + w / 2 - bubble_width / 2, y + h + 15});
        bubble->set_alpha_value(alpha);
        cat->set_needs_display();
        bubble->set_needs_display();
    }

    void tick() {
        // Capped at 1 so that a late last tick still lands on the end position and triggers the
        // teardown below.
        const double progress = std::min((desktop->monotonic_now() - started) / TRAVEL_SECONDS, 1.0);
        // Starts and ends out of sight. With a 1440-point screen and a 150-point cat, x runs from
        // -150 through 720 at half time to 1590.
        const double x = -cat_width + (screen_width + 2 * cat_width) * progress;
        // A step's bob and squash, and two hops with a crouch, much as the program moves its cat.
        const double step = std::sin(17 * std::numbers::pi * progress);
        // Width and height change in opposite directions so the cat seems to keep its bulk: at
        // step 1 they are 1.012 and 0.984.
        double width_scale = 1 + 0.012 * step, height_scale = 1 - 0.016 * step,
               lift = 1.8 * std::sin(15 * std::numbers::pi * progress);
        for (const double start : {0.3, 0.7}) {
            // Phase 0 is take-off and phase 1 is landing. For the hop at 0.3, the crouch begins at
            // progress 0.255, the peak of 90 points comes at 0.375 and landing at 0.45. The second
            // hop's crouch begins at 0.655, so the two never overlap.
            const double phase = (progress - start) / 0.15;
            if (phase >= -0.3 && phase < 0) {
                width_scale += 0.075 * (phase + 0.3) / 0.3;
                height_scale -= 0.105 * (phase + 0.3) / 0.3;
            } else if (phase >= 0 && phase <= 1) {
                lift += 90 * std::sin(std::numbers::pi * phase);
                width_scale -= 0.035 * std::sin(std::numbers::pi * phase);
                height_scale += 0.055 * std::sin(std::numbers::pi * phase);
            }
        }
        // The bubble fades in between 0.08 and 0.18 and out over the last tenth: progress 0.13 and
        // 0.95 both give 0.5. The test for 0.08 keeps the first factor from going negative.
        const double alpha =
            progress < 0.08 ? 0 : std::min(1.0, (progress - 0.08) / 0.1) * std::min(1.0, (1 - progress) / 0.1);
        place(x, CAT_FLOOR + lift, width_scale, height_scale, alpha);
        if (progress >= 1.0) {
            // Invalidate has to come before the handle is dropped, because a timer without a
            // handle keeps firing and the next tick would run again after the teardown.
            frame_timer->invalidate();
            frame_timer.reset();
            player.reset();
            panel->order_out();
            panel.reset();
            // No handle is kept, since a dropped one-shot still fires. The half second is the
            // pause between rounds.
            desktop->schedule_timer(0.5, false, [this] { start(); });
        }
    }
};

// Lays out a sample settings window whose controls print what they were asked to do and save
// nothing. The widgets kept as members are those the callbacks use later; the rest are left to
// their parent views. The callbacks capture this, so the object must outlive the window's use.
struct Settings {
    Platform* desktop = nullptr;
    bool korean = false;
    WindowRef window;
    std::shared_ptr<Button> login, donation_button;
    std::shared_ptr<Slider> slider;
    std::shared_ptr<TextField> field, address;

    // The Korean text comes first; swapping the arguments would compile and show the wrong
    // language.
    std::string t(const char* ko, const char* en) const { return korean ? ko : en; }

    // Frames are relative to the parent view. The label is returned so that a caller can go on
    // adjusting it, as build does with the address.
    std::shared_ptr<TextField> label(const ViewRef& parent, const std::string& text, Rect frame, double size,
                                     Color color = Color::label(), TextAlignment align = TextAlignment::Left) {
        auto l = desktop->make_label(text);
        l->set_font_size(size);
        l->set_text_color(color);
        l->set_alignment(align);
        l->set_frame(frame);
        parent->add_subview(l);
        return l;
    }

    std::shared_ptr<Button> pill(const ViewRef& parent, const std::string& title, Rect frame, Action action) {
        auto b = desktop->make_button(frame);
        b->set_title(title);
        b->set_bordered(false);
        b->set_wants_layer(true);
        // A corner radius of half the height makes the ends fully round: 17 for a button 34 points
        // high. The native border is off so that only this shape shows.
        b->set_layer_style({frame.size.height / 2, Color::white(0.18), 0.7, Color::white(0.42), 0, 0});
        b->set_action(std::move(action));
        parent->add_subview(b);
        return b;
    }

    void build() {
        // The same 430 by 390 is repeated for the content view below, and the card inside it
        // leaves 24 points at the left and right (24 + 382 + 24 = 430). Change these sizes
        // together.
        window = desktop->make_window(make_rect(0, 0, 430, 390), WindowStyle{true, true, true});
        window->set_title(t("purrl", "Purrl English"));
        window->set_titlebar_appears_transparent(true);
        window->set_title_hidden(true);
        window->set_opaque(false);
        window->set_background_color(Color::clear());
        window->set_has_shadow(true);
        window->set_movable_by_window_background(true);

        auto content = desktop->make_effect_view(make_rect(0, 0, 430, 390));
        content->set_material(Material::UnderWindowBackground);
        content->set_blending_mode(BlendingMode::BehindWindow);
        content->set_state(EffectState::Active);
        content->set_wants_layer(true);
        content->set_layer_style({20, Color::white(0.1), 0, Color::clear(), 0, 0});
        window->set_content_view(content);

        auto card = desktop->make_effect_view(make_rect(24, 42, 382, 270));
        card->set_material(Material::HUDWindow);
        card->set_blending_mode(BlendingMode::BehindWindow);
        card->set_state(EffectState::Active);
        card->set_wants_layer(true);
        card->set_layer_style({22, Color::white(0.14), 0.8, Color::white(0.35), 0, 0});
        content->add_subview(card);

        label(card, "Purrl", make_rect(28, 214, 240, 36), 27);
        label(card, t("버전 1.2", "Version 1.2"), make_rect(258, 222, 94, 20), 12, Color::secondary_label(),
              TextAlignment::Right);
        label(card, t("오늘도 수고 많으셨습니다.", "You did great today."), make_rect(28, 186, 320, 22), 14,
              Color::label(0.72));
        pill(card, t("지금 고양이 보기", "Show a cat now"), make_rect(26, 142, 180, 34), [] { say("action showCat"); });
        pill(card, t("오류 제보", "Report an issue"), make_rect(216, 142, 140, 34), [this] {
            const auto url = desktop->url_with_string("mailto:purrl-reports@example.com?subject=Purrl%201.2");
            // The conversion can yield no URL, so the result is tested before it is dereferenced.
            say(std::string("action reportError url=") + (url ? *url : "none"));
        });
        login = desktop->make_button(make_rect(26, 108, 220, 26));
        login->set_button_type(ButtonType::Switch);
        login->set_title(t("로그인 시 실행", "Launch at login"));
        login->set_state(ControlState::On);
        login->set_action([this] {
            say(std::string("action toggleLogin state=") + (login->state() == ControlState::On ? "on" : "off"));
        });
        card->add_subview(login);
        label(card, t("고양이 소리", "Cat volume"), make_rect(28, 79, 90, 20), 13);
        slider = desktop->make_slider(make_rect(118, 77, 166, 22));
        slider->set_min_value(0);
        slider->set_max_value(1);
        slider->set_double_value(0.7);
        slider->set_continuous(true);
        slider->set_action([this] {
            const double v = slider->double_value();
            // Rounds instead of truncating: 0.29 times 100 is slightly below 29 in binary and
            // would otherwise show as 28.
            field->set_string_value(std::to_string(static_cast<int>(std::lround(v * 100))));
            say("action changeVolume " + std::to_string(v));
        });
        card->add_subview(slider);
        field = desktop->make_text_field(make_rect(292, 75, 44, 24));
        // Has to agree with the slider's starting 0.7 by hand, since the two are linked only
        // inside their actions.
        field->set_string_value("70");
        field->set_alignment(TextAlignment::Right);
        // Lets a typed number take effect when the user leaves the field, not just on Return.
        field->set_sends_action_on_end_editing(true);
        field->set_tool_tip(t("0부터 100까지 직접 입력", "Enter a number from 0 to 100"));
        field->set_action([this] {
            say("action changeVolumeText '" + field->string_value() + "'");
            // The field holds percent and the slider a share, so "35" sets 0.35. atof gives 0 for
            // text that does not start with a number.
            slider->set_double_value(std::atof(field->string_value().c_str()) / 100);
        });
        card->add_subview(field);
        label(card, "%", make_rect(340, 78, 18, 20), 12);
        label(card, t("슬픈 고양이 츄르 주기", "Give the sad cat some Churu"), make_rect(28, 47, 220, 20), 13);
        // The callback uses address, which is assigned only further down. That works because it
        // captures this and reads the member at click time, after build has finished.
        donation_button = pill(card, t("주기", "Give"), make_rect(286, 42, 70, 28), [this] {
            address->set_hidden(!address->is_hidden());
            // Reads the state after the flip: once the address is visible, the button offers to
            // hide it.
            donation_button->set_title(address->is_hidden() ? t("주기", "Give") : t("숨기기", "Hide"));
            say(std::string("action toggleDonation hidden=") + (address->is_hidden() ? "yes" : "no"));
        });
        address =
            label(card, "PURRL-DONATION-ADDRESS-PLACEHOLDER", make_rect(28, 17, 326, 20), 11, Color::secondary_label());
        address->set_selectable(true);
        // Matches the button's first title, "Give"; starting visible would leave the two out of
        // step.
        address->set_hidden(true);
        label(content, t("작은 고양이가 오늘도 찾아옵니다", "A little cat will visit you today"),
              make_rect(32, 326, 300, 18), 12, Color::secondary_label());

        window->center();
        window->make_key_and_order_front();
        desktop->activate_ignoring_other_apps();
    }
};

// The non-visual services, printed for a script to compare.
void run_checks(Platform& desktop) {
    // Mixes well-formed, relative, empty and malformed texts. An accepted result is printed in
    // quotes, so an empty URL can be told from none.
    for (const char* text : {"mailto:a@example.com?subject=Purrl%201.2&body=log%20at%20~/x", "https://example.com/a b",
                             "not a url", "relative/path", "", "http://[::1", "file:///tmp/x"}) {
        const auto url = desktop.url_with_string(text);
        say(std::string("url '") + text + "' -> " + (url ? "'" + *url + "'" : "none"));
    }
    // Looked up before the write below, so a value left by an earlier run would show here.
    say(std::string("has catSoundVolume: ") + (desktop.has_default("catSoundVolume") ? "yes" : "no"));
    say("catSoundVolume = " + std::to_string(desktop.double_for_key("catSoundVolume")));
    desktop.set_double("catSoundVolume", 0.35);
    say("after set: " + std::to_string(desktop.double_for_key("catSoundVolume")));
    say("missing = " + std::to_string(desktop.double_for_key("noSuchKey")));
    const double wall = desktop.wall_now(), mono = desktop.monotonic_now();
    say("wall " + std::to_string(wall) + " mono " + std::to_string(mono));
    // Neither a missing file nor a text file should count as an image, and the result is tested
    // for null in both cases. An exception here would skip the timer checks further down.
    auto missing = desktop.load_image("/nonexistent.png");
    say(std::string("missing image: ") + (missing ? "loaded" : "none"));
    auto not_image = desktop.load_image("/etc/hostname");
    say(std::string("text file as image: ") + (not_image ? "loaded" : "none"));
    auto cat = desktop.load_image("/tmp/purrl_demo/cat.png");
    // Uses a fixed path whatever --cat says, and prints nothing when that picture is not there.
    if (cat) say("cat size " + std::to_string(cat->size().width) + "x" + std::to_string(cat->size().height));

    // Timers: a one-shot fires once, a cancelled one never, a repeating one until cancelled, a
    // dropped handle still fires, and cancelling twice or after firing does nothing.
    static int repeats = 0;
    // Static, because the callback fires after this function has returned, when a local would be
    // gone.
    static TimerRef repeating;
    auto once = desktop.schedule_timer(0.05, false, [] { say("timer once fired"); });
    desktop.schedule_timer(0.06, false, [] { say("timer without handle fired"); });
    auto cancelled = desktop.schedule_timer(0.05, false, [] { say("timer cancelled FIRED (wrong)"); });
    // The second call is deliberate: it checks that cancelling an already cancelled timer is
    // harmless.
    cancelled->invalidate();
    cancelled->invalidate();
    repeating = desktop.schedule_timer(0.02, true, [] {
        // Cancels the timer from inside its own callback on the third firing, about 0.06 seconds
        // in.
        if (++repeats == 3) {
            repeating->invalidate();
            say("timer repeating stopped after 3, valid=" + std::string(repeating->is_valid() ? "yes" : "no"));
        }
    });
    // Runs long after the 0.05-second timer has fired. Capturing the handle by value keeps it
    // alive until then.
    desktop.schedule_timer(0.3, false, [once] {
        once->invalidate();
        say("timer once valid after firing: " + std::string(once->is_valid() ? "yes" : "no"));
    });
    // The exception should end up in the reporter that main installs, which prints "callback
    // failed". The timer at 0.2 seconds then shows that the loop survived the one at 0.1.
    desktop.schedule_timer(0.1, false, [] { throw std::runtime_error("a failing callback"); });
    desktop.schedule_timer(0.2, false, [] { say("loop goes on after a failure"); });
}

}  // namespace

// Reads the options, creates the desktop and hands it a launch callback that sets up the requested
// parts. That callback and several inner ones capture main's locals by reference, which holds
// because run does not return until the event loop ends.
int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value, so it is not parsed as an option itself. A missing value
        // becomes an empty string, which atof turns into 0, so a trailing --quit-after sets no
        // timer.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--cat")
            options.cat = next();
        else if (a == "--icon")
            options.icon = next();
        else if (a == "--sound")
            options.sound = next();
        else if (a == "--walk")
            options.walk = true;
        else if (a == "--still") {
            options.still = true;
            // X and Y are read in separate statements because each call to next consumes an
            // argument and the order matters.
            options.still_x = std::atof(next().c_str());
            options.still_y = std::atof(next().c_str());
        } else if (a == "--settings")
            options.settings = true;
        else if (a == "--tray")
            options.tray = true;
        else if (a == "--tray-title")
            options.tray_title = true;
        else if (a == "--events")
            options.events = true;
        else if (a == "--korean")
            options.korean = true;
        else if (a == "--idle-timer")
            options.idle_timer = true;
        else if (a == "--checks")
            options.checks = true;
        else if (a == "--quit-after")
            options.quit_after = std::atof(next().c_str());
        else if (a == "--return-after")
            options.return_after = std::atof(next().c_str());
    }

    // Installed before the desktop exists, so that a failure in the earliest callback is already
    // reported.
    set_callback_failure_reporter([](std::exception_ptr) { say("callback failed"); });
    // Declared ahead of walk, settings and the tray handles, so it is destroyed after them; walk
    // and settings hold plain pointers to it.
    auto desktop = make_qt_platform(argc, argv, "purrl-qt-demo", "purrl_qt_demo");
    Walk walk;
    walk.desktop = desktop.get();
    walk.options = options;
    Settings settings;
    settings.desktop = desktop.get();
    settings.korean = options.korean;
    // These two live in main because menu callbacks use sound_item after the launch callback has
    // returned.
    StatusItemRef tray;
    MenuItemRef sound_item;

    return desktop->run([&] {
        say("launched");
        if (!options.icon.empty()) {
            if (auto icon = desktop->load_image(options.icon)) desktop->set_application_icon_image(icon);
        }
        if (options.events) {
            desktop->observe(SystemEvent::DidWake, [] { say("event DidWake"); });
            desktop->observe(SystemEvent::ScreensDidWake, [] { say("event ScreensDidWake"); });
            desktop->observe(SystemEvent::SessionDidBecomeActive, [] { say("event SessionDidBecomeActive"); });
            desktop->observe(SystemEvent::ScreenIsUnlocked, [] { say("event ScreenIsUnlocked"); });
        }
        if (options.tray || options.tray_title) {
            tray = desktop->make_status_item();
            // --tray-title forces the text form even when an icon is given, and an icon that fails
            // to load falls back to it as well.
            auto icon = options.tray_title || options.icon.empty() ? nullptr : desktop->load_image(options.icon);
            if (icon) {
                icon->set_size({18, 18});
                tray->set_image(icon);
            } else {
                tray->set_title("🐱");
            }
            tray->set_tool_tip("Purrl English");
            auto menu = desktop->make_menu("purrl");
            menu->add_item(
                "Show a cat now", [] { say("menu showCat"); }, "");
            sound_item = menu->add_item(
                "Turn sound off",
                [&] {
                    // The item's title is the only record of the sound state here; choosing it
                    // flips the words and affects no player.
                    sound_item->set_title(sound_item->title() == "Turn sound off" ? "Turn sound on" : "Turn sound off");
                    say("menu toggleSound -> " + sound_item->title());
                },
                "");
            menu->add_item(
                "Open settings",
                [&] {
                    say("menu openSettings");
                    // The window is null unless --settings was given, and then choosing this item
                    // only prints its line.
                    if (settings.window) settings.window->make_key_and_order_front();
                },
                "");
            menu->add_separator();
            menu->add_item(
                "Quit Purrl",
                [&] {
                    say("menu quit");
                    desktop->terminate();
                },
                "");
            tray->set_menu(menu);
        }
        if (options.checks) run_checks(*desktop);
        if (options.settings) settings.build();
        // --still works without --walk, and wins when both are given, because start checks it
        // before creating the frame timer.
        if (options.walk || options.still) walk.start();
        // The event loop's own cost at the frame rate, for comparison with a walk.
        if (options.idle_timer) desktop->schedule_timer(1.0 / 60.0, true, [] {});
        if (options.quit_after > 0) {
            desktop->schedule_timer(options.quit_after, false, [&] {
                say("quit");
                desktop->terminate();
            });
        }
        if (options.return_after > 0) {
            desktop->schedule_timer(options.return_after, false, [] {
                say("return");
                // Leaves the loop so that run returns and main's locals are destroyed, which a
                // leak checker needs in order to tell real leaks from objects still in use.
                QCoreApplication::exit(0);
            });
        }
        auto primary = desktop->main_screen_frame();
        // Comes after the setup above, so a script can take this line as the sign that launching
        // is complete.
        if (primary) say("screen " + std::to_string(primary->size.width) + "x" + std::to_string(primary->size.height));
    });
}
