#include "startup/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace purrl {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

std::optional<int> acquire_single_instance_lock(const std::filesystem::path& lock_directory,
                                                const std::filesystem::path& lock_path) {
    std::filesystem::create_directories(lock_directory);

    // Read and append, never truncate on open: a second process must leave the holder's pid alone.
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot open lock file " + lock_path.string());

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) return std::nullopt;
        errno = reason;
        fail("cannot lock " + lock_path.string());
    }

    if (::ftruncate(fd, 0) != 0) fail("cannot truncate lock file " + lock_path.string());
    const std::string pid = std::to_string(::getpid());
    if (::write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
        fail("cannot write lock file " + lock_path.string());
    }
    if (::fsync(fd) != 0 && errno != EINVAL) fail("cannot flush lock file " + lock_path.string());
    return fd;
}

}  // namespace purrl
