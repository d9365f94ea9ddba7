/*
 * Turns signals into bytes on a pipe: the handler writes the signal's number, and the event loop
 * later reads it back, names it and passes it to a guarded callback. termination_signal_pipe() has
 * to run first, since it makes the pipe and installs the handler.
 */
#include "platform/process/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/process/callback_guard.h"

namespace purrl::platform {
namespace {

constexpr std::array<int, 3> SIGNALS = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t write_end = -1;

// Only what is safe in a signal handler: one write, errno left as it was.
extern "C" void note_signal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (write_end >= 0) {
        const ssize_t written = ::write(write_end, &byte, 1);  // a full pipe already holds a request to end
        (void)written;
    }
    errno = saved;
}

bool make_quiet(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

int termination_signal_pipe() {
    // Runs once and keeps its result, so a -1 is kept too and not tried again.
    static const int read_end = [] {
        int ends[2];
        if (::pipe(ends) != 0) return -1;
        if (!make_quiet(ends[0]) || !make_quiet(ends[1])) {
            ::close(ends[0]);
            ::close(ends[1]);
            return -1;
        }
        // Set before the handlers go in, so the first signal already finds a pipe to write to.
        write_end = ends[1];
        struct sigaction action {};
        action.sa_handler = note_signal;
        sigemptyset(&action.sa_mask);
        // Restartable system calls that a signal interrupts carry on instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        for (const int signal : SIGNALS) ::sigaction(signal, &action, nullptr);
        return ends[0];
    }();
    return read_end;
}

std::optional<int> read_termination_signal(int pipe) {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(pipe, &byte, 1);
        if (got == 1) return byte;
        if (got < 0 && errno == EINTR) continue;
        // An empty pipe gives EAGAIN and a closed one gives 0; both end the caller's loop, as does
        // any other error.
        return std::nullopt;
    }
}

std::string signal_name(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

void deliver_termination_signals(int pipe, const std::function<void(const std::string&)>& handler) {
    while (const auto signal = read_termination_signal(pipe)) {
        deliver([&handler, name = signal_name(*signal)] { handler(name); });
    }
}

}  // namespace purrl::platform
