#pragma once

// Decoded recordings kept for the next time the same file is played. A file is decoded again
// when its size or modification time changes, so a recording replaced while the program runs is
// heard as it is now. Only the most recently used few are kept.

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>

#include "platform/audio/decoded_sound.h"

namespace purrl::platform::audio {

class SoundCache {
public:
    SoundCache(std::size_t capacity, double max_seconds) : capacity_(capacity), max_seconds_(max_seconds) {}

    // The file's sound; null when it cannot be decoded (remembered too, until the file changes).
    std::shared_ptr<const DecodedSound> get(const std::filesystem::path& path);

    std::size_t decodes() const { return decodes_; }  // how many times a file was decoded

private:
    struct Entry {
        std::filesystem::path path;
        std::uintmax_t size;
        std::filesystem::file_time_type modified;
        std::shared_ptr<const DecodedSound> sound;
    };
    std::size_t capacity_;
    double max_seconds_;
    std::list<Entry> entries_;  // most recently used first
    std::size_t decodes_ = 0;
};

}  // namespace purrl::platform::audio
