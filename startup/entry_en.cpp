// The English entry: the English edition, whatever the environment says.

#include <cstdlib>

#include "platform/qt/qt_platform.h"
#include "startup/constants.h"
#include "startup/launcher.h"
#include "startup/start.h"

int main(int argc, char** argv) {
    // Must come before start, since read_start_inputs takes the edition from this variable; the 1
    // overwrites a value already there.
    setenv("PURRL_LANGUAGE", "en", 1);
    return purrl::start(argc, argv, [&] {
        // Read inside the callback, as constants() holds only defaults until start-up sets it.
        const purrl::Launcher launcher = purrl::launcher_for(purrl::constants().IS_ENGLISH);
        return purrl::platform::make_qt_platform(argc, argv, launcher.desktop_id, launcher.window_class,
                                                 purrl::constants().SETTINGS_PATH);
    });
}
