// The default entry: the Korean edition unless PURRL_LANGUAGE says "en".

#include "platform/qt/qt_platform.h"
#include "startup/constants.h"
#include "startup/launcher.h"
#include "startup/start.h"

int main(int argc, char** argv) {
    return purrl::start(argc, argv, [&] {
        const purrl::Launcher launcher = purrl::launcher_for(purrl::constants().IS_ENGLISH);
        return purrl::platform::make_qt_platform(argc, argv, launcher.desktop_id, launcher.window_class,
                                                 purrl::constants().SETTINGS_PATH);
    });
}
