#pragma once

// A recording decoded to 16-bit samples in memory, ready for any audio output.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace purrl::platform::audio {

struct DecodedSound {
    int sample_rate = 0;
    int channels = 0;                   // one or two; wider recordings are mixed down to two
    std::vector<std::int16_t> samples;  // interleaved, channels per frame

    double seconds() const { return channels && sample_rate ? double(samples.size()) / channels / sample_rate : 0; }
};

// Decodes the sound track of an .m4a file, AAC or Apple Lossless, at most its first max_seconds.
// Absent when the file cannot be read or holds no sound track this decoder knows; a file damaged
// part-way gives the sound up to the damage.
std::optional<DecodedSound> decode_m4a(const std::filesystem::path& path, double max_seconds);

}  // namespace purrl::platform::audio
