#include "platform/qt/qt_platform_choice.h"

namespace purrl::platform::qt {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The name of the first platform of the list, without its options.
std::string_view first_platform(std::string_view value) {
    const std::string_view first = value.substr(0, value.find(';'));
    return trimmed(first.substr(0, first.find(':')));
}

}  // namespace

PlatformChoice choose_platform(std::string_view user_value, bool wayland_session, bool (*x_display_reachable)()) {
    const std::string_view first = first_platform(user_value);
    // Qt's own pick in a Wayland session is Wayland too. Other platforms (offscreen, vnc, eglfs...)
    // are deliberate choices of a setup without a desktop: they stand.
    const bool wants_wayland = first.starts_with("wayland") || (first.empty() && wayland_session);
    if (!wants_wayland) return {};
    if (!x_display_reachable()) return {.overlay_without_x = true};
    return {.run_on_xcb = true, .sets_aside_user = !trimmed(user_value).empty()};
}

}  // namespace purrl::platform::qt
