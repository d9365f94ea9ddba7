// The English entry: the English edition, whatever the environment says.

#include <cstdlib>

#include "startup/desktop_for_edition.h"
#include "startup/start.h"

int main(int argc, char** argv) {
    setenv("PURRL_LANGUAGE", "en", 1);
    return purrl::start(argc, argv, [&] { return purrl::desktop_for_edition(argc, argv); });
}
