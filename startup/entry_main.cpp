// The default entry: the Korean edition unless PURRL_LANGUAGE says "en".

#include "platform/qt/qt_platform.h"
#include "startup/start.h"

int main(int argc, char** argv) {
    return purrl::start(argc, argv, [&] { return purrl::platform::make_qt_platform(argc, argv); });
}
