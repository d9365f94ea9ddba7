// AAC goes to Debian's faad2 and Apple Lossless to our own small decoder. FFmpeg's libraries would
// decode both, but loading them alone adds about 18 MB to the program's resident memory (they pull
// in every codec Debian builds them with), where these two add under 3 MB even to a bare program.

#include "platform/audio/decoded_sound.h"

#include <neaacdec.h>

#include <fstream>
#include <memory>
#include <span>

#include "platform/audio/alac_decoder.h"
#include "platform/audio/mp4_audio_track.h"

namespace purrl::platform::audio {
namespace {

// An AAC frame holds at most 768 bytes a channel; anything far larger is not a frame.
constexpr std::uint32_t MAX_AAC_FRAME_BYTES = 64 * 1024;

struct DecoderClose {
    void operator()(void* decoder) const { NeAACDecClose(static_cast<NeAACDecHandle>(decoder)); }
};
using FaadHandle = std::unique_ptr<void, DecoderClose>;

// AAC through faad2. Each frame's rate and channels must match the first frame's.
class AacFrames {
public:
    explicit AacFrames(std::vector<std::uint8_t>& config) {
        FaadHandle decoder(NeAACDecOpen());
        if (!decoder) return;
        NeAACDecConfigurationPtr settings = NeAACDecGetCurrentConfiguration(decoder.get());
        settings->outputFormat = FAAD_FMT_16BIT;
        settings->downMatrix = 1;  // surround recordings come out as stereo
        if (!NeAACDecSetConfiguration(decoder.get(), settings)) return;
        unsigned long rate = 0;
        unsigned char channels = 0;
        if (config.empty() ||
            NeAACDecInit2(decoder.get(), config.data(), static_cast<unsigned long>(config.size()), &rate, &channels) < 0)
            return;
        decoder_ = std::move(decoder);
    }

    bool ready() const { return decoder_ != nullptr; }
    std::uint32_t largest_frame_bytes() const { return MAX_AAC_FRAME_BYTES; }

    bool decode(std::span<unsigned char> coded, DecodedSound& sound) {
        NeAACDecFrameInfo info{};
        const auto* pcm = static_cast<const std::int16_t*>(
            NeAACDecDecode(decoder_.get(), &info, coded.data(), static_cast<unsigned long>(coded.size())));
        if (info.error != 0) return false;
        if (!pcm || info.samples == 0) return true;  // the decoder's start-up delay
        const int channels = info.channels;
        const int rate = static_cast<int>(info.samplerate);
        if (channels < 1 || channels > 2 || rate <= 0) return false;
        if (sound.channels == 0) {
            sound.channels = channels;
            sound.sample_rate = rate;
        } else if (channels != sound.channels || rate != sound.sample_rate) {
            return false;
        }
        sound.samples.insert(sound.samples.end(), pcm, pcm + info.samples);
        return true;
    }

private:
    FaadHandle decoder_;
};

// Apple Lossless through our own decoder; rate and channels come from the set-up.
class AlacFrames {
public:
    explicit AlacFrames(const std::vector<std::uint8_t>& config) {
        if (auto read = read_alac_config(config)) {
            config_ = *read;
            decoder_.emplace(*read);
        }
    }

    bool ready() const { return decoder_.has_value(); }
    std::uint32_t largest_frame_bytes() const { return config_.largest_frame_bytes(); }

    bool decode(std::span<unsigned char> coded, DecodedSound& sound) {
        sound.channels = config_.channels;
        sound.sample_rate = static_cast<int>(config_.sample_rate);
        return decoder_->decode_frame(coded, sound.samples);
    }

private:
    AlacConfig config_;
    std::optional<AlacDecoder> decoder_;
};

// Reads and decodes frame after frame until the limit, the end, or the first damaged frame.
template <typename Frames>
std::optional<DecodedSound> decode_frames(std::ifstream& file, const Mp4AudioTrack& track, Frames& frames,
                                          double max_seconds) {
    if (!frames.ready()) return std::nullopt;
    DecodedSound sound;
    std::vector<unsigned char> coded;
    for (const CodedFrame& frame : track.frames) {
        if (frame.size == 0 || frame.size > frames.largest_frame_bytes()) break;
        coded.resize(frame.size);
        file.clear();
        file.seekg(static_cast<std::streamoff>(frame.offset));
        if (!file.read(reinterpret_cast<char*>(coded.data()), frame.size)) break;
        if (!frames.decode(coded, sound)) break;
        if (sound.seconds() >= max_seconds) break;
    }
    if (sound.samples.empty()) return std::nullopt;
    const auto limit = static_cast<std::size_t>(max_seconds * sound.sample_rate) * sound.channels;
    if (sound.samples.size() > limit) sound.samples.resize(limit);
    return sound;
}

}  // namespace

std::optional<DecodedSound> decode_m4a(const std::filesystem::path& path, double max_seconds) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    const auto movie = read_movie_box(file);
    if (!movie) return std::nullopt;
    auto track = find_audio_track(*movie);
    if (!track) return std::nullopt;
    if (track->codec == AudioCodec::alac) {
        AlacFrames frames(track->decoder_config);
        return decode_frames(file, *track, frames, max_seconds);
    }
    AacFrames frames(track->decoder_config);
    return decode_frames(file, *track, frames, max_seconds);
}

}  // namespace purrl::platform::audio
