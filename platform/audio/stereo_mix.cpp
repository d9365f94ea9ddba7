/*
 * Turns interleaved 16-bit frames into stereo by weighted sums. Each channel's left and right
 * weights are worked out once per call, then every whole frame is summed with them and divided by
 * the side's total. Nothing is kept between calls.
 */
#include "platform/audio/stereo_mix.h"

#include <cmath>

namespace purrl::platform::audio {
namespace {

struct Weights {
    float left, right;
};

Weights weights_of(Speaker speaker) {
    constexpr float HALF_POWER = 0.7071f;
    switch (speaker) {
        case Speaker::front_left: return {1, 0};
        case Speaker::front_right: return {0, 1};
        case Speaker::centre: return {HALF_POWER, HALF_POWER};
        case Speaker::rear_left: return {HALF_POWER, 0};
        case Speaker::rear_right: return {0, HALF_POWER};
        case Speaker::low_frequency: return {0, 0};
        case Speaker::unknown: break;
    }
    return {0.5f, 0.5f};
}

}  // namespace

void mix_to_stereo(std::span<const std::int16_t> frames, std::span<const Speaker> layout,
                   std::vector<std::int16_t>& out) {
    const std::size_t channels = layout.size();
    if (channels == 0) return;
    std::vector<Weights> weights;
    Weights total{0, 0};
    for (Speaker speaker : layout) {
        weights.push_back(weights_of(speaker));
        total.left += weights.back().left;
        total.right += weights.back().right;
    }
    // A layout with nothing on one side (a lone centre) plays the same on both.
    if (total.left == 0 || total.right == 0) {
        // This also keeps a zero total out of the divisions below, as for a layout with only a
        // low-frequency channel.
        for (auto& w : weights) w = {0.5f, 0.5f};
        total = {0.5f * float(channels), 0.5f * float(channels)};
    }
    // An incomplete last frame is left out: 20 samples in 6 channels give three frames, and two
    // samples are ignored.
    for (std::size_t at = 0; at + channels <= frames.size(); at += channels) {
        float left = 0, right = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            left += weights[c].left * frames[at + c];
            right += weights[c].right * frames[at + c];
        }
        // With front left, front right and centre, the left total is 1.7071. Two samples of 32767
        // sum to about 55937 and divide back to 32767, within the 16-bit range.
        out.push_back(static_cast<std::int16_t>(std::lrint(left / total.left)));
        out.push_back(static_cast<std::int16_t>(std::lrint(right / total.right)));
    }
}

}  // namespace purrl::platform::audio
