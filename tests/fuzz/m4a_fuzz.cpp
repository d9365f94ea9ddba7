// Any bytes as an .m4a file: the MP4 reader, then whichever decoder its sound track names.

#include <cstddef>
#include <cstdint>

#include "platform/audio/decoded_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace purrl::platform::audio;
    MemoryBytes bytes({data, size});
    // Short limits keep each run quick: the frames read, the bytes read and the samples kept all scale
    // with them, and a few frames of either codec are enough to reach every path of the decoders.
    constexpr std::size_t MOST_BYTES = 8 * 1024;
    if (const auto sound = decode_m4a(bytes, {.seconds = 0.1, .bytes = MOST_BYTES})) {
        if (sound->bytes() > MOST_BYTES || sound->channels < 1 || sound->channels > 2 ||
            sound->samples.size() % std::size_t(sound->channels) != 0)
            __builtin_trap();
    }
    return 0;
}
