// The controls on the test desktop: the tray menu and sound switch, the settings window, the volume,
// launch at login and the issue report, in both editions.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/comma_decimal_locale.h"
#include "tests/support/scoped_env.h"
#include "controls/login_item_file.h"
#include "startup/build_settings.h"
#include "controls/run_command.h"
#include "controls/sound_volume_rules.h"
#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::Color;
using platform::ControlState;
using platform::LayerStyle;
using platform::make_rect;
using platform::Rect;
using platform::StoreFailure;
using platform::TextAlignment;
using platform::fake::FakeButton;
using platform::fake::FakeEffectView;
using platform::fake::FakeImage;
using platform::fake::FakeMenu;
using platform::fake::FakePlatform;
using platform::fake::FakeSlider;
using platform::fake::FakeTextField;
using platform::fake::FakeView;
using platform::fake::FakeWindow;
using platform::fake::find_views;
namespace fs = std::filesystem;


// Presses the controls of a real delegate on a fake desktop and checks what the menu, settings
// window, volume, login item and issue report leave behind. A test chooses the constants, builds a
// delegate, works a fake control, then reads the views, the stored defaults, the event list, the
// log or the disk. The constants must be set before the menu or window is built, because titles,
// paths and the donation line come from them at that moment. Loops over editions or hosts share
// one folder and one log, so they clear what a former pass left or count from a mark.
std::string text_of(const std::shared_ptr<FakeView>& view) {
    if (auto field = std::dynamic_pointer_cast<FakeTextField>(view)) return field->string_value();
    if (auto button = std::dynamic_pointer_cast<FakeButton>(view)) return button->title();
    return "";
}

// Gives typed access to what the fixture's own delegate holds. The accessors cast the platform
// interfaces to the fakes and give null when the delegate holds no such control. Tests that build
// a local delegate do not go through them, since they would look at the wrong window, and cast
// that delegate's members themselves.
class ControlsTest : public DelegateFixture {
protected:
    // The edition, and the host whose login mechanism is used; every path lies in the test's folder.
    void use(bool english, HostSystem host = HostSystem::Linux) {
        // The edition goes in first because the macOS file name below is made from its label:
        // English gives com.example.purrl.en.plist, Korean com.example.purrl.plist. Changing the
        // constants is a copy, an edit and a set_constants() of the whole, so an edit to the copy
        // has no effect until then.
        use_edition(english);
        Constants c = constants();
        c.HOST_SYSTEM = host;
        if (host == HostSystem::MacOS) {
            // Linux keeps the paths that come with the edition, a .desktop file in the folder's
            // autostart directory. macOS needs another directory and suffix, so both paths are
            // replaced together and stay in step.
            c.LAUNCH_AGENT_DIRECTORY = folder / "Library/LaunchAgents";
            c.LAUNCH_AGENT_PATH = c.LAUNCH_AGENT_DIRECTORY / (c.LAUNCH_AGENT_LABEL + ".plist");
        }
        set_constants(c);
    }
    void add_icon() { folder.write("assets/purrl-icon.png", png_header(512, 512)); }

    std::shared_ptr<FakeWindow> window() const { return std::dynamic_pointer_cast<FakeWindow>(purrl.settings); }
    std::shared_ptr<FakeButton> checkbox() const { return std::dynamic_pointer_cast<FakeButton>(purrl.login_checkbox); }
    std::shared_ptr<FakeSlider> slider() const { return std::dynamic_pointer_cast<FakeSlider>(purrl.volume_slider); }
    std::shared_ptr<FakeTextField> field() const {
        return std::dynamic_pointer_cast<FakeTextField>(purrl.volume_value_field);
    }
    std::shared_ptr<FakeButton> donation_button() const {
        return std::dynamic_pointer_cast<FakeButton>(purrl.donation_button);
    }
    std::vector<std::shared_ptr<FakeView>> views() const { return find_views<FakeView>(window()->content_view()); }
    std::shared_ptr<FakeButton> button_titled(const std::string& title) const {
        for (const auto& button : find_views<FakeButton>(window()->content_view()))
            if (button->title() == title) return button;
        return nullptr;
    }
    // Compares whole event strings, which are an object's name, a blank and the action, such as
    // the window's name followed by "center". Naming the object keeps another window's or player's
    // events out of the count.
    int count_events(const std::string& event) const {
        int count = 0;
        for (const auto& e : *desktop.events) count += e == event;
        return count;
    }
    // The last record's level and first line, or nothing.
    std::string last_record() const {
        const auto lines = log_lines();
        // Calling back() on an empty vector is undefined, so an empty log gives an empty string.
        // No expected record is empty, and the comparison then fails with a readable message
        // instead of a crash.
        return lines.empty() ? "" : lines.back();
    }
    // Whether a control the delegate holds is this view of the window.
    template <class T>
    static bool same(const std::shared_ptr<T>& held, const std::shared_ptr<FakeView>& view) {
        // The delegate holds a control by its platform interface while the view tree holds it as a
        // FakeView, so the two pointers can be compared only after a cast to one type. A failed
        // cast gives null, which does not match a real view.
        return std::dynamic_pointer_cast<FakeView>(held) == view;
    }

    // The home and the XDG folders point into the test's folder, so nothing can reach the real ones.
    ScopedEnv home_{"HOME", folder.path().string()};
    // The base fixture is built before these members, so the folder exists when their initialisers
    // ask for its path. They are also destroyed before it, in reverse order of declaration.
    ScopedEnv config_{"XDG_CONFIG_HOME", (folder / "config").string()};
    ScopedEnv data_{"XDG_DATA_HOME", (folder / "data").string()};
    ScopedEnv state_{"XDG_STATE_HOME", (folder / "state").string()};
};

// ================================================================ tray menu

TEST_F(ControlsTest, MenuTitlesInOrderWithoutShortcutsInBothEditions) {
    struct Edition {
        bool english;
        std::vector<std::string> titles;
        std::string tool_tip;
    };
    const std::vector<Edition> editions = {
        {false, {"지금 고양이 보기", "소리 끄기", "설정 열기", "-", "Purrl 종료"}, "Purrl"},
        {true, {"Show a cat now", "Turn sound off", "Open settings", "-", "Quit Purrl"}, "Purrl English"},
    };
    add_icon();
    for (const auto& edition : editions) {
        SCOPED_TRACE(edition.tool_tip);
        use(edition.english);
        // A new desktop and delegate for each edition, made after use() so that the menu takes its
        // titles from the constants now in force. The desktop is declared first and therefore
        // outlives the delegate that refers to it.
        FakePlatform d;
        Purrl p(d, random);
        p._make_menu_bar();

        const auto item = d.status_item();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->tool_tip(), edition.tool_tip);
        const FakeMenu* menu = item->menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), "purrl");
        EXPECT_EQ(menu->titles(), edition.titles);
        for (const auto& entry : menu->entries()) EXPECT_EQ(entry.key_equivalent, "");
        // The delegate keeps hold of the second entry because the sound switch later retitles that
        // very item. The position matters to other tests too: the switch test reads the title back
        // as titles()[1].
        EXPECT_EQ(p.sound_menu_item, menu->entries()[1].item);

        // The icon, shrunk to tray size, and no fallback title beside it.
        const auto icon = std::dynamic_pointer_cast<FakeImage>(item->image());
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->path(), constants().APP_ICON_PATH.string());
        // The file's header says 512 by 512, so a size of 18 by 18 here shows that the delegate
        // resized the image itself and did not leave that to the tray.
        EXPECT_EQ(icon->size(), (platform::Size{18, 18}));
        EXPECT_EQ(item->title(), "");
    }
}

TEST_F(ControlsTest, WithoutTheIconTheTrayShowsACatFaceAndTheFullMenu) {
    // No add_icon() here, so APP_ICON_PATH names a file that does not exist. The picture and the
    // title stand in for each other: with the icon the title is empty, and without it the image is
    // null and the title is set. The tool tip and the menu must not depend on which one is shown.
    purrl._make_menu_bar();
    const auto item = desktop.status_item();
    EXPECT_EQ(item->image(), nullptr);
    EXPECT_EQ(item->title(), "\xF0\x9F\x90\xB1");
    EXPECT_EQ(item->tool_tip(), "Purrl");
    EXPECT_EQ(item->menu()->titles(),
              (std::vector<std::string>{"지금 고양이 보기", "소리 끄기", "설정 열기", "-", "Purrl 종료"}));
}

TEST_F(ControlsTest, MenuItemsShowACatOpenSettingsAndQuit) {
    purrl._make_menu_bar();
    purrl._make_settings_window();
    FakeMenu* menu = desktop.status_item()->menu();

    menu->choose("지금 고양이 보기");
    EXPECT_EQ(count_lines("INFO 수동 고양이 보기 요청"), 1);

    // Building the window already shows it and makes it key. It is closed first so that the two
    // checks after the menu choice can hold only if the menu entry brought it back.
    window()->close();
    menu->choose("설정 열기");
    EXPECT_TRUE(window()->is_visible());
    EXPECT_TRUE(window()->is_key());

    EXPECT_FALSE(desktop.terminated);
    menu->choose("Purrl 종료");
    EXPECT_TRUE(desktop.terminated);
}

// Follows one delegate through two rounds of the switch, first without a player and then with one.
// The first round shows that the switch copes with having no player and that two presses return to
// the launch title. The second shows the lopsided rule: off pauses a sound, while on only lets
// later sounds play.
TEST_F(ControlsTest, SoundSwitchRetitlesAndPausesButNeverResumes) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        const std::string off = english ? "Turn sound off" : "소리 끄기";
        const std::string on = english ? "Turn sound on" : "소리 켜기";
        FakePlatform d;
        Purrl p(d, random);
        p._make_menu_bar();
        FakeMenu* menu = d.status_item()->menu();

        // Nothing playing: only the flag and the title change.
        menu->choose(off);
        EXPECT_FALSE(p.sounds_enabled);
        EXPECT_EQ(menu->titles()[1], on);
        menu->choose(on);
        EXPECT_TRUE(p.sounds_enabled);
        EXPECT_EQ(menu->titles()[1], off);  // twice is back to the launch state

        // During a sound: off pauses it, on leaves it paused.
        p.audio_player = d.make_audio_player("meow.m4a");
        p.audio_player->play();
        // The delegate owns the player through the platform interface. live_players() gives the
        // fake behind it, which can be asked whether it is playing and what it is called in the
        // event list.
        const auto player = d.live_players().front();
        menu->choose(off);
        EXPECT_FALSE(player->playing());
        menu->choose(on);
        EXPECT_FALSE(player->playing());
        // The pause is still the newest event after switching on, so the player was sent nothing
        // at all. The check on playing() alone would miss a resume that was followed by another
        // pause.
        EXPECT_EQ(d.events->back(), player->name() + " pause");
    }
    EXPECT_EQ(log_lines().size(), 0u);  // the switch writes nothing to the log
}

// ================================================================ settings window

TEST_F(ControlsTest, SettingsWindowIsBuiltCentredAndBroughtToTheFront) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        const auto w = std::dynamic_pointer_cast<FakeWindow>(p.settings);
        ASSERT_TRUE(w);
        EXPECT_EQ(d.live_windows().size(), 1u);
        EXPECT_EQ(w->title(), english ? "Purrl English" : "purrl");
        EXPECT_TRUE(w->style().titled && w->style().closable && w->style().full_size_content_view);
        // The frame is the whole window, 430 by 390. The content view in the next test has the
        // same size, since full_size_content_view lets the content reach under the transparent
        // title bar.
        EXPECT_EQ(w->frame().size, (platform::Size{430, 390}));
        EXPECT_TRUE(w->title_hidden());
        EXPECT_TRUE(w->titlebar_transparent());
        EXPECT_FALSE(w->opaque());
        EXPECT_EQ(w->background(), Color::clear());
        EXPECT_TRUE(w->has_shadow());
        EXPECT_TRUE(w->movable_by_background());
        EXPECT_FALSE(w->hides_on_deactivate());
        EXPECT_TRUE(w->is_visible());
        EXPECT_TRUE(w->is_key());
        EXPECT_EQ(d.activations, 1);
        // Order counts here: the window is centred while it is still out of sight, then shown, so
        // it is not seen jumping into place. Only the last two events are compared, which leaves
        // the steps of building the window free to change.
        const std::vector<std::string> shown = {w->name() + " center", w->name() + " make_key_and_order_front"};
        EXPECT_EQ(std::vector<std::string>(d.events->end() - 2, d.events->end()), shown);
    }
}

// Fixes the view tree, since other tests pick views by their index in it. Adding, removing or
// reordering a view shifts those numbers, so the table here, the look test and the range 12 to 14
// in the donation test must change together.
TEST_F(ControlsTest, SettingsViewsInOrderWithFramesAndTexts) {
    struct Row {
        std::string kind;
        Rect frame;
        std::string korean;
        std::string english;
    };
    // The rows stand in the order find_views() returns them: a parent before its children,
    // starting with the content view itself. Row 0 is the content, row 1 the card, rows 2 to 14
    // the card's children and row 15 the caption. Frames are relative to the parent, so the card's
    // children count from its own corner.
    const std::vector<Row> rows = {
        {"effect_view", make_rect(0, 0, 430, 390), "", ""},
        {"effect_view", make_rect(24, 42, 382, 270), "", ""},
        {"label", make_rect(28, 214, 240, 36), "Purrl", "Purrl"},
        {"label", make_rect(258, 222, 94, 20), "버전 1.2", "Version 1.2"},
        {"label", make_rect(28, 186, 320, 22), "오늘도 수고 많으셨습니다.", "You did great today."},
        {"button", make_rect(26, 142, 180, 34), "지금 고양이 보기", "Show a cat now"},
        {"button", make_rect(216, 142, 140, 34), "오류 제보", "Report an issue"},
        {"button", make_rect(26, 108, 220, 26), "로그인 시 실행", "Launch at login"},
        {"label", make_rect(28, 79, 90, 20), "고양이 소리", "Cat volume"},
        {"slider", make_rect(118, 77, 166, 22), "", ""},
        {"text_field", make_rect(292, 75, 44, 24), "70", "70"},
        {"label", make_rect(340, 78, 18, 20), "%", "%"},
        {"label", make_rect(28, 47, 220, 20), "슬픈 고양이 츄르 주기", "Give the sad cat some Churu"},
        {"button", make_rect(286, 42, 70, 28), "주기", "Give"},
        {"label", make_rect(28, 17, 326, 20), "PURRL-DONATION-ADDRESS-PLACEHOLDER",
         "PURRL-DONATION-ADDRESS-PLACEHOLDER"},
        {"label", make_rect(32, 326, 300, 18), "작은 고양이가 오늘도 찾아옵니다", "A little cat will visit you today"},
    };
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        const auto all = find_views<FakeView>(p.settings->content_view());
        // An assertion that stops the pass, because the loop below indexes both lists with the
        // same number. With fewer views than rows it would read past the end.
        ASSERT_EQ(all.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(all[i]->kind(), rows[i].kind);
            EXPECT_EQ(all[i]->frame(), rows[i].frame);
            EXPECT_EQ(text_of(all[i]), english ? rows[i].english : rows[i].korean);
        }
        // The card holds everything but the caption, which lies on the content above it.
        const auto& content = all[0]->subviews();
        ASSERT_EQ(content.size(), 2u);
        EXPECT_EQ(content[0], all[1]);
        EXPECT_EQ(content[1], all.back());
        // Of the 16 rows, the content, the card and the caption are not inside the card, which
        // leaves 13 direct children. A view nested one level deeper would keep the flat list the
        // same but fail this count.
        EXPECT_EQ(all[1]->subviews().size(), rows.size() - 3);
        EXPECT_TRUE(same(p.login_checkbox, all[7]));
        EXPECT_TRUE(same(p.volume_slider, all[9]));
        EXPECT_TRUE(same(p.volume_value_field, all[10]));
        EXPECT_TRUE(same(p.donation_button, all[13]));
        EXPECT_TRUE(same(p.donation_address, all[14]));
    }
}

// A build without a wallet address leaves the donation line out; everything else stays where it was.
TEST_F(ControlsTest, WithoutADonationAddressTheDonationLineIsLeftOut) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        // The full window is built first, as the measure for the other one. Constants are shared
        // by both delegates, so the address may be emptied only after this window exists.
        FakePlatform with;
        Purrl shown(with, random);
        shown._make_settings_window();
        const auto all = find_views<FakeView>(shown.settings->content_view());

        Constants k = constants();
        k.DONATION_ADDRESS = "";
        set_constants(k);
        FakePlatform without;
        Purrl left_out(without, random);
        left_out._make_settings_window();
        const auto rest = find_views<FakeView>(left_out.settings->content_view());

        EXPECT_FALSE(left_out.donation_button);
        EXPECT_FALSE(left_out.donation_address);
        // The title, the button and the address (12 to 14) are gone; the rest is as it was.
        ASSERT_EQ(rest.size(), all.size() - 3);
        // Walks two lists of different length: i runs over the full window and j over the shorter
        // one, moving on only for views that are kept. Up to row 11 both are equal; the caption is
        // row 15 in the full list and row 12 in the other. Equal frames show that nothing moved up
        // to close the gap.
        for (std::size_t i = 0, j = 0; i < all.size(); ++i) {
            if (i >= 12 && i <= 14) continue;
            SCOPED_TRACE(i);
            EXPECT_EQ(rest[j]->kind(), all[i]->kind());
            EXPECT_EQ(rest[j]->frame(), all[i]->frame());
            EXPECT_EQ(text_of(rest[j]), text_of(all[i]));
            ++j;
        }
        left_out.toggleDonationAddress();  // nothing to show, and nothing breaks
    }
}

// What a build with no settings given shows and opens: never a placeholder.
TEST_F(ControlsTest, ADefaultBuildShowsNoPlaceholder) {
    // Looks for the marks of unset values anywhere in a text, so it also finds them inside a
    // longer string such as a mail link.
    const auto placeholder = [](const std::string& text) {
        for (const char* mark : {"PLACEHOLDER", "example.com", "example.org", "example.net"})
            if (text.find(mark) != std::string::npos) return true;
        return false;
    };
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        Constants k = constants();
        // The fixture's constants hold placeholder values on purpose, so that other tests have
        // something to compare. Here they are replaced by the two macros this build was compiled
        // with, which makes the result depend on the build's own settings.
        k.REPORT_EMAIL = PURRL_REPORT_EMAIL;
        k.DONATION_ADDRESS = PURRL_DONATION_ADDRESS;
        set_constants(k);
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        for (const auto& view : find_views<FakeView>(p.settings->content_view())) {
            // A hidden view shows nothing to the user yet, so it is passed over here. The donation
            // address starts hidden and is checked separately after toggling; with an empty
            // setting there is no such view, and the pointer is null.
            if (view->is_hidden()) continue;
            EXPECT_FALSE(placeholder(text_of(view))) << text_of(view);
        }
        if (p.donation_address) {
            p.toggleDonationAddress();
            EXPECT_FALSE(placeholder(p.donation_address->string_value()));
        }
        p.reportError();
        ASSERT_EQ(d.opened_urls.size(), 1u);
        EXPECT_FALSE(placeholder(d.opened_urls[0])) << d.opened_urls[0];
        // rfind() with position 0 can match only at the very start, so a result of 0 means "begins
        // with". With an empty setting the expected start is "mailto:?subject=", the form the next
        // test looks at.
        EXPECT_EQ(d.opened_urls[0].rfind("mailto:" + std::string(PURRL_REPORT_EMAIL) + "?subject=", 0), 0u);
    }
}

// With no report address the draft opens with an empty recipient for the user to fill in.
TEST_F(ControlsTest, ReportWithoutAnAddressHasNoRecipient) {
    Constants k = constants();
    k.REPORT_EMAIL = "";
    set_constants(k);
    FakePlatform d;
    Purrl p(d, random);
    p.reportError();
    ASSERT_EQ(d.opened_urls.size(), 1u);
    // The question mark follows the colon directly, which is a valid mail link without a
    // recipient. The brackets and the blank of the subject are percent-encoded, so the version tag
    // reads %5BPurrl%201.2%5D.
    EXPECT_EQ(d.opened_urls[0].rfind("mailto:?subject=%5BPurrl%201.2%5D", 0), 0u) << d.opened_urls[0];
    EXPECT_EQ(log_lines().size(), 0u);
}

TEST_F(ControlsTest, SettingsViewsLookAsDesigned) {
    purrl._make_settings_window();
    const auto all = views();
    ASSERT_EQ(all.size(), 16u);

    const auto content = std::dynamic_pointer_cast<FakeEffectView>(all[0]);
    const auto card = std::dynamic_pointer_cast<FakeEffectView>(all[1]);
    ASSERT_TRUE(content && card);
    EXPECT_EQ(content->material(), platform::Material::UnderWindowBackground);
    EXPECT_EQ(card->material(), platform::Material::HUDWindow);
    // The content and the card differ in material and layer but share how they blend. Both need a
    // layer of their own, because the corner radius and the colours checked below live on it.
    for (const auto& effect : {content, card}) {
        EXPECT_EQ(effect->blending_mode(), platform::BlendingMode::BehindWindow);
        EXPECT_EQ(effect->state(), platform::EffectState::Active);
        EXPECT_TRUE(effect->wants_layer());
    }
    EXPECT_EQ(content->layer(), (LayerStyle{20, Color::white(0.1), 0, Color::clear(), 0, 0}));
    EXPECT_EQ(card->layer(), (LayerStyle{22, Color::white(0.14), 0.8, Color::white(0.35), 0, 0}));

    struct LabelLook {
        std::size_t index;
        double size;
        Color color;
        TextAlignment alignment;
    };
    // The index is the row in the view table above. Index 10 is missing because it is the editable
    // volume field, which would fail the shared check that a label cannot be edited; it is looked
    // at further down.
    const std::vector<LabelLook> labels = {
        {2, 27, Color::label(), TextAlignment::Left},
        {3, 12, Color::secondary_label(), TextAlignment::Right},
        {4, 14, Color::label(0.72), TextAlignment::Left},
        {8, 13, Color::label(), TextAlignment::Left},
        {11, 12, Color::label(), TextAlignment::Left},
        {12, 13, Color::label(), TextAlignment::Left},
        {14, 11, Color::secondary_label(), TextAlignment::Left},
        {15, 12, Color::secondary_label(), TextAlignment::Left},
    };
    for (const auto& look : labels) {
        SCOPED_TRACE(look.index);
        const auto label = std::dynamic_pointer_cast<FakeTextField>(all[look.index]);
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->editable());
        EXPECT_EQ(label->font_size(), look.size);
        EXPECT_EQ(label->text_color(), look.color);
        EXPECT_EQ(label->alignment(), look.alignment);
        EXPECT_EQ(label->selectable(), look.index == 14);  // only the address can be copied
        EXPECT_EQ(label->is_hidden(), look.index == 14);   // and it starts hidden
    }

    // Rows 5, 6 and 13 are the push buttons with rounded ends. Row 7 is a button as well, but a
    // switch with a look of its own, and is therefore left out.
    for (const std::size_t index : {5u, 6u, 13u}) {
        SCOPED_TRACE(index);
        const auto pill = std::dynamic_pointer_cast<FakeButton>(all[index]);
        ASSERT_TRUE(pill);
        EXPECT_FALSE(pill->bordered());
        EXPECT_TRUE(pill->wants_layer());
        EXPECT_EQ(pill->button_type(), platform::ButtonType::MomentaryPushIn);
        // Half the height makes the ends half circles. The two upper buttons are 34 high and get
        // 17, the donation button is 28 high and gets 14. The check after the loop states that 14
        // as a plain number, so the rule is not tested only against itself.
        const double radius = pill->frame().size.height / 2;
        EXPECT_EQ(pill->layer(), (LayerStyle{radius, Color::white(0.18), 0.7, Color::white(0.42), 0, 0}));
    }
    EXPECT_EQ(donation_button()->layer().corner_radius, 14);

    EXPECT_EQ(checkbox()->button_type(), platform::ButtonType::Switch);
    EXPECT_EQ(slider()->min_value(), 0.0);
    EXPECT_EQ(slider()->max_value(), 1.0);
    EXPECT_EQ(slider()->double_value(), 0.7);
    EXPECT_TRUE(slider()->continuous());
    EXPECT_TRUE(field()->editable());
    EXPECT_EQ(field()->alignment(), TextAlignment::Right);
    EXPECT_TRUE(field()->sends_action_on_end_editing());
    EXPECT_EQ(field()->tool_tip(), "0부터 100까지 직접 입력");

    // The tool tip is the one text in the window that text_of() cannot see, so the table of views
    // does not cover it. The English one needs a second delegate, since texts are chosen while the
    // window is built.
    use(true);
    FakePlatform d;
    Purrl p(d, random);
    p._make_settings_window();
    EXPECT_EQ(std::dynamic_pointer_cast<FakeTextField>(p.volume_value_field)->tool_tip(),
              "Enter a number from 0 to 100");
}

// Checks that building the window reads the state and does not change it. The volume is set on the
// delegate beforehand and the login file laid out on disk; the slider keeps the exact value while
// the field shows a whole percent.
TEST_F(ControlsTest, ControlsStartFromTheVolumeAndTheLoginFile) {
    struct Case {
        std::string name;
        double volume;
        std::string login_file;  // "", "file", "link" (to a file) or "dangling" (a link to nothing)
        std::string field_text;
        ControlState checkbox;
    };
    // The field rounds to a whole percent, and a half goes to the even neighbour: 0.4252 is 42.52
    // and shows 43, while 0.125 is exactly 12.5 and shows 12. The box follows links, so a link to
    // a file counts as on and a link to nothing as off.
    const std::vector<Case> cases = {
        {"default", 0.7, "", "70", ControlState::Off},
        {"file", 0.4252, "file", "43", ControlState::On},
        {"link", 0.125, "link", "12", ControlState::On},
        {"dangling", 0.0, "dangling", "0", ControlState::Off},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(false);
        const fs::path agent = constants().LAUNCH_AGENT_PATH;
        // Clears what the former case left under the same name. Creating a link fails when
        // something is already there, even a dangling link, so the directory is removed whole and
        // made again.
        fs::remove_all(agent.parent_path());
        fs::create_directories(agent.parent_path());
        if (c.login_file == "file") folder.write(fs::relative(agent, folder.path()).string(), "[Desktop Entry]\n");
        if (c.login_file == "link") fs::create_symlink(folder.write("elsewhere.desktop", "x"), agent);
        if (c.login_file == "dangling") fs::create_symlink(folder / "nowhere.desktop", agent);

        FakePlatform d;
        Purrl p(d, random);
        p.sound_volume = c.volume;
        p._make_settings_window();
        EXPECT_EQ(p.login_checkbox->state(), c.checkbox);
        EXPECT_EQ(p.volume_slider->double_value(), c.volume);
        EXPECT_EQ(p.volume_value_field->string_value(), c.field_text);
        EXPECT_TRUE(p.donation_address->is_hidden());
        EXPECT_TRUE(d.defaults.empty());  // showing the volume stores nothing
    }
}

TEST_F(ControlsTest, WindowControlsReachTheirActions) {
    purrl._make_settings_window();
    button_titled("지금 고양이 보기")->click();
    EXPECT_EQ(count_lines("INFO 수동 고양이 보기 요청"), 1);

    button_titled("오류 제보")->click();
    EXPECT_EQ(desktop.opened_urls.size(), 1u);

    // The check looks at the disk, because the box changes its own state on a click. Only the
    // login file shows that the click reached the delegate's action.
    checkbox()->click();
    EXPECT_TRUE(fs::exists(constants().LAUNCH_AGENT_PATH));

    slider()->drag_to(0.25);
    EXPECT_EQ(purrl.sound_volume, 0.25);

    field()->type_and_commit("60");
    // A typed 60 is divided by 100, and the result is the same double as the literal 0.6, so an
    // exact comparison holds.
    EXPECT_EQ(purrl.sound_volume, 0.6);

    donation_button()->click();
    EXPECT_FALSE(purrl.donation_address->is_hidden());
}

TEST_F(ControlsTest, DonationButtonRevealsAndHidesTheAddress) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto button = std::dynamic_pointer_cast<FakeButton>(p.donation_button);
        // The address field exists from the start and keeps its text; the button only flips its
        // hidden flag and its own title. The two must change together, or the title would offer
        // what has already happened.
        button->click();
        EXPECT_FALSE(p.donation_address->is_hidden());
        EXPECT_EQ(button->title(), english ? "Hide" : "숨기기");
        button->click();
        EXPECT_TRUE(p.donation_address->is_hidden());
        EXPECT_EQ(button->title(), english ? "Give" : "주기");
        EXPECT_EQ(p.donation_address->string_value(), "PURRL-DONATION-ADDRESS-PLACEHOLDER");
    }
}

TEST_F(ControlsTest, ReopenedWindowKeepsItsPlaceAndTheShownAddress) {
    purrl._make_settings_window();
    donation_button()->click();
    // A place that centring would hardly give, so that finding the window there later means it was
    // left alone.
    window()->move_to({611, 233});
    window()->close();

    purrl.openSettings();
    EXPECT_TRUE(window()->is_visible());
    EXPECT_TRUE(window()->is_key());
    EXPECT_EQ(window()->frame().origin, (platform::Point{611, 233}));
    // One centring in the whole test, from the building of the window. Opening it again may show
    // and activate it, but centring again would undo the user's move. The two activations counted
    // next are the building and this reopening.
    EXPECT_EQ(count_events(window()->name() + " center"), 1);
    EXPECT_EQ(desktop.activations, 2);
    EXPECT_FALSE(purrl.donation_address->is_hidden());
    EXPECT_EQ(donation_button()->title(), "숨기기");
    EXPECT_EQ(desktop.live_windows().size(), 1u);
}

TEST_F(ControlsTest, OpenSettingsShowsTheLoginFileAsItIsNow) {
    purrl._make_settings_window();
    EXPECT_EQ(checkbox()->state(), ControlState::Off);

    // Made behind the program's back: seen at the next opening, not before.
    folder.write(fs::relative(constants().LAUNCH_AGENT_PATH, folder.path()).string(), "[Desktop Entry]\n");
    EXPECT_EQ(checkbox()->state(), ControlState::Off);
    purrl.openSettings();
    EXPECT_EQ(checkbox()->state(), ControlState::On);

    // The other direction: the file is removed without the program's doing, and opening the
    // settings turns the box off again. The box follows the file at each opening and not what the
    // delegate last did.
    fs::remove(constants().LAUNCH_AGENT_PATH);
    purrl.openSettings();
    EXPECT_EQ(checkbox()->state(), ControlState::Off);
}

// ================================================================ volume

TEST_F(ControlsTest, LaunchReadsTheStoredVolumeClamped) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        std::optional<std::variant<double, std::string>> stored;
        double volume;
    };
    // A number outside 0 to 1 goes to the nearer end: 2.5 becomes 1 and -1 becomes 0. The last two
    // are less plain: NaN compares false with everything and comes out as full volume, and a
    // stored text counts as 0. The default of 0.7 is for an absent entry alone.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, 0.7}, {"in range", 0.3, 0.3},      {"zero", 0.0, 0.0},
        {"above one", 2.5, 1.0},               {"below zero", -1.0, 0.0},   {"not a number", nan, 1.0},
        {"a text", std::string("loud"), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform d;
        if (c.stored) d.defaults[VOLUME_DEFAULTS_KEY] = *c.stored;
        // Copied before the read, so that the store can be compared with itself afterwards. A read
        // that also wrote the clamped value back would change the entry or add one.
        const auto before = d.defaults;
        EXPECT_EQ(read_stored_volume(d), c.volume);
        // Nothing is written at launch (a stored NaN never equals itself, so only the count for it).
        EXPECT_EQ(d.defaults.size(), before.size());
        if (c.name != "not a number") {
            EXPECT_EQ(d.defaults, before);
        }
    }
}

// One table for both ways of setting the volume. Whatever the input, the same value must end up in
// the delegate, the store, the slider and the player, with the rounded percent in the field. An
// input that cannot be read leaves the volume as it was but still goes through all of these.
TEST_F(ControlsTest, VolumeEdgeCases) {
    enum class Input { Typed, Slider };
    struct Case {
        std::string name;
        double start;
        Input input;
        std::string typed;
        double position;
        bool comma_locale;
        double volume;
        std::string text;
    };
    const double odd = 0.9282288656953442;  // × 100 ÷ 100 would move it by one bit
    // Typed text loses its percent sign and outer blanks, is read as a number, divided by 100 and
    // held to 0 to 1, so 150 gives 1.0 and -5 gives 0. Shown text rounds halves to even: 12.5
    // shows 12 and 13.5 shows 14. A typed 0.5 is stored as 0.005 and shows 0, so the text alone
    // does not tell whether the sound is off.
    const std::vector<Case> cases = {
        {"50%", 0.7, Input::Typed, "50%", 0, false, 0.5, "50"},
        {"%50", 0.7, Input::Typed, "%50", 0, false, 0.5, "50"},
        {"5%0", 0.7, Input::Typed, "5%0", 0, false, 0.5, "50"},
        {"blanks around", 0.7, Input::Typed, "  50\t", 0, false, 0.5, "50"},
        {"blank before %", 0.7, Input::Typed, "50 %", 0, false, 0.5, "50"},
        {"empty keeps", odd, Input::Typed, "", 0, false, odd, "93"},
        {"abc keeps", odd, Input::Typed, "abc", 0, false, odd, "93"},
        {"comma keeps", 0.7, Input::Typed, "50,5", 0, false, 0.7, "70"},
        {"inner blank keeps", 0.7, Input::Typed, "5 0", 0, false, 0.7, "70"},
        {"full-width digits keep", 0.7, Input::Typed, "\xEF\xBC\x95\xEF\xBC\x90", 0, false, 0.7, "70"},
        {"hexadecimal keeps", 0.7, Input::Typed, "0x32", 0, false, 0.7, "70"},
        {"150", 0.7, Input::Typed, "150", 0, false, 1.0, "100"},
        {"-5", 0.7, Input::Typed, "-5", 0, false, 0.0, "0"},
        {"1e2", 0.7, Input::Typed, "1e2", 0, false, 1.0, "100"},
        {"inf", 0.7, Input::Typed, "inf", 0, false, 1.0, "100"},
        {"-inf", 0.7, Input::Typed, "-inf", 0, false, 0.0, "0"},
        {"nan", 0.2, Input::Typed, "nan", 0, false, 1.0, "100"},
        {"12.5", 0.7, Input::Typed, "12.5", 0, false, 0.125, "12"},
        {"13.5", 0.7, Input::Typed, "13.5", 0, false, 13.5 / 100, "14"},
        {"0.5 is not silence", 0.7, Input::Typed, "0.5", 0, false, 0.005, "0"},
        {"slider unrounded", 0.7, Input::Slider, "", 0.4252, false, 0.4252, "43"},
        {"slider to zero", 0.7, Input::Slider, "", 0.0, false, 0.0, "0"},
        {"slider to full", 0.7, Input::Slider, "", 1.0, false, 1.0, "100"},
        {"12.5 under a comma locale", 0.7, Input::Typed, "12.5", 0, true, 0.125, "12"},
        {"12,5 under a comma locale keeps", 0.7, Input::Typed, "12,5", 0, true, 0.7, "70"},
    };
    std::optional<CommaDecimalLocale> comma;  // made when a row first needs it
    bool locale_missing = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale belongs to the whole process, so a row that switched it on would change the
        // reading of numbers in the rows after it. Each row therefore begins with it off.
        if (comma) comma->switch_off();
        if (c.comma_locale) {
            if (!comma) comma.emplace(folder);
            if (!comma->available()) {
                locale_missing = true;
                // A machine without such a locale misses these rows alone. The fact is kept, and
                // the skip is reported after the loop, because GTEST_SKIP() returns from the test
                // at once.
                continue;
            }
            comma->switch_on();
            // Proves that the comma is really in force. Without it the row with 12.5 would pass
            // under an ordinary locale and show nothing.
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
        FakePlatform d;
        Purrl p(d, random);
        p.sound_volume = c.start;
        p._make_settings_window();
        // The player is added after the window, so it has not heard the starting volume from the
        // delegate. The volume read from it below can only come from the input of this row.
        p.audio_player = d.make_audio_player("meow.m4a");
        auto player = d.live_players().front();
        auto s = std::dynamic_pointer_cast<FakeSlider>(p.volume_slider);
        auto f = std::dynamic_pointer_cast<FakeTextField>(p.volume_value_field);

        if (c.input == Input::Typed) {
            f->type_and_commit(c.typed);
        } else {
            s->drag_to(c.position);
        }

        EXPECT_EQ(p.sound_volume, c.volume);
        // The count is checked before the entry is read, because reading with [] would add an
        // empty entry to the map and hide that nothing was stored.
        ASSERT_EQ(d.defaults.count(VOLUME_DEFAULTS_KEY), 1u);  // stored, even when it did not change
        EXPECT_EQ(std::get<double>(d.defaults[VOLUME_DEFAULTS_KEY]), c.volume);
        EXPECT_EQ(s->double_value(), c.volume);
        EXPECT_EQ(f->string_value(), c.text);
        EXPECT_EQ(player->volume(), c.volume);
    }
    if (locale_missing) GTEST_SKIP() << "no comma-decimal locale could be had (Debian package 'locales')";
}

TEST_F(ControlsTest, ReturnAfterASliderMoveTakesTheShownPercent) {
    purrl._make_settings_window();
    slider()->drag_to(0.4252);
    EXPECT_EQ(std::get<double>(desktop.defaults[VOLUME_DEFAULTS_KEY]), 0.4252);
    EXPECT_EQ(field()->string_value(), "43");
    // Commits the text the field already shows. The slider had stored 0.4252, the field shows 43,
    // and Return makes it 43 / 100 = 0.43. The finer value is gone, since the field knows nothing
    // beyond its text, and the slider moves to the new value.
    field()->type_and_commit(field()->string_value());
    EXPECT_EQ(purrl.sound_volume, 0.43);
    EXPECT_EQ(slider()->double_value(), 0.43);
}

TEST_F(ControlsTest, EveryDragStepReachesThePausedPlayerAndTheStore) {
    purrl._make_menu_bar();
    purrl._make_settings_window();
    purrl.audio_player = desktop.make_audio_player("meow.m4a");
    purrl.audio_player->play();
    const auto player = desktop.live_players().front();
    // Pauses the player through the real switch. A paused player must still take the volume, or a
    // later sound from it would start at the old one.
    desktop.status_item()->menu()->choose("소리 끄기");
    ASSERT_FALSE(player->playing());

    // The clock does not move between these steps, yet each value is in the store right after its
    // drag_to(): the gap between stores does not hold back a drag that has ended. The tests below
    // use hold_at() for a knob that is still held.
    for (const double step : {0.6, 0.55, 0.5}) {
        slider()->drag_to(step);
        EXPECT_EQ(player->volume(), step);
        EXPECT_EQ(std::get<double>(desktop.defaults[VOLUME_DEFAULTS_KEY]), step);
    }
    // Three steps, three calls. A higher count would mean that moving the slider or rewriting the
    // field sets the volume a second time.
    EXPECT_EQ(count_events(player->name() + " set_volume"), 3);
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(log_lines().size(), 0u);  // nothing about the volume is logged
}

// A drag moves the volume at every frame, and the player hears each step; the file hears of it a
// few times a second, the value of that moment each time, and of where the drag ends at once: let
// go, or at the program's end. Held still, the latest value follows within the gap.
TEST_F(ControlsTest, ADragIsStoredAFewTimesASecondAndWhereItEnds) {
    enum class End { LetGo, HeldStill, Quit };
    struct Case {
        std::string name;
        double step_seconds;
        int steps;
        End end;
    };
    // At sixty steps a second, 90 steps last 1.5 seconds and cross the gap several times, while 5
    // steps last under a tenth of a second and stay inside one. Steps 0.4 seconds apart are
    // further apart than the gap, so none has to wait. The endings decide whether the last value
    // is stored at once or when the gap is over.
    const std::vector<Case> cases = {
        {"a drag at sixty steps a second, let go", 1.0 / 60, 90, End::LetGo},
        {"the same, held still at the end", 1.0 / 60, 90, End::HeldStill},
        {"the same, the program quit while it is held", 1.0 / 60, 50, End::Quit},
        {"steps further apart than the gap", 0.4, 5, End::LetGo},
        {"a short drag inside one gap, held still", 1.0 / 60, 5, End::HeldStill},
        {"a short drag inside one gap, quit", 1.0 / 60, 5, End::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        p.audio_player = d.make_audio_player("meow.m4a");
        const auto player = d.live_players().front();
        const auto s = std::dynamic_pointer_cast<FakeSlider>(p.volume_slider);
        // Lets a second go by first, so that the first step of the drag is not held back by
        // anything that happened while the window was made.
        d.advance(1.0);
        std::vector<std::pair<double, double>> held;  // (time, value) of each step
        for (int i = 0; i < c.steps; ++i) {
            // The values rise by 0.005 and never repeat, so a stored value tells which step it
            // came from. The longest drag ends at 0.2 + 0.005 × 89 = 0.645, within the slider's
            // range.
            const double value = 0.2 + 0.005 * i;
            held.emplace_back(d.loop_clock, value);
            s->hold_at(value);
            EXPECT_EQ(player->volume(), value);
            d.advance(c.step_seconds);
        }
        const double last = held.back().second;
        // The clock has moved on one step since the last value was noted, so this moment is later
        // than held.back().first. Letting go or quitting must store at this very time.
        const double ended_at = d.loop_clock;
        if (c.end == End::LetGo) s->let_go();
        if (c.end == End::Quit) p.quitApp();
        // Long enough for a store that was waiting to come due. It also brings out a stray store
        // after the end, which would then be the last in the list and fail the checks on time.
        d.advance(2.0);

        ASSERT_FALSE(d.stores.empty());
        EXPECT_EQ(d.stores.back().value, last);
        EXPECT_EQ(std::get<double>(d.defaults[VOLUME_DEFAULTS_KEY]), last);
        EXPECT_EQ(d.terminated, c.end == End::Quit);
        if (c.end == End::HeldStill) {
            EXPECT_LE(d.stores.back().at, held.back().first + VOLUME_STORE_GAP + 1e-9);
        } else {
            EXPECT_EQ(d.stores.back().at, ended_at);  // at once
        }
        // The store made by letting go or quitting does not wait for the gap, so it is taken out
        // of the count and of the spacing check. Held still, there is no such store and the whole
        // list counts.
        const std::size_t during_drag = d.stores.size() - (c.end == End::HeldStill ? 0 : 1);
        const double drag_seconds = held.back().first - held.front().first;
        // One store for each full gap, and two more: the first step, stored straight away, and the
        // last value that follows. In a short drag of five steps, the values span 4/60 of a
        // second; the quotient is 0 and the limit is 2.
        EXPECT_LE(during_drag, static_cast<std::size_t>(drag_seconds / VOLUME_STORE_GAP) + 2);
        for (std::size_t i = 0; i < d.stores.size(); ++i) {
            SCOPED_TRACE("store " + std::to_string(i));
            // The value the knob stood at then, not an older one.
            double then = held.front().second;
            // The steps are in order of time, so the last one that is not later than the store
            // wins. This is the value the knob stood at then; a store that kept the value from
            // when it began to wait would differ.
            for (const auto& [at, value] : held)
                if (at <= d.stores[i].at) then = value;
            EXPECT_EQ(d.stores[i].value, then);
            if (i > 0 && i < during_drag) {
                EXPECT_GE(d.stores[i].at - d.stores[i - 1].at, VOLUME_STORE_GAP - 1e-9);
            }
        }
    }
}

// A slow disk holds nothing up: the volume applies at once, what the store found is told when the
// disk is done, and quitting finishes the store under way.
TEST_F(ControlsTest, ASlowDiskHoldsNothingUpAndQuitFinishesTheStore) {
    // The second field marks a full disk and selects the wording that names it. The problem text
    // is then only the path, which the message puts at its end.
    const StoreFailure full{"/home/u/.config/Purrl/Purrl.conf", true};
    purrl._make_settings_window();
    purrl.audio_player = desktop.make_audio_player("meow.m4a");
    const auto player = desktop.live_players().front();
    // Stores started from here on stay pending until finish_stores() is called or the program
    // quits. That separates what a change does at once from what is known only when the disk has
    // answered.
    desktop.hold_stores = true;
    desktop.store_failure = full;
    slider()->drag_to(0.3);
    EXPECT_EQ(player->volume(), 0.3);
    EXPECT_EQ(desktop.defaults.count(VOLUME_DEFAULTS_KEY), 0u);
    EXPECT_EQ(log_lines().size(), 0u) << "nothing is known yet";
    desktop.finish_stores();
    EXPECT_EQ(count_lines("ERROR 음량을 저장하지 못했습니다. 디스크에 남은 공간이 없습니다: " + full.problem), 1);

    desktop.store_failure.reset();
    // Puts the next change outside the gap after the earlier store. The value 0.4 is then sent off
    // straight away and stays pending, and 0.45 has to wait behind it.
    desktop.advance(1.0);
    slider()->hold_at(0.4);
    slider()->hold_at(0.45);  // within the gap: waits for its turn
    EXPECT_EQ(desktop.defaults.count(VOLUME_DEFAULTS_KEY), 0u);
    // Quitting has two things to finish, the store under way and the value still waiting, and in
    // that order. If 0.4 were written last, or 0.45 dropped, the next line would see it.
    purrl.quitApp();
    EXPECT_TRUE(desktop.terminated);
    EXPECT_EQ(std::get<double>(desktop.defaults[VOLUME_DEFAULTS_KEY]), 0.45);
    // The earlier failure was reported, so the first store that succeeds is reported too, even
    // though it happens during quitting.
    EXPECT_EQ(count_lines("INFO 음량을 다시 저장할 수 있게 되었습니다"), 1);
}

// A store that cannot be used at all (no folder for it, or something other than a file in its
// place) is told once at launch; the volume still works for the run.
TEST_F(ControlsTest, AStoreThatCannotBeUsedIsToldOnceAtLaunch) {
    struct Case {
        std::string name;
        std::string problem;
        std::optional<StoreFailure> store_failure;  // what each later change meets
        std::size_t records_after_two_changes;
    };
    // The record at launch accounts for one in both rows. Without a folder the later changes meet
    // no failure and add nothing. With the pipe the first change reports its failure and the
    // second meets the same cause and stays silent, which makes two.
    const std::vector<Case> cases = {
        {"no folder", "no folder to keep settings in", std::nullopt, 1},
        {"a named pipe", "/home/u/.config/Purrl/Purrl.conf: is a named pipe, not a file",
         StoreFailure{"/home/u/.config/Purrl/Purrl.conf: is a named pipe, not a file"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_edition(false);
        FakePlatform d;
        d.defaults[VOLUME_DEFAULTS_KEY] = 0.3;  // not to be read through a store that cannot be used
        d.defaults_failure = c.problem;
        d.store_failure = c.store_failure;
        Purrl p(d, random);
        // The log goes on from one case to the next, so the number of lines so far is noted and
        // records() returns those after it. The function reads the log afresh at each call.
        const std::size_t earlier = log_lines().size();
        const auto records = [&] {
            const auto all = log_lines();
            return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end());
        };
        p.applicationDidFinishLaunching();
        // The default, although 0.3 lies in the store: a store that reports a failure is not read.
        // The volume can still be changed afterwards and holds for this run.
        EXPECT_EQ(p.sound_volume, 0.7);
        EXPECT_EQ(records(), (std::vector<std::string>{"ERROR 저장된 음량을 쓸 수 없어 이번 실행 동안만 음량을 기억합니다: " + c.problem}));
        std::dynamic_pointer_cast<FakeSlider>(p.volume_slider)->drag_to(0.4);
        std::dynamic_pointer_cast<FakeSlider>(p.volume_slider)->drag_to(0.5);
        EXPECT_EQ(p.sound_volume, 0.5);
        EXPECT_EQ(records().size(), c.records_after_two_changes);
    }
}

// A failure to store is logged once for each cause, as a drag meets the same one at every step, and
// once more when storing works again; a full disk is worded as such. The volume applies throughout.
TEST_F(ControlsTest, FailuresToStoreAreLoggedOncePerCauseAndOnceWhenStoringWorksAgain) {
    const StoreFailure folder{"/home/u/.config/Purrl/Purrl.conf: Is a directory"};
    const StoreFailure held{"/home/u/.config/Purrl/Purrl.conf.lock: held by process 4321; the next change tries again"};
    const StoreFailure full{"/home/u/.config/Purrl/Purrl.conf", true};
    struct Step {
        std::optional<StoreFailure> meets;
        std::vector<std::string> korean, english;  // the records it adds
    };
    // Silence depends on the last cause reported: the same problem again adds nothing, another
    // problem adds a record. A success ends the series with one INFO record, and the next success
    // is silent. After that the full disk is told again, though it was told before.
    const std::vector<Step> steps = {
        {folder, {"ERROR 음량을 저장하지 못했습니다: " + folder.problem}, {"ERROR Could not store the volume: " + folder.problem}},
        {folder, {}, {}},
        {held, {"ERROR 음량을 저장하지 못했습니다: " + held.problem}, {"ERROR Could not store the volume: " + held.problem}},
        {full,
         {"ERROR 음량을 저장하지 못했습니다. 디스크에 남은 공간이 없습니다: /home/u/.config/Purrl/Purrl.conf"},
         {"ERROR Could not store the volume: no space left on the disk: /home/u/.config/Purrl/Purrl.conf"}},
        {full, {}, {}},
        {std::nullopt, {"INFO 음량을 다시 저장할 수 있게 되었습니다"}, {"INFO The volume can be stored again"}},
        {std::nullopt, {}, {}},
        {full,
         {"ERROR 음량을 저장하지 못했습니다. 디스크에 남은 공간이 없습니다: /home/u/.config/Purrl/Purrl.conf"},
         {"ERROR Could not store the volume: no space left on the disk: /home/u/.config/Purrl/Purrl.conf"}},
    };
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Korean");
        use(english);
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        p.audio_player = d.make_audio_player("meow.m4a");
        const auto player = d.live_players().front();
        const auto slider = std::dynamic_pointer_cast<FakeSlider>(p.volume_slider);
        double value = 0.2;
        for (const Step& step : steps) {
            const std::size_t earlier = log_lines().size();
            d.store_failure = step.meets;
            // A new value at each step, from 0.25 up to about 0.6. If a value came twice, the
            // store could hold it from an earlier success and a failed store would look like a
            // good one.
            value += 0.05;
            slider->drag_to(value);
            EXPECT_EQ(p.sound_volume, value);
            EXPECT_EQ(player->volume(), value);
            // The entry must equal the new value exactly when the step meets no failure. The count
            // stands first because [] would create a missing entry; && then leaves the second half
            // out.
            EXPECT_EQ(d.defaults.count(VOLUME_DEFAULTS_KEY) != 0 && std::get<double>(d.defaults[VOLUME_DEFAULTS_KEY]) == value,
                      !step.meets);
            const auto all = log_lines();
            EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(earlier), all.end()),
                      english ? step.english : step.korean);
        }
    }
}

// ================================================================ launch at login

class ControlsLoginTest : public ControlsTest {
protected:
    // A stand-in launchctl on PATH that records its arguments and the log as it stood when it ran,
    // prints some noise and fails. PATH holds only the test's folder, hence /bin/cp.
    void install_launchctl() {
        // The script writes one line per argument and a line with two dashes after each call, so a
        // list of calls can be compared as plain lines. It copies the log to a name ending in its
        // first argument, bootstrap or bootout. The exit status of 1 makes each test with it also
        // a test that a failing launchctl is tolerated.
        const auto script = folder.write("bin/launchctl",
                                         "#!/bin/sh\n"
                                         "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; }"
                                         " >> \"$PURRL_TEST_RECORD\"\n"
                                         "/bin/cp \"$PURRL_TEST_LOG\" \"$PURRL_TEST_RECORD.log.$1\"\n"
                                         "echo noise; echo noise >&2\n"
                                         "exit 1\n");
        // A file just written has no execute permission, and a launchctl without it could not be
        // run.
        chmod(script.c_str(), 0755);
    }
    std::vector<std::string> launchctl_calls() const {
        std::vector<std::string> lines;
        std::istringstream text(read_file(folder / "launchctl.calls"));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    std::string log_when_launchctl_ran(const std::string& verb) const {
        return read_file(folder / ("launchctl.calls.log." + verb));
    }
    void start_window() {
        purrl._make_settings_window();
        // The tests that begin here turn launch at login on with a single click, which needs a box
        // that starts off.
        ASSERT_EQ(checkbox()->state(), ControlState::Off);
    }
    // Finds the test program's own path independently of the code under test, resolved through
    // links in the same way. On macOS the call answers non-zero when the buffer is too small, and
    // the empty result then makes the comparisons fail.
    static std::string executable() {
#ifdef __APPLE__
        char buffer[PATH_MAX];
        uint32_t size = sizeof buffer;
        if (_NSGetExecutablePath(buffer, &size) != 0) return {};
        return fs::canonical(buffer).string();
#else
        return fs::canonical("/proc/self/exe").string();
#endif
    }
    std::string agent() const { return constants().LAUNCH_AGENT_PATH.string(); }
    // The login file is first written under this name, in the same directory, and then renamed. A
    // rename within a directory replaces the old file in one step, so a half-written entry is not
    // seen under the real name.
    std::string temporary() const { return agent() + ".tmp"; }
    std::string uid() const { return std::to_string(getuid()); }

    // Nothing but the test's own folder on PATH: a launchctl there or none at all.
    ScopedEnv path_{"PATH", (folder / "bin").string()};
    // The script has no other way to learn where to write. A child process inherits these
    // variables, so the delegate does not have to know about them.
    ScopedEnv record_{"PURRL_TEST_RECORD", (folder / "launchctl.calls").string()};
    ScopedEnv log_{"PURRL_TEST_LOG", (folder / "logs/purrl.log").string()};
};

// An agent written under the label of builds before the program had its own name is found, and
// replaced or removed with ours, on both systems.
TEST_F(ControlsLoginTest, AnAgentUnderTheFormerLabelIsFoundAndReplaced) {
    for (const HostSystem host : {HostSystem::Linux, HostSystem::MacOS}) {
        SCOPED_TRACE(host == HostSystem::MacOS ? "macOS" : "Linux");
        use(false, host);
        const std::string suffix = host == HostSystem::MacOS ? ".plist" : ".desktop";
        Constants k = constants();
        // The fixture's label is the same as the former one used below. The current label has to
        // be another here, or both paths would name one file and nothing could be told apart.
        k.LAUNCH_AGENT_LABEL = "io.github.purrl.Purrl";
        k.LAUNCH_AGENT_PATH = k.LAUNCH_AGENT_DIRECTORY / (k.LAUNCH_AGENT_LABEL + suffix);
        k.FORMER_LAUNCH_AGENT_LABEL = "com.example.purrl";
        k.FORMER_LAUNCH_AGENT_PATH = k.LAUNCH_AGENT_DIRECTORY / ("com.example.purrl" + suffix);
        set_constants(k);
        install_launchctl();
        // The record is appended to, so the calls of the former pass have to go before the list is
        // compared.
        fs::remove(folder / "launchctl.calls");
        fs::create_directories(k.LAUNCH_AGENT_DIRECTORY);
        const auto former = k.FORMER_LAUNCH_AGENT_PATH;
        folder.write(fs::relative(former, folder.path()).string(), "an earlier build's agent");

        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
        EXPECT_EQ(box->state(), ControlState::On) << "the earlier agent counts as launch at login";

        box->click();  // off: both go
        EXPECT_EQ(box->state(), ControlState::Off);
        EXPECT_FALSE(fs::exists(former));
        EXPECT_FALSE(fs::exists(agent()));
        if (host == HostSystem::MacOS) {
            // Both labels are unloaded, ours first, although only the former file existed. A job
            // can be loaded without its file, so the file's absence is no reason to leave the call
            // out.
            EXPECT_EQ(launchctl_calls(), (std::vector<std::string>{"bootout", "gui/" + uid() + "/io.github.purrl.Purrl",
                                                                   "--", "bootout", "gui/" + uid() + "/com.example.purrl",
                                                                   "--"}));
        }

        folder.write(fs::relative(former, folder.path()).string(), "an earlier build's agent");
        fs::remove(folder / "launchctl.calls");
        // A click flips the box and the delegate then acts on the new state. Setting the box off
        // by hand makes certain that the next click asks for turning on.
        box->set_state(ControlState::Off);
        box->click();  // on: ours replaces it
        EXPECT_EQ(box->state(), ControlState::On);
        EXPECT_TRUE(fs::exists(agent()));
        EXPECT_FALSE(fs::exists(former));
        if (host == HostSystem::MacOS) {
            // The former agent is unloaded before ours is loaded. In the other order both would be
            // loaded for a while, and each of them starts the program.
            EXPECT_EQ(launchctl_calls(), (std::vector<std::string>{"bootout", "gui/" + uid() + "/com.example.purrl",
                                                                   "--", "bootstrap", "gui/" + uid(), agent(), "--"}));
        }
        fs::remove(agent());
    }
}

TEST_F(ControlsLoginTest, ProgramArgumentsAreTheResolvedRunningExecutable) {
    const auto arguments = Purrl::_login_program_arguments();
    // Stops the test when the list has another length, since the checks below read its first
    // element.
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0], executable());
    EXPECT_TRUE(fs::path(arguments[0]).is_absolute());
    EXPECT_FALSE(fs::is_symlink(arguments[0]));
}

TEST_F(ControlsLoginTest, MacOSEnableWritesTheAgentAndLoadsIt) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english, HostSystem::MacOS);
        install_launchctl();
        fs::remove(folder / "launchctl.calls");
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
        box->click();

        const std::string label = english ? "com.example.purrl.en" : "com.example.purrl";
        EXPECT_EQ(agent(), (folder / "Library/LaunchAgents" / (label + ".plist")).string());
        // The whole file is compared, down to tabs and the order of keys. RunAtLoad makes launchd
        // start the program when it loads the agent, at login and also right after bootstrap.
        // Other tests build their expected text with launch_agent_plist(), so this is where the
        // text itself is fixed.
        EXPECT_EQ(read_file(agent()),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                  "<plist version=\"1.0\">\n"
                  "<dict>\n"
                  "\t<key>Label</key>\n"
                  "\t<string>" + label + "</string>\n"
                  "\t<key>ProcessType</key>\n"
                  "\t<string>Interactive</string>\n"
                  "\t<key>ProgramArguments</key>\n"
                  "\t<array>\n"
                  "\t\t<string>" + executable() + "</string>\n"
                  "\t</array>\n"
                  "\t<key>RunAtLoad</key>\n"
                  "\t<true/>\n"
                  "</dict>\n"
                  "</plist>\n");
        EXPECT_FALSE(fs::exists(temporary()));
        // gui/ followed by the user number names the login session of that user, the domain the
        // agent is loaded into. One call with three arguments: the verb, the domain and the path
        // of the file.
        EXPECT_EQ(launchctl_calls(), (std::vector<std::string>{"bootstrap", "gui/" + uid(), agent(), "--"}));
        // The command failed (the stand-in exits 1) and nobody minds.
        EXPECT_EQ(box->state(), ControlState::On);
        EXPECT_EQ(last_record(), std::string("INFO ") +
                                          (english ? "Launch at login enabled: " : "로그인 시 실행을 켰습니다: ") +
                                          agent());
        // This is asked without an instance and rests on the file on disk, so it does not depend
        // on the box that was just clicked.
        EXPECT_TRUE(Purrl::_login_item_enabled());
    }
}

TEST_F(ControlsLoginTest, MacOSDisableRemovesTheAgentLogsThenUnloads) {
    use(false, HostSystem::MacOS);
    install_launchctl();
    start_window();
    checkbox()->click();
    ASSERT_TRUE(fs::exists(agent()));
    // Turning on left a bootstrap call in the record. Removing it leaves the calls of turning off
    // alone.
    fs::remove(folder / "launchctl.calls");

    checkbox()->click();
    EXPECT_FALSE(fs::exists(agent()));
    EXPECT_EQ(checkbox()->state(), ControlState::Off);
    EXPECT_EQ(launchctl_calls(), (std::vector<std::string>{"bootout", "gui/" + uid() + "/com.example.purrl", "--"}));
    // Already in the log when the unload ran, since the unload may end this very process.
    EXPECT_NE(log_when_launchctl_ran("bootout").find("INFO 로그인 시 실행을 껐습니다\n"), std::string::npos);
    EXPECT_EQ(last_record(), "INFO 로그인 시 실행을 껐습니다");

    // Again, with no file left: still fine, and the unload is still asked for.
    fs::remove(folder / "launchctl.calls");
    // The box is put back on while there is no file, which makes the next click a second request
    // to turn off. Removing a file that is not there counts as success, so the box stays off and a
    // second record is written.
    checkbox()->set_state(ControlState::On);
    checkbox()->click();
    EXPECT_EQ(checkbox()->state(), ControlState::Off);
    EXPECT_EQ(count_lines("INFO 로그인 시 실행을 껐습니다"), 2);
    EXPECT_EQ(launchctl_calls().front(), "bootout");
}

TEST_F(ControlsLoginTest, MacOSDisableDoesNotUnloadTheAgentThatStartedThisProcess) {
    // launchd would stop the running program with its agent; the file's removal suffices then.
    struct Case {
        const char* job;  // XPC_SERVICE_NAME, as launchd sets it for the processes of a job
        bool english;
        bool unloads;
    };
    // The job's name has to equal our own label in full. The third row shares its beginning with
    // the Korean label and the fourth contains it, yet neither is our agent, and both are
    // unloaded. A comparison by prefix or by search would get these wrong.
    const std::vector<Case> cases = {
        {"com.example.purrl", false, false},
        {"com.example.purrl.en", true, false},
        {"com.example.purrl.en", false, true},  // the other edition's agent: not ours
        {"application.com.example.purrl.1234.5678", false, true},  // opened from the Finder
        {"0", false, true},                                         // started from a terminal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        ScopedEnv job("XPC_SERVICE_NAME", c.job);
        use(c.english, HostSystem::MacOS);
        install_launchctl();
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
        // The window was built before the file existed, so its box is off. It is set on by hand,
        // and the click then asks for turning off.
        box->set_state(ControlState::On);
        fs::create_directories(fs::path(agent()).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before the click.
        std::ofstream(agent()) << "agent";
        fs::remove(folder / "launchctl.calls");

        box->click();
        EXPECT_FALSE(fs::exists(agent()));
        EXPECT_EQ(box->state(), ControlState::Off);
        // The script creates this file when it runs, so its existence alone tells whether
        // launchctl was called. The file's removal and the box are checked for all rows alike.
        EXPECT_EQ(fs::exists(folder / "launchctl.calls"), c.unloads);
    }
}

TEST_F(ControlsLoginTest, EnablingAgainRewritesTheFileWithTheCurrentPath) {
    use(true, HostSystem::MacOS);
    install_launchctl();
    folder.write(fs::relative(agent(), folder.path()).string(), "<plist>an old path</plist>\n");
    // A leftover under the temporary name must not get in the way of a new attempt or be taken
    // into it. The new file takes its place and is renamed over the old entry, so neither text
    // survives.
    folder.write(fs::relative(temporary(), folder.path()).string(), "left over from a failed attempt");
    purrl._make_settings_window();
    ASSERT_EQ(checkbox()->state(), ControlState::On);

    checkbox()->set_state(ControlState::Off);
    checkbox()->click();
    // Both the old path and the leftover must be gone without a trace, so the whole content is
    // compared. The expected text names the executable that is running now.
    EXPECT_EQ(read_file(agent()), launch_agent_plist("com.example.purrl.en", {executable()}));
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(count_lines("INFO Launch at login enabled: " + agent()), 1);
}

// Separates a launchctl that fails from one that cannot be started. The first is ignored, as the
// tests with the script show; the second is an error. It comes after the work on the file, so the
// file has already changed when the box returns to its former state, and box and disk differ until
// the settings are opened again.
TEST_F(ControlsLoginTest, MacOSWithoutLaunchctlTheFileStepsStandButTheBoxGoesBack) {
    use(true, HostSystem::MacOS);  // PATH holds only an empty folder
    start_window();

    checkbox()->click();
    EXPECT_TRUE(fs::exists(agent()));
    EXPECT_EQ(checkbox()->state(), ControlState::Off);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"ERROR Failed to enable launch at login"}));
    EXPECT_NE(whole_log().find("cannot run launchctl"), std::string::npos);
    EXPECT_NE(whole_log().find("Stack trace"), std::string::npos);
    purrl.openSettings();
    EXPECT_EQ(checkbox()->state(), ControlState::On);  // the file is there

    // The same in the other direction: the file is removed and the INFO record written before
    // launchctl is tried. That is why one click leaves both a success and a failure in the log.
    checkbox()->click();
    EXPECT_FALSE(fs::exists(agent()));
    EXPECT_EQ(checkbox()->state(), ControlState::On);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"ERROR Failed to enable launch at login",
                                                     "INFO Launch at login disabled",
                                                     "ERROR Failed to disable launch at login"}));
    purrl.openSettings();
    EXPECT_EQ(checkbox()->state(), ControlState::Off);  // the file is gone
}

TEST_F(ControlsLoginTest, LinuxEnableWritesTheAutostartEntryAndRunsNothing) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        // Linux has no use for launchctl, but the script is put in place so that a mistaken call
        // would leave a record. The check for that file stands after the loop and covers both
        // editions.
        install_launchctl();
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
        box->click();

        const std::string label = english ? "com.example.purrl.en" : "com.example.purrl";
        EXPECT_EQ(agent(), (folder / "autostart" / (label + ".desktop")).string());
        // The English edition says so in the command: the session does not pass our environment on.
        const std::string exec = english ? desktop_exec_value({"env", "PURRL_LANGUAGE=en", executable()})
                                         : desktop_exec_value({executable()});
        // TryExec holds the bare path, as it names one file to look for. Exec is a command line,
        // so its words go through desktop_exec_value(). For English its first word is env, while
        // TryExec still names the program itself.
        EXPECT_EQ(read_file(agent()), "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=" + std::string(english ? "Purrl English" : "Purrl") + "\n"
                                      "TryExec=" + executable() + "\n"
                                      "Exec=" + exec + "\n"
                                      "X-GNOME-Autostart-enabled=true\n");
        EXPECT_FALSE(fs::exists(temporary()));
        EXPECT_EQ(box->state(), ControlState::On);
        EXPECT_EQ(last_record(), std::string("INFO ") +
                                          (english ? "Launch at login enabled: " : "로그인 시 실행을 켰습니다: ") +
                                          agent());

        box->click();
        EXPECT_FALSE(fs::exists(agent()));
        EXPECT_EQ(box->state(), ControlState::Off);
        EXPECT_EQ(last_record(),
                  std::string("INFO ") + (english ? "Launch at login disabled" : "로그인 시 실행을 껐습니다"));
    }
    EXPECT_FALSE(fs::exists(folder / "launchctl.calls"));
}

// A folder nobody can create files in: permissions stop ordinary users, /proc stops root as well.
fs::path unwritable_folder(const TempFolder& folder) {
    const auto locked = folder / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto probe = locked / "probe";
    // Tries to create a file instead of looking at the permission bits, because root may write
    // whatever the bits say. A failure means the locked folder does its work; otherwise the trial
    // file is removed and a folder the system itself keeps closed is returned.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return locked;
    ::close(fd);
    fs::remove(probe);
#ifdef __linux__
    return "/proc/self";
#else
    return "/dev";  // devfs takes no new files, from root either
#endif
}

// Whatever is left at the temporary name is put aside unread: nothing is written through a link,
// and a named pipe neither holds the program up nor takes the entry.
TEST_F(ControlsLoginTest, WhatIsLeftAtTheTemporaryNameIsReplacedNotUsed) {
    const auto victim = folder.write("notes.txt", "precious");
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
    };
    int pipe_reader = -1;
    const std::vector<Case> cases = {
        {"symbolic link to a file of the user", [&](const fs::path& at) { fs::create_symlink(victim, at); }},
        {"hard link to a file of the user", [&](const fs::path& at) { fs::create_hard_link(victim, at); }},
        // Someone reads it, so that opening it for writing would not wait but write into the pipe.
        {"named pipe", [&](const fs::path& at) {
             ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
             // Opening a pipe for reading waits until someone opens it for writing. O_NONBLOCK
             // makes it return at once, and it also keeps the read at the end of the test from
             // waiting.
             pipe_reader = ::open(at.c_str(), O_RDONLY | O_NONBLOCK);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(false);
        fs::create_directories(constants().LAUNCH_AGENT_DIRECTORY);
        // Clears the name for the next kind of leftover, since none of the three can be made where
        // something already stands.
        fs::remove(temporary());
        c.make(temporary());
        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
        box->click();

        EXPECT_EQ(box->state(), ControlState::On);
        EXPECT_EQ(read_file(agent()), autostart_entry("Purrl", {executable()}, executable()));
        // symlink_status() looks at the name itself and does not follow a link. A plain exists()
        // would call a dangling link absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary())));
        EXPECT_EQ(read_file(victim), "precious");
        // The hard link made the count 2. It is 1 again only when the temporary name has been
        // taken off the file, and the unchanged content shows that this happened without writing
        // through it.
        EXPECT_EQ(fs::hard_link_count(victim), 1u);
        fs::remove(agent());
    }
    if (pipe_reader >= 0) {
        char byte;
        // Zero means that no writer has the pipe open and nothing is left in it, and -1 that there
        // was nothing to read. A result of 1 would be a byte of the entry.
        EXPECT_LE(::read(pipe_reader, &byte, 1), 0) << "the entry went into the pipe";
        ::close(pipe_reader);
    }
}

TEST_F(ControlsLoginTest, EnableFailuresLeaveTheDiskAsDescribedAndTheBoxOff) {
    // The four faults stop the work at different points: making the directory, creating the
    // temporary file, clearing its name and the final rename. In each of them the box goes back,
    // one error is logged and launchctl is not called.
    enum class Fault { UnwritableFolder, TemporaryIsADirectory, RenameFails, FolderCannotBeMade };
    struct Case {
        std::string name;
        Fault fault;
    };
    const std::vector<Case> cases = {
        {"unwritable folder", Fault::UnwritableFolder},
        {"temporary name taken by a folder", Fault::TemporaryIsADirectory},
        {"rename onto a non-empty folder", Fault::RenameFails},
        {"folder under a file", Fault::FolderCannotBeMade},
    };
    for (const auto host : {HostSystem::MacOS, HostSystem::Linux}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (host == HostSystem::MacOS ? " (macOS)" : " (Linux)"));
            use(false, host);
            install_launchctl();
            fs::remove(folder / "launchctl.calls");
            Constants k = constants();
            // Takes away the folders that the former fault left in the directory, so each case
            // meets its own obstacle and no other.
            fs::remove_all(k.LAUNCH_AGENT_DIRECTORY);
            fs::create_directories(k.LAUNCH_AGENT_DIRECTORY);
            switch (c.fault) {
                case Fault::UnwritableFolder:
                    k.LAUNCH_AGENT_DIRECTORY = unwritable_folder(folder);
                    k.LAUNCH_AGENT_PATH = k.LAUNCH_AGENT_DIRECTORY / k.LAUNCH_AGENT_PATH.filename();
                    break;
                case Fault::TemporaryIsADirectory:
                    // The folder inside makes the temporary name impossible to clear by removing a
                    // single entry, and a folder cannot be opened as a file for writing.
                    fs::create_directories(k.LAUNCH_AGENT_PATH.string() + ".tmp/inside");
                    break;
                case Fault::RenameFails:
                    // A file cannot be renamed onto a folder. The temporary file has been written
                    // in full by then, so this is the one fault that leaves it behind, and its
                    // content is compared below.
                    fs::create_directories(k.LAUNCH_AGENT_PATH / "inside");
                    break;
                case Fault::FolderCannotBeMade:
                    // A directory cannot be made below an ordinary file. This fails for root as
                    // well, unlike a folder closed by its permissions.
                    folder.write("a-file", "");
                    k.LAUNCH_AGENT_DIRECTORY = folder / "a-file/agents";
                    k.LAUNCH_AGENT_PATH = k.LAUNCH_AGENT_DIRECTORY / k.LAUNCH_AGENT_PATH.filename();
                    break;
            }
            set_constants(k);
            // Noted before the click, because the rename case already has a folder under the
            // entry's name. The check afterwards is that nothing appeared or vanished there.
            const bool had_path = fs::exists(agent());

            FakePlatform d;
            Purrl p(d, random);
            p._make_settings_window();
            auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
            // In the rename case the folder under the entry's name makes the box start on. Setting
            // it off makes the click a request to turn on in each of the cases.
            box->set_state(ControlState::Off);
            box->click();

            EXPECT_EQ(box->state(), ControlState::Off);
            EXPECT_EQ(last_record(), "ERROR 로그인 시 실행 등록 실패");
            EXPECT_EQ(count_lines("INFO 로그인 시 실행을 켰습니다: " + agent()), 0);
            EXPECT_FALSE(fs::exists(folder / "launchctl.calls"));
            EXPECT_EQ(fs::exists(agent()), had_path);
            if (c.fault == Fault::RenameFails) {
                EXPECT_TRUE(fs::is_directory(agent()));
                // The complete new file stays behind under its temporary name.
                const auto expected = host == HostSystem::MacOS
                                          ? launch_agent_plist("com.example.purrl", {executable()})
                                          : autostart_entry("Purrl", {executable()}, executable());
                EXPECT_EQ(read_file(temporary()), expected);
            }
            std::error_code ignored;
            // Gives the locked folder its permissions back, so that it can be used again for the
            // next host and removed in the end. The error is ignored because this runs after the
            // other faults too, where it has nothing to do.
            fs::permissions(folder / "locked", fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
}

TEST_F(ControlsLoginTest, DisableFailureKeepsTheFileAndTheBoxOn) {
    for (const auto host : {HostSystem::MacOS, HostSystem::Linux}) {
        SCOPED_TRACE(host == HostSystem::MacOS ? "macOS" : "Linux");
        use(true, host);
        install_launchctl();
        fs::remove(folder / "launchctl.calls");
        // A folder with something in it exists, so the box starts on, but removing it as a single
        // entry fails. This brings about the failure without touching permissions, and so works
        // for root too.
        fs::create_directories(constants().LAUNCH_AGENT_PATH / "inside");  // cannot be removed as a file

        FakePlatform d;
        Purrl p(d, random);
        p._make_settings_window();
        auto box = std::dynamic_pointer_cast<FakeButton>(p.login_checkbox);
        ASSERT_EQ(box->state(), ControlState::On);
        box->click();

        EXPECT_EQ(box->state(), ControlState::On);
        EXPECT_TRUE(fs::exists(agent()));
        EXPECT_EQ(last_record(), "ERROR Failed to disable launch at login");
        EXPECT_EQ(count_lines("INFO Launch at login disabled"), 0);
        // The unload comes after the removal, so a failed removal keeps it from being asked for.
        // Otherwise the agent would be stopped now and started again at the next login, with the
        // box still on.
        EXPECT_FALSE(fs::exists(folder / "launchctl.calls"));
        fs::remove_all(agent());
    }
}

// ================================================================ issue report

TEST_F(ControlsTest, ReportOpensOneDraftPerPressWithTheLogPath) {
    struct Case {
        bool english;
        std::string log_path;
        std::string url;
    };
    // The expected links are written out in full. Text is encoded as its UTF-8 bytes, a blank as
    // %20 and a line feed as %0A, while the slashes of the path stay as they are. The only plain
    // ampersand separates the subject from the body.
    const std::vector<Case> cases = {
        {false, "/home/user/.local/state/Purrl/purrl.log",
         "mailto:purrl-reports@example.com?subject=%5BPurrl%201.2%5D%20%EC%98%A4%EB%A5%98%20%EC%A0%9C%EB%B3%B4"
         "&body=%EC%96%B4%EB%96%A4%20%EB%AC%B8%EC%A0%9C%EA%B0%80%20%EB%B0%9C%EC%83%9D%ED%96%88%EB%8A%94%EC%A7%80%20"
         "%EC%A0%81%EC%96%B4%20%EC%A3%BC%EC%84%B8%EC%9A%94.%0A%0APurrl%20%EB%B2%84%EC%A0%84%3A%201.2%0A"
         "%EB%A1%9C%EA%B7%B8%20%ED%8C%8C%EC%9D%BC%3A%20/home/user/.local/state/Purrl/purrl.log%0A%0A"
         "%EA%B0%80%EB%8A%A5%ED%95%98%EB%A9%B4%20%EC%9C%84%20%EB%A1%9C%EA%B7%B8%20%ED%8C%8C%EC%9D%BC%EC%9D%84%20"
         "%EC%9D%B4%20%EB%A9%94%EC%9D%BC%EC%97%90%20%EC%B2%A8%EB%B6%80%ED%95%B4%20%EC%A3%BC%EC%84%B8%EC%9A%94."},
        {true, "/home/user/.local/state/Purrl-English/purrl.log",
         "mailto:purrl-reports@example.com?subject=%5BPurrl%201.2%5D%20Issue%20Report"
         "&body=Please%20describe%20what%20went%20wrong.%0A%0APurrl%20version%3A%201.2%0A"
         "Log%20file%3A%20/home/user/.local/state/Purrl-English/purrl.log%0A%0A"
         "If%20possible%2C%20please%20attach%20the%20log%20file%20above%20to%20this%20email."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log_path);
        use(c.english);
        Constants k = constants();
        k.LOG_PATH = c.log_path;  // only the text; the records still go to the test's own log
        set_constants(k);
        FakePlatform d;
        Purrl p(d, random);
        p.reportError();
        // A second press opens a second draft with the same link. Nothing is remembered between
        // presses, so the list holds the link twice.
        p.reportError();
        EXPECT_EQ(d.opened_urls, (std::vector<std::string>{c.url, c.url}));
    }
    EXPECT_EQ(log_lines().size(), 0u);
}

TEST_F(ControlsTest, ReportCarriesANastyLogPathEncoded) {
    // Each odd character would break the link if it went in as it is: & would start another field,
    // % would begin an escape, ? would look like the start of the fields, and the blank and the
    // Hangul may not stand in a link at all. So 100% has to become 100%25.
    const std::string nasty = "/home/김 철수/.local/state/Purrl & co/100%/purrl?.log";
    const std::string encoded =
        "/home/%EA%B9%80%20%EC%B2%A0%EC%88%98/.local/state/Purrl%20%26%20co/100%25/purrl%3F.log";
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english);
        use(english);
        Constants k = constants();
        k.LOG_PATH = nasty;
        set_constants(k);
        FakePlatform d;
        Purrl p(d, random);
        p.reportError();
        ASSERT_EQ(d.opened_urls.size(), 1u);
        const std::string line = (english ? "Log%20file%3A%20" : "%EB%A1%9C%EA%B7%B8%20%ED%8C%8C%EC%9D%BC%3A%20") +
                                 encoded + "%0A%0A";
        EXPECT_NE(d.opened_urls[0].find("&body="), std::string::npos);
        EXPECT_NE(d.opened_urls[0].find(line), std::string::npos) << d.opened_urls[0];
        // The search starts one place after the ampersand of "&body=". Finding no other means that
        // the one in the path was encoded and that the body reaches the mail program whole.
        EXPECT_EQ(d.opened_urls[0].find('&', d.opened_urls[0].find("&body=") + 1), std::string::npos);
    }
}

TEST_F(ControlsTest, ReportThatCannotOpenLogsOneError) {
    struct Case {
        bool english;
        std::string email;
        bool desktop_answers;
        std::size_t opened;
        std::string record;
    };
    // Two ways to fail with the same record. A text that is no address is turned down before the
    // desktop is asked, so nothing is opened. With a proper address the desktop is asked once and
    // answers no. The count of opened links tells the two apart.
    const std::vector<Case> cases = {
        {false, "not an address", true, 0, "ERROR 오류 제보용 메일 앱을 열지 못했습니다"},
        {true, "not an address", true, 0, "ERROR Could not open the email app"},
        {false, "purrl-reports@example.com", false, 1, "ERROR 오류 제보용 메일 앱을 열지 못했습니다"},
        {true, "purrl-reports@example.com", false, 1, "ERROR Could not open the email app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record + " / " + c.email);
        use(c.english);
        Constants k = constants();
        k.REPORT_EMAIL = c.email;
        set_constants(k);
        FakePlatform d;
        d.open_url_answer = c.desktop_answers;
        Purrl p(d, random);
        p._make_settings_window();
        const auto before = d.live_windows().front()->is_visible();
        p.reportError();
        EXPECT_EQ(d.opened_urls.size(), c.opened);
        EXPECT_EQ(log_lines(), (std::vector<std::string>{c.record}));
        EXPECT_EQ(d.live_windows().front()->is_visible(), before);  // the window is not touched
        // The log is closed before its file is removed. On these systems a file that is still open
        // goes on existing without its name, and later records would be written where log_lines()
        // cannot find them. The next case then starts with an empty log, as its comparison with a
        // single record requires.
        log::close();
        fs::remove(constants().LOG_PATH);
    }
}

}  // namespace
}  // namespace purrl::testing
