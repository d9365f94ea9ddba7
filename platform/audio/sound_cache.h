#pragma once

// Decoded recordings kept for the next time the same file is played. A file is decoded again
// when its size or modification time changes, so a recording replaced while the program runs is
// heard as it is now. The most recently used are kept, up to a number of bytes of samples.

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>

#include "platform/audio/decoded_sound.h"

namespace purrl::platform::audio {

// What tells one version of a file from the next; absent when the path is not a plain file.
struct FileVersion {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;

    static std::optional<FileVersion> of(const std::filesystem::path& path);
    bool operator==(const FileVersion&) const = default;
};

class SoundCache {
public:
    // A sound larger than max_bytes is never kept.
    explicit SoundCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}

    // The sound kept for this version of a file, if any: nothing when it was never decoded, a
    // null sound when it could not be.
    std::optional<std::shared_ptr<const DecodedSound>> find(const FileVersion& file);
    // Keeps a sound decoded elsewhere, pushing out the least recently used beyond the budget.
    void keep(const FileVersion& file, std::shared_ptr<const DecodedSound> sound);

    std::size_t bytes() const { return bytes_; }  // what the kept entries take

private:
    struct Entry {
        FileVersion file;
        std::shared_ptr<const DecodedSound> sound;
        std::size_t bytes;
    };
    std::size_t max_bytes_;
    std::list<Entry> entries_;  // most recently used first
    std::size_t bytes_ = 0;
};

}  // namespace purrl::platform::audio
