/*
 * Opens a path and then asks the descriptor what was opened, so a pipe, device or folder is turned
 * away before anyone reads from it. Both readers go through open_regular with links followed, and
 * close the descriptor on every way out. A caller of open_regular itself owns the descriptor it
 * gets.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace purrl::files {
namespace {

std::string what_it_is(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

}  // namespace

Opened open_regular(const std::filesystem::path& path, int flags, int mode, Links links) {
    // Without O_NONBLOCK, opening a named pipe for reading would wait for a writer, and the type
    // check further down would not be reached.
    flags |= O_NONBLOCK | O_CLOEXEC;
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0) {
        // Kept at once, because the stat below may overwrite errno.
        const int reason = errno;
        if (reason == ELOOP && links == Links::Refuse) return {-1, "is a symbolic link, not a file"};
        // A folder, or a pipe nobody reads, fails to open: say what is there rather than the errno.
        struct stat there {};
        if (::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) return {-1, what_it_is(there.st_mode)};
        return {-1, std::strerror(reason)};
    }
    struct stat about {};
    // Asks about the descriptor, not the path, so the answer holds for the opened file even if the
    // path was replaced meanwhile.
    if (::fstat(fd, &about) != 0) {
        const int reason = errno;
        ::close(fd);
        return {-1, std::strerror(reason)};
    }
    if (!S_ISREG(about.st_mode)) {
        ::close(fd);
        return {-1, what_it_is(about.st_mode)};
    }
    // A second name for the file may be someone else's: writing through it changes their file.
    if (links == Links::Refuse && about.st_nlink > 1) {
        ::close(fd);
        return {-1, "has another name (a hard link), not a file of its own"};
    }
    return {fd, {}};
}

std::optional<std::string> not_a_regular_file(const std::filesystem::path& path) {
    struct stat there {};
    // Nothing at the path counts as no objection, which suits a file about to be created; other
    // failures return the system's reason.
    if (::stat(path.c_str(), &there) != 0) return errno == ENOENT ? std::nullopt : std::optional<std::string>(std::strerror(errno));
    if (!S_ISREG(there.st_mode)) return what_it_is(there.st_mode);
    return std::nullopt;
}

std::optional<std::vector<unsigned char>> read_regular(const std::filesystem::path& path, std::size_t max_bytes) {
    const Opened file = open_regular(path, O_RDONLY, 0, Links::Follow);
    if (file.fd < 0) return std::nullopt;
    std::vector<unsigned char> content;
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        // The negative case goes first, or the cast would turn -1 into a huge size. With a limit
        // of 100, a file of 100 bytes passes and one of 101 is refused before the excess is
        // stored.
        if (got < 0 || content.size() + static_cast<std::size_t>(got) > max_bytes) {
            ::close(file.fd);
            return std::nullopt;
        }
        if (got == 0) break;
        content.insert(content.end(), chunk, chunk + got);
    }
    ::close(file.fd);
    return content;
}

std::optional<std::vector<unsigned char>> read_regular_head(const std::filesystem::path& path, std::size_t count) {
    const Opened file = open_regular(path, O_RDONLY, 0, Links::Follow);
    if (file.fd < 0) return std::nullopt;
    std::vector<unsigned char> head(count);
    std::size_t have = 0;
    // One read may return less than asked for, so it goes on until count bytes are there or the
    // file ends. A count of 0 gives an empty result.
    while (have < count) {
        const ssize_t got = ::read(file.fd, head.data() + have, count - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(file.fd);
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(file.fd);
    // Cuts off the zeros left over when the file is shorter than count.
    head.resize(have);
    return head;
}

}  // namespace purrl::files
