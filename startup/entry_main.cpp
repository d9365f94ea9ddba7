// The default entry: the Korean edition unless PURRL_LANGUAGE says "en".

#include "startup/desktop_for_edition.h"
#include "startup/start.h"

int main(int argc, char** argv) {
    return purrl::start(argc, argv, [&] { return purrl::desktop_for_edition(argc, argv); });
}
