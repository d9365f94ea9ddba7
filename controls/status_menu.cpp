// The tray item and its menu: show a cat, the sound switch, settings, quit.

#include "appearance/purrl.h"
#include "startup/constants.h"

namespace purrl {

void Purrl::_make_menu_bar() {
    status_item = platform_.make_status_item();

    // An image of its own: resizing it must not touch the application icon.
    if (auto icon = platform_.load_image(constants().APP_ICON_PATH.string())) {
        icon->set_size({18, 18});
        status_item->set_image(icon);
    } else {
        status_item->set_title("🐱");
    }
    status_item->set_tool_tip(ui_text("Purrl", "Purrl English"));

    auto menu = platform_.make_menu("purrl");
    _add_menu_item(*menu, ui_text("지금 고양이 보기", "Show a cat now"), &Purrl::showCat);
    sound_menu_item = _add_menu_item(*menu, ui_text("소리 끄기", "Turn sound off"), &Purrl::toggleSound);
    _add_menu_item(*menu, ui_text("설정 열기", "Open settings"), &Purrl::openSettings);
    menu->add_separator();
    _add_menu_item(*menu, ui_text("Purrl 종료", "Quit Purrl"), &Purrl::quitApp);
    status_item->set_menu(menu);
}

platform::MenuItemRef Purrl::_add_menu_item(platform::Menu& menu, const std::string& title, void (Purrl::*action)()) {
    return menu.add_item(title, [this, action] { (this->*action)(); }, "");
}

void Purrl::toggleSound() {
    sounds_enabled = !sounds_enabled;
    // The title names what choosing the item would do next.
    sound_menu_item->set_title(sounds_enabled ? ui_text("소리 끄기", "Turn sound off")
                                              : ui_text("소리 켜기", "Turn sound on"));
    // Switching back on resumes nothing; the next sound plays when it falls due.
    if (!sounds_enabled && audio_player) audio_player->pause();
}

void Purrl::quitApp() {
    // A drag step still waiting for its turn is where the user left the volume.
    if (volume_store_timer) {
        _cancel(volume_store_timer);
        _store_volume_now();
    }
    platform_.terminate();
}

}  // namespace purrl
