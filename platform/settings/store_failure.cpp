/*
 * Finds a likely cause after a store has failed by testing the path again, the first match giving
 * the text. Folder troubles come before the file's own, and a full disk comes last.
 */
#include "platform/settings/store_failure.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace purrl::platform {

std::string why_not_stored(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return std::strerror(EISDIR);
    const auto folder = file.parent_path();
    if (::access(folder.c_str(), W_OK) != 0) return folder.string() + ": " + std::strerror(errno);
    if (std::filesystem::exists(file, error) && ::access(file.c_str(), R_OK | W_OK) != 0) return std::strerror(errno);
    // Permissions can all be in order on a full disk, so the checks above would miss this.
    if (no_space_left(file)) return std::strerror(ENOSPC);
    return "the file could not be written";
}

bool no_space_left(const std::filesystem::path& file) {
    struct statvfs about {};
    // A failed query counts as "not full", so why_not_stored falls through to its general
    // sentence.
    if (::statvfs(file.parent_path().c_str(), &about) != 0) return false;
    // Some file systems count no inodes at all (f_files 0): only a count that ran out means full.
    return about.f_bavail == 0 || (about.f_files > 0 && about.f_favail == 0);
}

}  // namespace purrl::platform
