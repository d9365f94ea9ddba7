#include "platform/audio/decoded_sound.h"

#include <neaacdec.h>

#include <fstream>
#include <memory>

#include "platform/audio/mp4_audio_track.h"

namespace purrl::platform::audio {
namespace {

// An AAC frame holds at most 768 bytes a channel; anything far larger is not a frame.
constexpr std::uint32_t MAX_FRAME_BYTES = 64 * 1024;

struct DecoderClose {
    void operator()(void* decoder) const { NeAACDecClose(static_cast<NeAACDecHandle>(decoder)); }
};
using Decoder = std::unique_ptr<void, DecoderClose>;

Decoder open_decoder(std::vector<std::uint8_t>& config) {
    Decoder decoder(NeAACDecOpen());
    if (!decoder) return nullptr;
    NeAACDecConfigurationPtr settings = NeAACDecGetCurrentConfiguration(decoder.get());
    settings->outputFormat = FAAD_FMT_16BIT;
    settings->downMatrix = 1;  // surround recordings come out as stereo
    if (!NeAACDecSetConfiguration(decoder.get(), settings)) return nullptr;
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (config.empty() ||
        NeAACDecInit2(decoder.get(), config.data(), static_cast<unsigned long>(config.size()), &rate, &channels) < 0)
        return nullptr;
    return decoder;
}

}  // namespace

std::optional<DecodedSound> decode_m4a(const std::filesystem::path& path, double max_seconds) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const auto movie = read_movie_box(file);
    if (!movie) return std::nullopt;
    auto track = find_audio_track(*movie);
    if (!track) return std::nullopt;
    Decoder decoder = open_decoder(track->decoder_config);
    if (!decoder) return std::nullopt;

    DecodedSound sound;
    std::vector<unsigned char> coded;
    for (const CodedFrame& frame : track->frames) {
        if (frame.size == 0 || frame.size > MAX_FRAME_BYTES) break;
        coded.resize(frame.size);
        file.clear();
        file.seekg(static_cast<std::streamoff>(frame.offset));
        if (!file.read(reinterpret_cast<char*>(coded.data()), frame.size)) break;
        NeAACDecFrameInfo info{};
        const auto* pcm = static_cast<const std::int16_t*>(
            NeAACDecDecode(decoder.get(), &info, coded.data(), static_cast<unsigned long>(coded.size())));
        if (info.error != 0) break;
        if (!pcm || info.samples == 0) continue;  // the decoder's start-up delay
        const int channels = info.channels;
        const int rate = static_cast<int>(info.samplerate);
        if (channels < 1 || channels > 2 || rate <= 0) break;
        if (sound.channels == 0) {
            sound.channels = channels;
            sound.sample_rate = rate;
        } else if (channels != sound.channels || rate != sound.sample_rate) {
            break;
        }
        sound.samples.insert(sound.samples.end(), pcm, pcm + info.samples);
        if (sound.seconds() >= max_seconds) break;
    }
    if (sound.samples.empty()) return std::nullopt;
    const auto limit = static_cast<std::size_t>(max_seconds * sound.sample_rate) * sound.channels;
    if (sound.samples.size() > limit) sound.samples.resize(limit);
    return sound;
}

}  // namespace purrl::platform::audio
