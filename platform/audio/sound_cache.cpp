/*
 * Keeps decoded sounds in a list ordered by last use and finds them by path, size and modification
 * time. A caller takes a FileVersion, asks find, and after a miss hands the decoded result to
 * keep, which evicts from the back. The byte total changes with each insertion and removal, so it
 * stays equal to the sum over the list.
 */
#include "platform/audio/sound_cache.h"

namespace purrl::platform::audio {
namespace {

// What an entry costs besides its samples, so that a folder of undecodable files is bounded too.
std::size_t cost_of(const FileVersion& file, const DecodedSound* sound) {
    return 256 + file.path.native().size() + (sound ? sound->bytes() : 0);
}

}  // namespace

std::optional<FileVersion> FileVersion::of(const std::filesystem::path& path) {
    std::error_code error;
    // The link itself is looked at, not its target, so a symbolic link to a plain file is refused
    // too.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::regular) return std::nullopt;
    FileVersion version{path, std::filesystem::file_size(path, error), {}};
    if (error) return std::nullopt;
    version.modified = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return version;
}

std::optional<std::shared_ptr<const DecodedSound>> SoundCache::find(const FileVersion& file) {
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->file.path != file.path) continue;
        if (entry->file == file) {
            entries_.splice(entries_.begin(), entries_, entry);
            return entry->sound;
        }
        bytes_ -= entry->bytes;
        entries_.erase(entry);
        break;
    }
    return std::nullopt;
}

void SoundCache::keep(const FileVersion& file, std::shared_ptr<const DecodedSound> sound) {
    find(file);  // drops an older version of the same file
    // A match was just moved to the front by find, so looking at the front is enough.
    if (!entries_.empty() && entries_.front().file == file) return;
    const std::size_t bytes = cost_of(file, sound.get());
    // Refused before insertion; otherwise the loop below would empty the whole cache for it.
    if (bytes > max_bytes_) return;
    entries_.push_front({file, std::move(sound), bytes});
    bytes_ += bytes;
    while (bytes_ > max_bytes_) {
        bytes_ -= entries_.back().bytes;
        entries_.pop_back();
    }
}

}  // namespace purrl::platform::audio
