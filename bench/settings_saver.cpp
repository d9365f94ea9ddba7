// Stores the volume into a settings file again and again, as a slider drag does, printing one line
// per store that worked: the subject of bench/settings_kill_loop.sh, which kills it mid-store.
//   settings_saver FILE [COUNT]   COUNT stores (default: until killed); status 1 at the first failure

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/qt/qt_settings_store.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [COUNT]\n", argv[0]);
        return 2;
    }
    purrl::platform::qt::SettingsStore store{std::string(argv[1])};
    const long count = argc > 2 ? std::atol(argv[2]) : -1;
    std::mt19937_64 draw(std::random_device{}());
    std::uniform_real_distribution<double> volume(0.0, 1.0);
    for (long done = 0; count < 0 || done < count; ++done) {
        if (const auto failure = store.store("catSoundVolume", volume(draw))) {
            std::fprintf(stderr, "%s\n", failure->problem.c_str());
            return 1;
        }
        // One write per store, so a kill leaves whole lines behind.
        const char line[] = "stored\n";
        if (::write(STDOUT_FILENO, line, sizeof line - 1) < 0) return 1;
    }
    return 0;
}
