#pragma once

// Surround recordings (3.0, 5.1, 7.1 ...) mixed down to stereo: front channels to their side,
// the centre to both, rear and side channels to their side a little quieter, the low-frequency
// channel left out. Each side is scaled by the sum of its weights, so the mix never clips.

#include <cstdint>
#include <span>
#include <vector>

namespace purrl::platform::audio {

enum class Speaker { front_left, front_right, centre, rear_left, rear_right, low_frequency, unknown };

// Appends the stereo mix of interleaved frames laid out as layout says, one speaker a channel.
void mix_to_stereo(std::span<const std::int16_t> frames, std::span<const Speaker> layout,
                   std::vector<std::int16_t>& out);

}  // namespace purrl::platform::audio
