/*
 * Tests the path again after a failed store and words the first cause that fits: a folder in its
 * place, its parent folder, then the file itself.
 */
#include "platform/store_failure.h"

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
    // A file that does not exist yet is no obstacle, so its permissions are asked about only when
    // it is there.
    if (std::filesystem::exists(file, error) && ::access(file.c_str(), R_OK | W_OK) != 0) return std::strerror(errno);
    return "the file could not be written";
}

}  // namespace purrl::platform
