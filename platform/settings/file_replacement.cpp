/*
 * Writes the new content to a side file and renames it over the old one, so a failure before the
 * rename leaves the old file as it was. Permissions, content and fsync each go ahead only if the
 * step before succeeded, and the first failure's errno becomes the reported reason. Once the side
 * file is open, a failure also removes it.
 */
#include "platform/settings/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/regular_file.h"

namespace purrl::platform {
namespace {

StoreFailure failure(const std::filesystem::path& file, int reason) {
    if (reason == ENOSPC) return {file.string(), true};
    return {file.string() + ": " + std::strerror(reason)};
}

bool write_all(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        // A write that takes nothing sets no errno, so ENOSPC is put there for failure() to
        // report.
        if (wrote == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

std::optional<StoreFailure> replace_file(const std::filesystem::path& file, const std::string& content) {
    const std::filesystem::path side = file.string() + ".new";
    ::unlink(side.c_str());  // a crash's leftover; a link there goes, not what it names
    const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // What is in the way is the side file, not the settings file: the message names it.
        const int reason = errno;
        if (reason != EEXIST) return failure(side, reason);
        return StoreFailure{side.string() + ": " + files::not_a_regular_file(side).value_or("cannot be removed") +
                            ", in the way of the new settings"};
    }
    struct stat old {};
    bool done = true;
    // Done while the side file is still empty, and with fchmod because the umask cuts the mode
    // given to open.
    if (::stat(file.c_str(), &old) == 0) done = ::fchmod(fd, old.st_mode & 07777) == 0;
    done = done && write_all(fd, content) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    int reason = errno;
    if (::close(fd) != 0 && done) {
        done = false;
        reason = errno;
    }
    if (done && ::rename(side.c_str(), file.c_str()) == 0) return std::nullopt;
    if (done) reason = errno;
    ::unlink(side.c_str());
    return failure(file, reason);
}

}  // namespace purrl::platform
