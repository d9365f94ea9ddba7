#include "platform/settings/settings_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

namespace purrl::platform {
namespace {

// A lock holds three short lines; anything much larger was not made as one.
constexpr off_t LARGEST_LOCK_FILE = 1024;
// A holder writes for milliseconds: a lock this old was left behind, whoever it names.
constexpr double STALE_SECONDS = 3.0;

std::string host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

struct Holder {
    long pid = 0;  // 0: none named
    std::string host;
};

Holder holder_named_in(const std::filesystem::path& lock) {
    Holder holder;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return holder;
    char text[LARGEST_LOCK_FILE + 1] = {};
    const ssize_t got = ::read(fd, text, LARGEST_LOCK_FILE);
    ::close(fd);
    if (got <= 0) return holder;
    const std::string content(text, static_cast<std::size_t>(got));
    const auto first_end = content.find('\n');
    const std::string pid_line = content.substr(0, first_end);
    if (pid_line.empty() || pid_line.size() > 9 || pid_line.find_first_not_of("0123456789") != std::string::npos)
        return holder;
    holder.pid = std::stol(pid_line);
    if (first_end != std::string::npos) {
        const auto second_end = content.find('\n', first_end + 1);
        if (second_end != std::string::npos) holder.host = content.substr(second_end + 1, content.find('\n', second_end + 1) - second_end - 1);
    }
    return holder;
}

// In whole seconds, as every system's stat has them: plenty for a limit of a few seconds.
double age_seconds(const struct stat& about) {
    return static_cast<double>(::time(nullptr) - about.st_mtime);
}

// Why the lock there is still someone's, or nothing when it is left over and may be taken over.
std::optional<std::string> live_holder(const std::filesystem::path& lock) {
    struct stat about {};
    if (::lstat(lock.c_str(), &about) != 0) return std::nullopt;  // gone meanwhile
    // Either way round: a clock set back must not keep a lock for ever.
    if (std::fabs(age_seconds(about)) > STALE_SECONDS) return std::nullopt;
    const Holder holder = holder_named_in(lock);
    if (holder.pid == 0) return "taken by a program that has not named itself yet; the next change tries again";
    const bool here = holder.host.empty() || holder.host == host_name();
    // We hold it only inside one store: our own pid there was left by an earlier process.
    if (here && holder.pid == ::getpid()) return std::nullopt;
    if (here && ::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH) return std::nullopt;
    return "held by process " + std::to_string(holder.pid) + (here ? "" : " on " + holder.host) +
           "; the next change tries again";
}

StoreFailure system_failure(const std::filesystem::path& lock, int reason) {
    if (reason == ENOSPC) return {lock.string(), true};
    return {lock.string() + ": " + std::strerror(reason)};
}

bool write_all(int fd, const std::string& content) {
    const ssize_t wrote = ::write(fd, content.data(), content.size());
    if (wrote >= 0 && wrote != static_cast<ssize_t>(content.size())) errno = ENOSPC;
    return wrote == static_cast<ssize_t>(content.size());
}

// Makes the lock with its content: 0, or the system's reason (EEXIST: something is there). Where the
// system allows, the file is written before it gets its name, so that a crash never leaves an empty
// lock that nobody can tell from one being written.
int make_lock(const std::filesystem::path& lock, const std::string& content) {
#ifdef O_TMPFILE
    const int unnamed = ::open(lock.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (unnamed >= 0) {
        if (!write_all(unnamed, content)) {
            const int reason = errno;
            ::close(unnamed);
            return reason;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        const int named = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lock.c_str(), AT_SYMLINK_FOLLOW);
        const int reason = errno;
        ::close(unnamed);
        if (named == 0) return 0;
        if (reason != ENOENT && reason != EPERM && reason != EXDEV) return reason;  // else: no /proc here
    }
#endif
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const bool written = write_all(fd, content);
    const int reason = errno;
    ::close(fd);
    if (written) return 0;
    ::unlink(lock.c_str());
    return reason;
}

}  // namespace

std::optional<std::string> lock_file_problem(const std::filesystem::path& lock) {
    struct stat about {};
    if (::lstat(lock.c_str(), &about) != 0) return errno == ENOENT ? std::nullopt : std::optional(lock.string() + ": " + std::strerror(errno));
    if (S_ISLNK(about.st_mode)) return lock.string() + ": is a symbolic link, not a lock file";
    if (!S_ISREG(about.st_mode)) {
        if (S_ISDIR(about.st_mode)) return lock.string() + ": is a folder, not a lock file";
        if (S_ISFIFO(about.st_mode)) return lock.string() + ": is a named pipe, not a lock file";
        return lock.string() + ": is not a regular file, not a lock file";
    }
    if (about.st_size > LARGEST_LOCK_FILE)
        return lock.string() + ": " + std::to_string(about.st_size) + " bytes, too large for a lock file";
    return std::nullopt;
}

SettingsLock::SettingsLock(std::filesystem::path lock) : lock_(std::move(lock)) {
    const std::string content = std::to_string(::getpid()) + "\nPurrl\n" + host_name() + "\n";
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int made = make_lock(lock_, content);
        if (made == 0) return;
        if (made != EEXIST) {
            failure_ = system_failure(lock_, made);
            return;
        }
        if (const auto problem = lock_file_problem(lock_)) {
            failure_ = StoreFailure{*problem};
            return;
        }
        if (const auto holder = live_holder(lock_)) {
            failure_ = StoreFailure{lock_.string() + ": " + *holder};
            return;
        }
        if (attempt == 0 && ::unlink(lock_.c_str()) != 0 && errno != ENOENT) {
            failure_ = system_failure(lock_, errno);
            return;
        }
    }
    failure_ = StoreFailure{lock_.string() + ": taken by another program meanwhile; the next change tries again"};
}

SettingsLock::~SettingsLock() {
    if (held()) ::unlink(lock_.c_str());
}

}  // namespace purrl::platform
