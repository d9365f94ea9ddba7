// The overlay, the cat view, the speech bubble and the cat sounds, as an appearance builds them.

#include <gtest/gtest.h>

#include <set>

#include "presentation/asset_listing.h"
#include "presentation/jokes.h"
#include "tests/support/delegate_fixture.h"

namespace purrl::testing {
namespace {

using platform::Color;
using platform::make_rect;
using platform::fake::FakeAudioPlayer;
using platform::fake::FakeEffectView;
using platform::fake::FakeImage;
using platform::fake::FakeImageView;
using platform::fake::FakeTextField;
using platform::fake::FakeView;
using platform::fake::FakeWindow;
using platform::fake::find_views;

// The tests call the program's own building steps on `purrl` and then look at the fake windows,
// views and players those steps left in its members. Pictures and sounds are real files put in a
// temporary folder, and `random.choices` lists the picks in the order they are used: the picture
// first, then the joke. An appearance needs the overlay before the cat and the bubble, which are
// placed inside it, and _finish_animation() ends it before the next one is built. Expected frames
// are worked out from the picture's size and fixed distances.
class PresentationTest : public DelegateFixture {
protected:
    // The width is set before the overlay is made, because the overlay's frame is built from it.
    void build_appearance() {
        purrl.screen_width = 1440;
        purrl._make_overlay();
        purrl._make_cat_views();
    }
    // Gives null when there is no panel or it is not a fake window.
    std::shared_ptr<FakeWindow> panel() const { return std::dynamic_pointer_cast<FakeWindow>(purrl.panel); }
    // Keeps the order of the list, so comparisons check the sorting as well as the names.
    std::vector<std::string> names(const std::vector<std::filesystem::path>& paths) const {
        std::vector<std::string> out;
        for (const auto& p : paths) out.push_back(p.filename().string());
        return out;
    }
};

TEST_F(PresentationTest, TheOverlayIsClearClickThroughAndAboveEverything) {
    // A negative left edge stands for a screen to the left of the main one.
    purrl.screen_left = -1440;
    purrl.screen_bottom = 0;
    purrl.screen_width = 1440;
    purrl._make_overlay();
    auto window = panel();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame(), make_rect(-1440, 0, 1440, 440));
    EXPECT_TRUE(window->style().borderless());
    EXPECT_FALSE(window->opaque());
    EXPECT_EQ(window->background(), Color::clear());
    EXPECT_FALSE(window->has_shadow());
    EXPECT_EQ(window->level(), platform::WindowLevel::ScreenSaverMinusOne);
    const auto behavior = window->collection_behavior();
    EXPECT_TRUE(behavior.can_join_all_spaces && behavior.full_screen_auxiliary && behavior.stationary &&
                behavior.ignores_cycle);
    EXPECT_FALSE(window->hides_on_deactivate());
    EXPECT_TRUE(window->ignores_mouse_events());
    EXPECT_FALSE(window->is_visible());  // the walk shows it once the views stand in place
    auto root = std::dynamic_pointer_cast<FakeView>(window->content_view());
    // The content view starts at 0, 0 although the window starts at -1440: views are placed
    // relative to the window, not to the screen.
    EXPECT_EQ(root->frame(), make_rect(0, 0, 1440, 440));
    EXPECT_TRUE(root->wants_layer());
}

TEST_F(PresentationTest, OnlyCatPngNamesAsWrittenAreCatPictures) {
    // Two of these names qualify. The others fail on a "-chroma" ending, a capital letter in the
    // name or the extension, text before "cat", or a further extension; the picture in the
    // subfolder below fails because the search does not go down.
    for (const char* name : {"cat1.png", "cat2.png", "cat1-chroma.png", "cat-chroma.png", "Cat3.png", "cat4.PNG",
                             "tabby-cat.png", "cat.png.txt"})
        add_cat_picture(name);
    add_cat_picture("more/cat5.png");
    EXPECT_EQ(names(list_cat_pictures(folder / "assets")), (std::vector<std::string>{"cat1.png", "cat2.png"}));

    // Both, and only they, are ever chosen; the choice is uniform over the list.
    std::set<std::string> shown;
    for (std::size_t pick : {0u, 1u, 1u}) {
        random.choices = {pick};
        build_appearance();
        // The set drops repeats, so picks 0, 1 and 1 should leave exactly two paths.
        shown.insert(std::dynamic_pointer_cast<FakeImage>(std::dynamic_pointer_cast<FakeImageView>(purrl.cat)->image())
                         ->path());
        purrl._finish_animation();
    }
    EXPECT_EQ(shown, (std::set<std::string>{(folder / "assets/cat1.png").string(), (folder / "assets/cat2.png").string()}));
}

TEST_F(PresentationTest, TheCatStandsAtTheLeftEdgeAtItsNaturalSizeStretchedPerAxis) {
    add_cat_picture("cat.png", 180, 120);
    build_appearance();
    auto cat = std::dynamic_pointer_cast<FakeImageView>(purrl.cat);
    // The cat's lower edge is 42 above the bottom of the overlay, and the frame takes the
    // picture's 180 by 120 unchanged.
    EXPECT_EQ(cat->frame(), make_rect(0, 42, 180, 120));
    EXPECT_EQ(purrl.cat_width, 180);
    EXPECT_EQ(purrl.cat_height, 120);
    EXPECT_EQ(cat->scaling(), platform::ImageScaling::AxesIndependently);
}

TEST_F(PresentationTest, TheBubbleCarriesTheJokeAboveTheCatInFrontOfIt) {
    add_cat_picture("cat1.png", 150, 110);
    random.choices = {0, 3};  // the picture, then the joke
    build_appearance();
    EXPECT_EQ(purrl.message, std::string(MESSAGES_KO[3]));
    auto bubble = std::dynamic_pointer_cast<FakeEffectView>(purrl.bubble);
    // The cat reaches from 42 to 42 + 110 = 152; a gap of 16 puts the bubble's lower edge at 168
    // and its upper edge at 234.
    EXPECT_EQ(bubble->frame(), make_rect(0, 42 + 110 + 16, purrl.bubble_width, 66));
    EXPECT_EQ(bubble->material(), platform::Material::HUDWindow);
    EXPECT_EQ(bubble->blending_mode(), platform::BlendingMode::BehindWindow);
    EXPECT_EQ(bubble->state(), platform::EffectState::Active);
    EXPECT_TRUE(bubble->wants_layer());
    EXPECT_EQ(bubble->layer(), (platform::LayerStyle{18, Color::black(0.48), 0.8, Color::white(0.48), 0.22, 10}));
    EXPECT_EQ(bubble->alpha(), 1.0);

    const auto labels = find_views<FakeTextField>(purrl.bubble);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->string_value(), purrl.message);
    EXPECT_FALSE(labels[0]->editable());
    EXPECT_FALSE(labels[0]->selectable());
    EXPECT_EQ(labels[0]->font_size(), 16);
    EXPECT_EQ(labels[0]->alignment(), platform::TextAlignment::Center);
    EXPECT_EQ(labels[0]->text_color(), Color::black());
    // The label is inset by 16 on the left and right, hence the width less 32. It is 44 high and
    // starts at 12, so it ends at 56 and leaves 10 above it.
    EXPECT_EQ(labels[0]->frame(), make_rect(16, 12, purrl.bubble_width - 32, 66 - 22));

    auto root = std::dynamic_pointer_cast<FakeView>(panel()->content_view());
    // The last subview is drawn in front of the ones before it.
    EXPECT_EQ(root->subviews().back(), purrl.bubble);
}

TEST_F(PresentationTest, EachEditionTellsOnlyItsOwnJokes) {
    add_cat_picture("cat1.png");
    for (const bool english : {false, true}) {
        // Called by hand to clear the previous edition's state before switching. The test
        // framework calls it once more at the end, so TearDown() must bear being run repeatedly.
        TearDown();
        use_edition(english);
        // The spans give both joke lists one type, which the conditional needs if the lists differ
        // in length.
        const auto pool = english ? std::span<const std::string_view>(MESSAGES_EN)
                                  : std::span<const std::string_view>(MESSAGES_KO);
        // The first and the last joke mark the ends of the list, so a pick made from the other
        // edition's list would show up here.
        for (std::size_t pick : {std::size_t{0}, pool.size() - 1}) {
            random.choices = {0, pick};
            build_appearance();
            EXPECT_EQ(purrl.message, std::string(pool[pick]));
            EXPECT_EQ(purrl.bubble_height, english ? 74 : 66);
            purrl._finish_animation();
        }
    }
}

TEST_F(PresentationTest, OnlyLowerCaseM4aFilesDirectlyInTheFolderAreSounds) {
    for (const char* name : {"meow.m4a", ".meow.m4a", "MEOW.M4A", "meow.mp3", "purr.M4a", "sub/deep.m4a", "a.m4a"})
        add_cat_sound(name);
    // A leading dot does not hide a sound. The result is sorted by name, with the dot before the
    // letters, and not in the order the files were made.
    EXPECT_EQ(names(list_cat_sounds(folder / "assets/audio")),
              (std::vector<std::string>{".meow.m4a", "a.m4a", "meow.m4a"}));
    // A missing folder counts as one without sounds; it is not an error.
    EXPECT_TRUE(list_cat_sounds(folder / "no-such-folder").empty());
}

TEST_F(PresentationTest, OneSoundAtATimeAtTheCurrentVolume) {
    add_cat_sound("a.m4a");
    add_cat_sound("b.m4a");
    purrl.sound_volume = 0.25;
    // The sounds are listed as a.m4a, b.m4a, so the first pick plays b and the second plays a.
    random.choices = {1, 0};
    purrl._play_random_cat_sound();
    auto first = std::dynamic_pointer_cast<FakeAudioPlayer>(purrl.audio_player);
    EXPECT_EQ(first->path(), (folder / "assets/audio/b.m4a").string());
    EXPECT_EQ(first->volume(), 0.25);
    EXPECT_TRUE(first->playing());

    purrl._play_random_cat_sound();
    EXPECT_FALSE(first->playing());  // cut off before the next one starts
    auto second = std::dynamic_pointer_cast<FakeAudioPlayer>(purrl.audio_player);
    EXPECT_EQ(second->path(), (folder / "assets/audio/a.m4a").string());
    EXPECT_TRUE(second->playing());
    const auto& events = *desktop.events;
    // The volume has to be set before playing starts, or the first moment of the sound would come
    // out at the wrong loudness.
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{second->name() + " created " + second->path(), second->name() + " set_volume",
                                        second->name() + " play"}));
    // The test's own pointer would keep the first player alive. With it gone, a count of one shows
    // that the program has let go of that player too.
    first.reset();
    EXPECT_EQ(desktop.live_players().size(), 1u);
}

TEST_F(PresentationTest, SilenceWhenTheFolderEmptiesOrSoundsAreOff) {
    add_cat_sound("a.m4a");
    purrl._play_random_cat_sound();
    ASSERT_TRUE(purrl.audio_player);

    std::filesystem::remove(folder / "assets/audio/a.m4a");  // the folder is read again at every sound
    purrl._play_random_cat_sound();
    // The old player is released, not just stopped, even though no new sound takes its place.
    EXPECT_FALSE(purrl.audio_player);
    EXPECT_TRUE(desktop.live_players().empty());

    add_cat_sound("b.m4a");
    // A sound file is present at this point, so the silence can come only from the switch.
    purrl.sounds_enabled = false;
    purrl._play_random_cat_sound();
    EXPECT_FALSE(purrl.audio_player);
    EXPECT_EQ(desktop.live_players().size(), 0u);
    purrl.sounds_enabled = true;
    purrl._play_random_cat_sound();
    EXPECT_TRUE(purrl.audio_player);
}

}  // namespace
}  // namespace purrl::testing
