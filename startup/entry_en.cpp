// The English entry: the English edition, whatever the environment says.

#include <cstdlib>

#include "platform/qt/qt_platform.h"
#include "startup/start.h"

int main(int argc, char** argv) {
    setenv("PURRL_LANGUAGE", "en", 1);
    return purrl::start(argc, argv, [&] { return purrl::platform::make_qt_platform(argc, argv); });
}
