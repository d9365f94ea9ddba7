// Purrl runs on X wherever the user's setting asks for Wayland and an X server is there; every
// other setting stands, and without X the overlay's absence is told.

#include <gtest/gtest.h>

#include <string_view>

#include "platform/qt/qt_platform_choice.h"

namespace purrl::platform::qt {
namespace {

struct Case {
    std::string_view value;
    bool wayland_session;
    bool x_reachable;
    bool run_on_xcb;
    bool sets_aside_user;
    bool overlay_without_x;
};

TEST(PlatformChoice, WaylandAskedForGivesWayToXWhereXIsThere) {
    const Case cases[] = {
        {"", true, true, true, false, false},                   // Qt would pick Wayland itself
        {"", false, true, false, false, false},                 // an X session: Qt's own pick
        {"", true, false, false, false, true},                  // Wayland only: no overlay
        {"wayland", true, true, true, true, false},
        {"wayland;xcb", true, true, true, true, false},
        {" wayland-egl : foo ; xcb", true, true, true, true, false},
        {"wayland", false, true, true, true, false},            // asked for outside a Wayland session
        {"wayland", true, false, false, false, true},
        {"wayland;xcb", true, false, false, false, true},
        {"xcb", true, true, false, false, false},               // already X
        {"xcb;wayland", true, true, false, false, false},
        {"offscreen", true, true, false, false, false},         // deliberate, no desktop meant
        {"vnc:size=800x600", false, true, false, false, false},
        {"   ", true, true, true, false, false},                // blank is unset
    };
    for (const Case& c : cases) {
        bool (*x_display)() = c.x_reachable ? +[] { return true; } : +[] { return false; };
        const PlatformChoice choice = choose_platform(c.value, c.wayland_session, x_display);
        SCOPED_TRACE(testing::Message() << '"' << c.value << "\" wayland=" << c.wayland_session << " x=" << c.x_reachable);
        EXPECT_EQ(choice.run_on_xcb, c.run_on_xcb);
        EXPECT_EQ(choice.sets_aside_user, c.sets_aside_user);
        EXPECT_EQ(choice.overlay_without_x, c.overlay_without_x);
    }
}

bool x_display_asked = false;

TEST(PlatformChoice, AsksForTheXDisplayOnlyWhenWaylandIsAskedFor) {
    x_display_asked = false;
    choose_platform("xcb", true, [] { return x_display_asked = true; });
    choose_platform("offscreen", true, [] { return x_display_asked = true; });
    choose_platform("", false, [] { return x_display_asked = true; });
    EXPECT_FALSE(x_display_asked);
    choose_platform("wayland", true, [] { return x_display_asked = true; });
    EXPECT_TRUE(x_display_asked);
}

}  // namespace
}  // namespace purrl::platform::qt
