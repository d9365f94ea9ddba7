// Any bytes as Apple Lossless: the first 24 are the decoder's set-up, the rest frames, each led by
// two bytes of its length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/alac_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace purrl::platform::audio;
    const std::span<const std::uint8_t> input(data, size);
    if (size < 24) return 0;
    const auto config = read_alac_config(input.first(24));
    if (!config) return 0;
    AlacDecoder decoder(*config);
    std::vector<std::int16_t> out;
    for (auto rest = input.subspan(24); rest.size() >= 2;) {
        const std::size_t length = std::min<std::size_t>(rest[0] << 8 | rest[1], rest.size() - 2);
        const std::size_t before = out.size();
        if (decoder.decode_frame(rest.subspan(2, length), out) &&
            out.size() - before > std::size_t(config->frame_length) * config->channels)
            __builtin_trap();  // more than a frame holds
        rest = rest.subspan(2 + length);
    }
    return 0;
}
