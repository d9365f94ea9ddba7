/*
 * Decides which real file a settings path stands for, or why it is refused. A plain path is judged
 * as it stands and may be absent; a link is resolved to its end and must lead to an existing
 * regular file of this user inside the home folder. Both kinds have to keep within the size limit.
 * A refusal carries an empty path and a message that starts with the path asked for.
 */
#include "platform/settings/settings_target.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/files/regular_file.h"

namespace purrl::platform {
namespace {

std::filesystem::path canonical_or_empty(const std::filesystem::path& path) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return {};
    return resolved;
}

// An absolute HOME that does not resolve gives an empty path, without turning to the account's
// entry; link_target then refuses the link.
std::filesystem::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return canonical_or_empty(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir == '/')
        return canonical_or_empty(entry->pw_dir);
    return {};
}

// Compares text only, so both paths must already be canonical. The closing slash keeps
// /home/cats/x out of /home/cat; the root gets no second one, since no canonical path starts with
// two.
bool inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    const std::string prefix = folder.string() == "/" ? "/" : folder.string() + "/";
    return file.string().rfind(prefix, 0) == 0;
}

SettingsTarget refused(const std::filesystem::path& path, const std::string& why) { return {{}, path.string() + ": " + why}; }

std::optional<std::string> too_large(const struct stat& about, std::size_t largest_file) {
    if (static_cast<unsigned long long>(about.st_size) <= largest_file) return std::nullopt;
    return std::to_string(about.st_size) + " bytes, too large for a settings file";
}

SettingsTarget link_target(const std::filesystem::path& path, std::size_t largest_file) {
    // The link is read once and what it said is what is resolved and named: read twice, a link
    // changed in between would have the message name another file than the one judged.
    std::error_code error;
    const auto named = std::filesystem::read_symlink(path, error);
    if (error) return refused(path, "is a symbolic link that cannot be read: " + error.message() + "; not followed");
    std::string link = "is a symbolic link to " + named.string();
    // A relative link counts from the folder that holds it, not the working folder:
    // /home/cat/.config/a naming ../b leads to /home/cat/b.
    const auto from = named.is_absolute() ? named : path.parent_path() / named;
    char resolved[PATH_MAX];
    if (!::realpath(from.c_str(), resolved)) {
        const int reason = errno;
        return refused(path, link + ", which " + (reason == ENOENT ? "does not exist" : std::strerror(reason)) + "; not followed");
    }
    const std::filesystem::path target = resolved;
    // The resolved path joins the message only when it differs from the link's own words, as with
    // a relative link.
    if (target != named) link += " (" + target.string() + ")";
    struct stat about {};
    if (::stat(target.c_str(), &about) != 0) return refused(path, link + ": " + std::strerror(errno) + "; not followed");
    if (!S_ISREG(about.st_mode)) return refused(path, link + ", which " + files::not_a_regular_file(target).value_or("is not a file") + "; not followed");
    if (about.st_uid != ::getuid())
        return refused(path, link + ", a file of another account (uid " + std::to_string(about.st_uid) + "); not followed");
    if (const auto home = home_folder(); !inside(target, home))
        return refused(path, link + ", outside the home folder " + (home.empty() ? std::string("(none)") : home.string()) + "; not followed");
    if (const auto size = too_large(about, largest_file)) return refused(path, link + ": " + *size);
    return {target, std::nullopt};
}

}  // namespace

SettingsTarget settings_target(const std::filesystem::path& path, std::size_t largest_file) {
    struct stat about {};
    if (::lstat(path.c_str(), &about) != 0) {
        // No file yet is fine. A link to nothing does not end here, since lstat finds the link
        // itself.
        if (errno == ENOENT) return {path, std::nullopt};
        return refused(path, std::strerror(errno));
    }
    if (S_ISLNK(about.st_mode)) return link_target(path, largest_file);
    if (!S_ISREG(about.st_mode)) return refused(path, files::not_a_regular_file(path).value_or("is not a file"));
    if (const auto size = too_large(about, largest_file)) return refused(path, *size);
    return {path, std::nullopt};
}

}  // namespace purrl::platform
