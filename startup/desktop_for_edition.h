#pragma once

// The real desktop for the running edition, as both entries make it once the start-up has fixed
// the edition: AppKit on macOS, Qt elsewhere. Header-only, as only the entries include it and
// purrl_core links neither desktop.

#include <memory>

#include "startup/constants.h"
#ifdef __APPLE__
#include "platform/mac/mac_platform.h"
#else
#include "platform/qt/qt_platform.h"
#include "startup/launcher.h"
#endif

namespace purrl {

inline std::unique_ptr<platform::Platform> desktop_for_edition(int& argc, char** argv) {
#ifdef __APPLE__
    (void)argc;
    (void)argv;
    return platform::make_mac_platform({.quit = ui_text("Purrl 종료", "Quit Purrl"),
                                        .edit = ui_text("편집", "Edit"),
                                        .cut = ui_text("오려두기", "Cut"),
                                        .copy = ui_text("복사하기", "Copy"),
                                        .paste = ui_text("붙이기", "Paste"),
                                        .select_all = ui_text("전체 선택", "Select All")});
#else
    const Launcher launcher = launcher_for(constants().IS_ENGLISH);
    return platform::make_qt_platform(argc, argv, launcher.desktop_id, launcher.window_class,
                                      constants().SETTINGS_PATH);
#endif
}

}  // namespace purrl
