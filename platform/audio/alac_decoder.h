#pragma once

// Apple Lossless (ALAC) frames decoded to 16-bit samples: the format a user's own .m4a may hold
// when it was ripped or exported losslessly. Mono and stereo, 16- to 32-bit; deeper samples keep
// their top 16 bits. Every read stays inside the frame it was given, and a frame that does not
// add up is refused rather than half-decoded.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace purrl::platform::audio {

// The decoder set-up that an MP4 file keeps beside its frames (the "magic cookie").
struct AlacConfig {
    std::uint32_t frame_length = 0;  // samples a channel in a whole frame
    std::uint8_t bit_depth = 0;
    std::uint8_t rice_history_mult = 0;
    std::uint8_t rice_initial_history = 0;
    std::uint8_t rice_limit = 0;
    std::uint8_t channels = 0;
    std::uint32_t sample_rate = 0;

    // The most bytes a frame of this set-up can take: every sample stored as it is, plus headers.
    std::uint32_t largest_frame_bytes() const;
};

// Reads the 24-byte set-up; absent when it is short or describes something this decoder cannot
// play (more than two channels, an unknown bit depth, frames beyond 64 Ki samples).
std::optional<AlacConfig> read_alac_config(std::span<const std::uint8_t> bytes);

class AlacDecoder {
public:
    explicit AlacDecoder(const AlacConfig& config);

    // Appends the frame's samples, interleaved, to out; false (and out untouched) when the frame
    // is damaged or uses what a plain recording never does (coupling or multi-channel elements).
    bool decode_frame(std::span<const std::uint8_t> frame, std::vector<std::int16_t>& out);

private:
    AlacConfig config_;
    std::vector<std::int32_t> residuals_;
    std::vector<std::int32_t> mixed_[2];
    std::vector<std::uint32_t> low_bits_[2];
    std::vector<std::int16_t> frame_samples_;
};

}  // namespace purrl::platform::audio
