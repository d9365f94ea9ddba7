// The launch callback: the delegate's state, the wake and unlock observers, the heartbeat, the menu,
// the settings window and the first appearance.

#include "appearance/purrl.h"
#include "controls/sound_volume_rules.h"
#include "startup/constants.h"

namespace purrl {

void Purrl::applicationDidFinishLaunching() {
    timer.reset();
    start_timer.reset();
    auto_timer.reset();
    panel.reset();
    audio_player.reset();
    sounds_enabled = true;

    sound_volume = read_stored_volume(platform_);

    if (auto icon = platform_.load_image(constants().APP_ICON_PATH.string())) {
        platform_.set_application_icon_image(icon);
    }

    last_heartbeat = platform_.wall_now();
    last_reappearance_request = 0.0;

    using platform::SystemEvent;
    for (const auto event : {SystemEvent::DidWake, SystemEvent::ScreensDidWake, SystemEvent::SessionDidBecomeActive}) {
        platform_.observe(event, [this] { handleWake(); });
    }
    platform_.observe(SystemEvent::ScreenIsUnlocked, [this] { handleScreenUnlocked(); });

    wake_watch_timer = platform_.schedule_timer(WAKE_WATCH_INTERVAL, true, [this] { watchForWake(); });

    _make_menu_bar();
    _make_settings_window();
    _listen_for_requests();
    _schedule_animation(2.0);
}

}  // namespace purrl
