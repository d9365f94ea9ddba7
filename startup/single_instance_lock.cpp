#include "startup/single_instance_lock.h"

#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace purrl {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

std::optional<InstanceLock> acquire_single_instance_lock(const std::filesystem::path& lock_directory,
                                                         const std::filesystem::path& lock_path) {
    std::filesystem::create_directories(lock_directory);

    // Read and append, never truncate on open: a second process must leave the holder's pid alone.
    // Only a regular file of our own is the lock: through a link we would truncate someone's file,
    // and a named pipe there would hold us up.
    const files::Opened lock = files::open_regular(lock_path, O_RDWR | O_APPEND | O_CREAT, 0644, files::Links::Refuse);
    if (lock.fd < 0) throw std::runtime_error("cannot open lock file " + lock_path.string() + ": " + lock.problem);
    const int fd = lock.fd;

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) return std::nullopt;
        errno = reason;
        fail("cannot lock " + lock_path.string());
    }

    InstanceLock held{fd, std::nullopt};
    const auto not_written = [&](const char* step) {
        held.pid_not_written = "cannot " + std::string(step) + " the pid in the lock file " + lock_path.string() + ": " +
                               std::strerror(errno);
    };
    if (::ftruncate(fd, 0) != 0) {
        not_written("clear");
        return held;
    }
    const std::string pid = std::to_string(::getpid());
    const ssize_t written = ::write(fd, pid.data(), pid.size());
    if (written != static_cast<ssize_t>(pid.size())) {
        if (written >= 0) errno = ENOSPC;  // a short write: the disk filled on the way
        not_written("write");
        // No half pid: a reader would take it for another process.
        if (::ftruncate(fd, 0) != 0) {}
        return held;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) not_written("flush");
    return held;
}

}  // namespace purrl
