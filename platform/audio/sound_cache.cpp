#include "platform/audio/sound_cache.h"

namespace purrl::platform::audio {

std::shared_ptr<const DecodedSound> SoundCache::get(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return nullptr;

    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->path != path) continue;
        if (entry->size == size && entry->modified == modified) {
            entries_.splice(entries_.begin(), entries_, entry);
            return entry->sound;
        }
        entries_.erase(entry);
        break;
    }

    ++decodes_;
    std::shared_ptr<const DecodedSound> sound;
    if (auto decoded = decode_m4a(path, max_seconds_)) sound = std::make_shared<const DecodedSound>(std::move(*decoded));
    entries_.push_front({path, size, modified, sound});
    if (entries_.size() > capacity_) entries_.pop_back();
    return sound;
}

}  // namespace purrl::platform::audio
