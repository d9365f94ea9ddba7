#include "startup/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/files/regular_file.h"
#include "startup/failure.h"

namespace purrl::log {
namespace {

int log_fd = -1;
std::filesystem::path log_path;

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

// A named pipe or a link in the log's place is not our log: never block on it or write through it.
files::Opened open_log_file(const std::filesystem::path& path) {
    return files::open_regular(path, O_WRONLY | O_APPEND | O_CREAT, 0644, files::Links::Refuse);
}

std::uintmax_t size_of(int fd) {
    struct stat about {};
    return ::fstat(fd, &about) == 0 ? static_cast<std::uintmax_t>(about.st_size) : 0;
}

// What the file we write holds now, whoever else appends to it, when the log's path still names
// it; nothing when it does not: another Purrl writing the same log (one with another lock) may
// have moved it aside, and a path that names nothing now is not ours either.
std::optional<std::uintmax_t> size_if_still_named() {
    struct stat ours {}, named {};
    if (::fstat(log_fd, &ours) != 0) return 0;  // nothing better to write to
    if (::lstat(log_path.c_str(), &named) != 0) return std::nullopt;
    if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) return std::nullopt;
    return static_cast<std::uintmax_t>(ours.st_size);
}

// Goes on in the file the path names now, so that records land in the log and a rotation of ours
// never moves aside a file another writer began.
void follow_path() {
    const files::Opened now = open_log_file(log_path);
    if (now.fd < 0) return;  // kept on the file we have: a record there is better than none
    ::close(log_fd);
    log_fd = now.fd;
}

// The full log becomes the older one and a new one begins. When that cannot be done, the log starts
// over in place: losing old records is better than filling the disk.
void move_aside() {
    if (::rename(log_path.c_str(), older_path(log_path).c_str()) == 0) {
        const files::Opened fresh = open_log_file(log_path);
        if (fresh.fd >= 0) {
            ::close(log_fd);
            log_fd = fresh.fd;
            return;
        }
    }
    if (::ftruncate(log_fd, 0) != 0) {}  // then the record goes on the end all the same
}

}  // namespace

std::filesystem::path older_path(const std::filesystem::path& path) {
    std::filesystem::path older = path;
    older += ".1";
    return older;
}

void open(const std::filesystem::path& path) {
    const files::Opened log_file = open_log_file(path);
    if (log_file.fd < 0) throw std::runtime_error("cannot open log file " + path.string() + ": " + log_file.problem);
    const int fd = log_file.fd;
    close();
    log_fd = fd;
    log_path = path;
}

void close() {
    if (log_fd >= 0) ::close(log_fd);
    log_fd = -1;
    log_path.clear();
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
    const std::string record = format_record(now, level, message);
    // A few records a minute: looking each time costs nothing, and a record written into a file
    // another writer moved aside would be lost at its next rotation.
    auto size = size_if_still_named();
    if (!size) {
        follow_path();
        size = size_of(log_fd);
    }
    if (*size > 0 && *size + record.size() > LIMIT_BYTES) move_aside();
    write_all(log_fd, record);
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
