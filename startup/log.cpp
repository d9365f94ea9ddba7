#include "startup/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "platform/regular_file.h"
#include "startup/failure.h"

namespace purrl::log {
namespace {

int log_fd = -1;

const char* level_name(Level level) {
    switch (level) {
        case Level::Debug: return "DEBUG";
        case Level::Info: return "INFO";
        case Level::Warning: return "WARNING";
        case Level::Error: return "ERROR";
        case Level::Critical: return "CRITICAL";
    }
    return "INFO";
}

void write_all(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // a full disk must not take the program down with it
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void open(const std::filesystem::path& path) {
    // A named pipe or a link in the log's place is not our log: never block on it or write through it.
    const files::Opened log_file = files::open_regular(path, O_WRONLY | O_APPEND | O_CREAT, 0644, files::Links::Refuse);
    if (log_file.fd < 0) throw std::runtime_error("cannot open log file " + path.string() + ": " + log_file.problem);
    const int fd = log_file.fd;
    close();
    log_fd = fd;
}

void close() {
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
}

bool is_open() { return log_fd >= 0; }

std::string format_record(const std::timespec& when, Level level, const std::string& message) {
    std::tm local{};
    localtime_r(&when.tv_sec, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d,%03ld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, when.tv_nsec / 1000000);
    return std::string(stamp) + " " + level_name(level) + " " + message + "\n";
}

void write(Level level, const std::string& message) {
    if (log_fd < 0 || level < Level::Info) return;
    std::timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    write_all(log_fd, format_record(now, level, message));
}

void info(const std::string& message) { write(Level::Info, message); }

void warning(const std::string& message) { write(Level::Warning, message); }

void error(const std::string& message, std::exception_ptr failure) {
    write(Level::Error, message + "\n" + describe_failure(failure));
}

void error(const std::string& message) { write(Level::Error, message); }

void critical(const std::string& message, std::exception_ptr failure) {
    write(Level::Critical, message + "\n" + describe_failure(failure));
}

void critical(const std::string& message) { write(Level::Critical, message); }

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

}  // namespace purrl::log
