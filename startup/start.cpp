#include "startup/start.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "appearance/purrl.h"
#include "platform/callback_guard.h"
#include "platform/random.h"
#include "startup/constants.h"
#include "startup/editions.h"
#include "startup/failure.h"
#include "startup/log.h"
#include "startup/single_instance_lock.h"

namespace purrl {
namespace {

// The lock stays open, and so held, until the process ends.
int instance_lock = -1;

int fail_before_log(const char* what) {
    std::fprintf(stderr, "purrl: %s\n", what);
    return EXIT_FAILURE;
}

}  // namespace

void log_unhandled_exception() {
    log::critical(ui_text("처리되지 않은 예외", "Unhandled exception"), std::current_exception());
    std::_Exit(EXIT_FAILURE);
}

void configure_logging() {
    std::filesystem::create_directories(constants().LOG_DIRECTORY);
    log::open(constants().LOG_PATH);
    std::set_terminate(log_unhandled_exception);
    log::info(log::format(ui_text("Purrl %s 시작", "Purrl %s started"), constants().APP_VERSION.c_str()));
}

int main_loop(const PlatformFactory& make_platform) {
    try {
        std::unique_ptr<platform::Platform> desktop = make_platform();
        desktop->set_activation_policy_regular();
        SystemRandom random;
        Purrl delegate(*desktop, random);
        return desktop->run([&delegate] { delegate.applicationDidFinishLaunching(); });
    } catch (...) {
        log::critical(log::format(ui_text("Purrl 실행 실패\n%s", "Purrl failed to start\n%s"),
                                  describe_failure(std::current_exception()).c_str()));
        throw;
    }
}

int start(const PlatformFactory& make_platform) {
    try {
        set_constants(fix_constants(read_start_inputs()));
    } catch (const std::exception& failure) {
        return fail_before_log(failure.what());
    }

    try {
        const auto lock = acquire_single_instance_lock(constants().LOCK_DIRECTORY, constants().LOCK_PATH);
        if (!lock) return EXIT_SUCCESS;  // another Purrl runs: leave quietly
        instance_lock = *lock;
    } catch (const std::exception& failure) {
        return fail_before_log(failure.what());
    }

    try {
        configure_logging();
    } catch (const std::exception& failure) {
        return fail_before_log(failure.what());
    }

    // From here on a failure that nothing catches reaches log_unhandled_exception.
    platform::set_callback_failure_reporter([](std::exception_ptr failure) {
        log::error(ui_text("이벤트 처리 중 오류", "A desktop callback failed"), failure);
    });
    return main_loop(make_platform);
}

}  // namespace purrl
