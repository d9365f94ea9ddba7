// Launch at login. The file is the setting: a launchd agent on macOS (loaded and unloaded with
// launchctl), an XDG autostart entry on Linux (the session reads it at the next login).

#include <fcntl.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "appearance/purrl.h"
#include "controls/login_item_file.h"
#include "controls/run_command.h"
#include "startup/constants.h"
#include "startup/failure.h"
#include "startup/log.h"

namespace purrl {
namespace {

namespace fs = std::filesystem;

std::string reason(int error) { return std::generic_category().message(error); }

fs::path running_executable() {
    std::error_code error;
#ifdef __APPLE__
    char buffer[PATH_MAX];
    uint32_t size = sizeof buffer;
    if (_NSGetExecutablePath(buffer, &size) != 0) throw Failure("cannot find the running executable");
    fs::path resolved = fs::canonical(buffer, error);
#else
    // Also resolves the link itself; a replaced or deleted executable ("... (deleted)") does not resolve.
    fs::path resolved = fs::canonical("/proc/self/exe", error);
#endif
    if (error) throw Failure("cannot resolve the running executable: " + error.message());
    return resolved;
}

void remove_if_present(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Failure("cannot remove " + path.string() + ": " + reason(errno));
}

// Written whole and flushed to disk before the rename puts it in place.
void write_new_file(const fs::path& path, const std::string& content) {
    // Whatever is left at the temporary name goes first, unread, and the file is made new: a link
    // there must not redirect the write into another file (a hard link would have it truncated), nor
    // a named pipe hold us up.
    remove_if_present(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) throw Failure("cannot open " + path.string() + ": " + reason(errno));
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw Failure("cannot write " + path.string() + ": " + reason(error));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw Failure("cannot write " + path.string() + ": " + reason(error));
    }
    if (::close(fd) != 0) throw Failure("cannot write " + path.string() + ": " + reason(errno));
}

void replace_file(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw Failure("cannot rename " + from.string() + " to " + to.string() + ": " + reason(errno));
}

std::string domain_target() { return "gui/" + std::to_string(getuid()); }

bool on_macos() { return constants().HOST_SYSTEM == HostSystem::MacOS; }

// launchd names the job in the environment of each process it starts for one. Unloading our
// agent would stop such a process, this very program, with SIGTERM; removing the file is enough
// there, since the agent starts the program only when it is loaded, at the next login.
bool started_by_our_agent() {
    const char* job = std::getenv("XPC_SERVICE_NAME");
    const auto& c = constants();
    return job && (job == c.LAUNCH_AGENT_LABEL || (!c.FORMER_LAUNCH_AGENT_LABEL.empty() && job == c.FORMER_LAUNCH_AGENT_LABEL));
}

// An agent an earlier build registered under its label: it goes whenever ours is written or removed,
// so the program is never started twice at login, and switching off leaves nothing behind.
void remove_former_agent() {
    const auto& c = constants();
    if (c.FORMER_LAUNCH_AGENT_PATH.empty()) return;
    std::error_code error;
    const bool present = fs::exists(fs::symlink_status(c.FORMER_LAUNCH_AGENT_PATH, error));
    if (!present) return;
    remove_if_present(fs::absolute(c.FORMER_LAUNCH_AGENT_PATH));
    if (on_macos() && !started_by_our_agent()) {
        run_command({"launchctl", "bootout", domain_target() + "/" + c.FORMER_LAUNCH_AGENT_LABEL});
    }
}

// The session starts an autostart entry with its own environment, so the English edition names
// itself: `PURRL_LANGUAGE=en purrl` would otherwise come back Korean at the next login.
std::vector<std::string> autostart_command(std::vector<std::string> arguments) {
    if (constants().IS_ENGLISH) arguments.insert(arguments.begin(), {"env", "PURRL_LANGUAGE=en"});
    return arguments;
}

}  // namespace

bool Purrl::_login_item_enabled() {
    const auto& c = constants();
    std::error_code error;
    return fs::exists(c.LAUNCH_AGENT_PATH, error) ||
           (!c.FORMER_LAUNCH_AGENT_PATH.empty() && fs::exists(c.FORMER_LAUNCH_AGENT_PATH, error));
}

std::vector<std::string> Purrl::_login_program_arguments() {
    // A development run is the working tree's own build, so its executable starts it just as well.
    return {running_executable().string()};
}

void Purrl::toggleLoginItem() {
    if (login_checkbox->state() == platform::ControlState::On) {
        _enable_login_item();
    } else {
        _disable_login_item();
    }
}

void Purrl::_enable_login_item() {
    const auto& c = constants();
    // The folder and the arguments come before the file steps; a failure there is recorded and set
    // back the same way, as nothing was written.
    try {
        fs::create_directories(c.LAUNCH_AGENT_DIRECTORY);
        const auto arguments = _login_program_arguments();
        const std::string content = on_macos() ? launch_agent_plist(c.LAUNCH_AGENT_LABEL, arguments)
                                               : autostart_entry(ui_text("Purrl", "Purrl English"),
                                                                 autostart_command(arguments), arguments.front());
        const fs::path path = fs::absolute(c.LAUNCH_AGENT_PATH);
        fs::path temporary = path;
        temporary += ".tmp";

        remove_former_agent();
        write_new_file(temporary, content);
        replace_file(temporary, path);
        if (on_macos()) run_command({"launchctl", "bootstrap", domain_target(), path.string()});
        log::info(log::format(ui_text("로그인 시 실행을 켰습니다: %s", "Launch at login enabled: %s"), path.c_str()));
    } catch (...) {
        log::error(ui_text("로그인 시 실행 등록 실패", "Failed to enable launch at login"), std::current_exception());
        login_checkbox->set_state(platform::ControlState::Off);
    }
}

void Purrl::_disable_login_item() {
    const auto& c = constants();
    try {
        remove_if_present(fs::absolute(c.LAUNCH_AGENT_PATH));
        log::info(ui_text("로그인 시 실행을 껐습니다", "Launch at login disabled"));
        if (on_macos() && !started_by_our_agent()) {
            run_command({"launchctl", "bootout", domain_target() + "/" + c.LAUNCH_AGENT_LABEL});
        }
        remove_former_agent();
    } catch (...) {
        log::error(ui_text("로그인 시 실행 해제 실패", "Failed to disable launch at login"), std::current_exception());
        login_checkbox->set_state(platform::ControlState::On);
    }
}

}  // namespace purrl
