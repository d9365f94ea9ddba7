#include "startup/start.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>

#include "appearance/purrl.h"
#include "platform/process/callback_guard.h"
#include "platform/desktop_notices.h"
#include "platform/process/random.h"
#include "startup/command_line.h"
#include "startup/constants.h"
#include "startup/editions.h"
#include "startup/failure.h"
#include "startup/log.h"
#include "startup/single_instance_lock.h"

namespace purrl {
namespace {

// The lock stays open, and so held, until the process ends.
int instance_lock = -1;

// How long a second start waits for a Purrl that holds the lock but is not listening yet: one
// started a moment ago is still bringing up its desktop.
constexpr std::chrono::milliseconds LISTENER_PATIENCE{5000};

std::string why_not_handed_over(const platform::SendOutcome& outcome) {
    using platform::SendFailure;
    const char* pattern = "%s";
    switch (*outcome.failure) {
        case SendFailure::FolderNotPrivate:
            pattern = ui_text("요청을 넘기지 않음: 요청 소켓의 폴더가 이 계정만의 것이 아님: %s",
                              "Not handing the request over: the request socket's folder is not this account's alone: %s");
            break;
        case SendFailure::NobodyListens:
            pattern = ui_text("실행 중인 Purrl이 요청을 받지 않음: %s", "The running Purrl does not take requests: %s");
            break;
        case SendFailure::ListenerNotOurs:
            pattern = ui_text("요청을 넘기지 않음: 요청 소켓에서 다른 계정이 기다림: %s",
                              "Not handing the request over: another account listens on the request socket: %s");
            break;
        case SendFailure::NotTaken:
            pattern = ui_text("실행 중인 Purrl이 요청을 받았다고 답하지 않음: %s",
                              "The running Purrl did not take the request: %s");
            break;
    }
    return log::format(pattern, outcome.detail.c_str());
}

// Another Purrl runs: hand it the request. Quiet when it took it; otherwise says why and fails.
int hand_over(platform::Request request) {
    const auto outcome =
        platform::send_request(platform::request_socket_paths(constants().LOCK_DIRECTORY), request, LISTENER_PATIENCE);
    if (!outcome.failure) return EXIT_SUCCESS;
    std::fprintf(stderr, "purrl: %s\n", why_not_handed_over(outcome).c_str());
    return EXIT_FAILURE;
}

// A Purrl that keeps its lock elsewhere (started with another XDG_DATA_HOME) but answers where this
// one would listen runs for this account already: a second one would take its socket and share its
// log. The request goes to that one, as to any running Purrl.
std::optional<int> hand_over_to_another_lock(platform::Request request) {
    const auto sockets = platform::request_socket_paths(constants().LOCK_DIRECTORY);
    const auto running = platform::running_listener(sockets);
    if (!running) return std::nullopt;
    std::fprintf(stderr, "purrl: %s\n",
                 log::format(ui_text("다른 잠금 파일을 쓰는 Purrl이 이미 %s에서 요청을 받고 있어 이 실행은 요청만 넘기고 끝남",
                                     "A Purrl with another lock file already takes requests at %s: this start hands the "
                                     "request to it and goes no further"),
                             running->c_str())
                     .c_str());
    return hand_over(request);
}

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

// The desktop's states that come and go, and the toolkit's own complaints, in the edition's words.
void log_desktop_notices() {
    using platform::Notice;
    platform::set_notice_reporter({
        [](Notice notice) {
            switch (notice) {
                case Notice::SoundServerMissing:
                    log::warning(ui_text("사운드 서버가 없어 고양이 소리를 낼 수 없음",
                                         "No sound server: the cat stays silent until one is there"));
                    break;
                case Notice::SoundServerBack:
                    log::info(ui_text("사운드 서버 연결됨: 고양이 소리를 다시 냄", "Sound server found: the cat is heard again"));
                    break;
                case Notice::NoTray:
                    log::info(ui_text("시스템 트레이 없음: purrl을 다시 실행하거나 실행 아이콘의 동작으로 설정과 종료를 엶",
                                      "No system tray: start purrl again, or use its launcher's actions, for settings and quit"));
                    break;
                case Notice::OverlayNeedsXwayland:
                    log::error(ui_text("X 서버가 없어 고양이를 띄울 수 없음: Wayland 세션에서는 Xwayland가 필요함",
                                       "No X server: the cat's overlay needs Xwayland in a Wayland session"));
                    break;
                case Notice::RunsOnXForOverlay:
                    log::info(ui_text("QT_QPA_PLATFORM이 Wayland를 고르지만 Purrl은 X(xcb)에서 실행함: 고양이 오버레이는 "
                                      "X에서만 다른 창 위에 머물며 클릭을 통과시킴. Purrl이 여는 프로그램은 원래 값을 받음",
                                      "QT_QPA_PLATFORM asks for Wayland, yet Purrl runs on X (xcb): only there does the cat's "
                                      "overlay stay above other windows and let clicks through. Programs Purrl opens get the "
                                      "value as it was"));
                    break;
            }
        },
        [](platform::ToolkitSeverity severity, const std::string& message) {
            const std::string text = log::format(ui_text("Qt 오류: %s", "Qt reported: %s"), message.c_str());
            if (severity == platform::ToolkitSeverity::Fatal) {
                log::critical(text);
            } else {
                log::error(text);
            }
        },
    });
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

int start(int argc, const char* const* argv, const PlatformFactory& make_platform) {
    try {
        set_constants(fix_constants(read_start_inputs()));
    } catch (const std::exception& failure) {
        return fail_before_log(failure.what());
    }

    const Command command = read_command_line(argc, argv);
    const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "purrl").filename().string();
    if (command.kind == Command::Kind::Usage) {
        std::fputs(usage_error_text(program, command.unknown_argument).c_str(), stderr);
        return 2;  // a command line we cannot read: nothing is started or sent
    }
    if (command.kind != Command::Kind::Run) {
        const std::string text = command.kind == Command::Kind::Help ? help_text(program) : version_text();
        std::fputs(text.c_str(), stdout);
        return EXIT_SUCCESS;
    }

    std::optional<std::string> pid_not_written;
    try {
        const auto lock = acquire_single_instance_lock(constants().LOCK_DIRECTORY, constants().LOCK_PATH);
        if (!lock) return hand_over(command.request);
        instance_lock = lock->fd;
        pid_not_written = lock->pid_not_written;
    } catch (const std::exception& failure) {
        return fail_before_log(failure.what());
    }
    // Asked to end a Purrl when none holds this lock: there is nothing to start, nor one of another
    // lock to end.
    if (command.request_named && command.request == platform::Request::Quit) return EXIT_SUCCESS;
    if (const auto handed = hand_over_to_another_lock(command.request)) return *handed;

    try {
        configure_logging();
    } catch (const std::exception& failure) {
        return fail_before_log(failure.what());
    }
    if (pid_not_written) {
        // The lock holds all the same; the log may be on the same full disk, so the terminal hears it too.
        const std::string text = log::format(
            ui_text("잠금은 잡았지만 쓰지 못함: %s", "The lock is held, but not everything could be written: %s"),
            pid_not_written->c_str());
        std::fprintf(stderr, "purrl: %s\n", text.c_str());
        log::warning(text);
    }

    // From here on a failure that nothing catches reaches log_unhandled_exception.
    platform::set_callback_failure_reporter([](std::exception_ptr failure) {
        log::error(ui_text("이벤트 처리 중 오류", "A desktop callback failed"), failure);
    });
    log_desktop_notices();
    return main_loop(make_platform);
}

}  // namespace purrl
