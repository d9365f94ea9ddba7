// Stores the volume into a settings file again and again, as a slider drag does, through the
// program's own store and the thread that writes for it, printing one line per store that worked:
// the subject of bench/settings_kill_loop.sh, which kills it mid-store.
//   settings_saver FILE [COUNT]   COUNT stores (default: until killed); status 1 at the first failure

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/qt/qt_settings_store.h"
#include "platform/settings/store_worker.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [COUNT]\n", argv[0]);
        return 2;
    }
    purrl::platform::qt::SettingsStore store{std::string(argv[1])};
    const long count = argc > 2 ? std::atol(argv[2]) : -1;
    std::atomic<bool> failed = false;
    // What the store found is told on the writing thread itself: there is no event loop here.
    purrl::platform::StoreWorker worker([&](const std::string& key, double value) { return store.store(key, value); },
                                        [](std::function<void()> work) { work(); });
    std::mt19937_64 draw(std::random_device{}());
    std::uniform_real_distribution<double> volume(0.0, 1.0);
    for (long given = 0; (count < 0 || given < count) && !failed; ++given) {
        worker.store("catSoundVolume", volume(draw), [&](const std::optional<purrl::platform::StoreFailure>& failure) {
            if (failure) {
                std::fprintf(stderr, "%s\n", failure->problem.c_str());
                failed = true;
                return;
            }
            // One write per store, so a kill leaves whole lines behind.
            const char line[] = "stored\n";
            if (::write(STDOUT_FILENO, line, sizeof line - 1) < 0) failed = true;
        });
        // The steps of a drag come a frame apart; each finds the one before still waiting or written.
        if (count < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else worker.finish();
    }
    worker.finish();
    return failed ? 1 : 0;
}
