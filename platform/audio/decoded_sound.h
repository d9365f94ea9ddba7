#pragma once

// A recording decoded to 16-bit samples in memory, ready for any audio output.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/audio/recording_bytes.h"

namespace purrl::platform::audio {

// The fastest rate the sound server takes; a recording beyond it is refused, not resampled.
constexpr int MAX_SAMPLE_RATE = 384'000;

struct DecodedSound {
    int sample_rate = 0;
    int channels = 0;                   // one or two; wider recordings are mixed down to two
    std::vector<std::int16_t> samples;  // interleaved, channels per frame

    double seconds() const { return channels && sample_rate ? double(samples.size()) / channels / sample_rate : 0; }
    std::size_t bytes() const { return samples.size() * sizeof(std::int16_t); }
};

// How much of a recording is decoded: its first seconds, and no more samples than fit in bytes,
// so that a fast rate cannot make a short file fill memory.
struct SoundLimits {
    double seconds = 10.0;
    std::size_t bytes = std::size_t(4) << 20;
};

// Decodes the sound track of an .m4a file, AAC or Apple Lossless, within the limits. Absent when
// the file cannot be read or holds no sound track this decoder knows; a file damaged part-way
// gives the sound up to the damage. The work is bounded by the limits, whatever the file's tables
// claim: frames that bring no sound end the decoding.
std::optional<DecodedSound> decode_m4a(const std::filesystem::path& path, const SoundLimits& limits = {});
std::optional<DecodedSound> decode_m4a(RecordingBytes& file, const SoundLimits& limits = {});

}  // namespace purrl::platform::audio
