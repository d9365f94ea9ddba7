// AAC goes to Debian's faad2 and Apple Lossless to our own small decoder. FFmpeg's libraries would
// decode both, but loading them alone adds about 18 MB to the program's resident memory (they pull
// in every codec Debian builds them with), where these two add under 3 MB even to a bare program.

#include "platform/audio/decoded_sound.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/alac_decoder.h"
#include "platform/audio/mp4_audio_track.h"
#include "platform/audio/stereo_mix.h"

namespace purrl::platform::audio {
namespace {

// An AAC frame holds at most 768 bytes a channel; anything far larger is not a frame.
constexpr std::uint32_t MAX_AAC_FRAME_BYTES = 64 * 1024;
// A decoder's start-up delay gives a frame or two without sound; more is not a recording.
constexpr int MAX_SOUNDLESS_FRAMES = 8;

struct DecoderClose {
    void operator()(void* decoder) const { NeAACDecClose(static_cast<NeAACDecHandle>(decoder)); }
};
using FaadHandle = std::unique_ptr<void, DecoderClose>;

Speaker speaker_at(unsigned char position) {
    switch (position) {
        case FRONT_CHANNEL_LEFT: return Speaker::front_left;
        case FRONT_CHANNEL_RIGHT: return Speaker::front_right;
        case FRONT_CHANNEL_CENTER:
        case BACK_CHANNEL_CENTER: return Speaker::centre;
        case SIDE_CHANNEL_LEFT:
        case BACK_CHANNEL_LEFT: return Speaker::rear_left;
        case SIDE_CHANNEL_RIGHT:
        case BACK_CHANNEL_RIGHT: return Speaker::rear_right;
        case LFE_CHANNEL: return Speaker::low_frequency;
        default: return Speaker::unknown;
    }
}

// AAC through faad2. Each frame's rate and channels must match the first frame's; more than two
// channels are mixed down to stereo.
class AacFrames {
public:
    explicit AacFrames(std::vector<std::uint8_t>& config) {
        FaadHandle decoder(NeAACDecOpen());
        if (!decoder) return;
        NeAACDecConfigurationPtr settings = NeAACDecGetCurrentConfiguration(decoder.get());
        settings->outputFormat = FAAD_FMT_16BIT;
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
    bool ended() const { return false; }

    bool decode(std::span<unsigned char> coded, DecodedSound& sound) {
        NeAACDecFrameInfo info{};
        const auto* pcm = static_cast<const std::int16_t*>(
            NeAACDecDecode(decoder_.get(), &info, coded.data(), static_cast<unsigned long>(coded.size())));
        if (info.error != 0) return false;
        if (!pcm || info.samples == 0) return true;  // the decoder's start-up delay
        const int channels = info.channels;
        const int rate = static_cast<int>(info.samplerate);
        if (channels < 1 || rate <= 0 || info.samples % unsigned(channels) != 0) return false;
        if (source_channels_ == 0) {
            source_channels_ = channels;
            sound.channels = std::min(channels, 2);
            sound.sample_rate = rate;
        } else if (channels != source_channels_ || rate != sound.sample_rate) {
            return false;
        }
        const std::span<const std::int16_t> frames(pcm, info.samples);
        if (channels <= 2) {
            sound.samples.insert(sound.samples.end(), frames.begin(), frames.end());
        } else {
            std::vector<Speaker> layout;
            for (int c = 0; c < channels; ++c) layout.push_back(speaker_at(info.channel_position[c]));
            mix_to_stereo(frames, layout, sound.samples);
        }
        return true;
    }

private:
    FaadHandle decoder_;
    int source_channels_ = 0;
};

// Apple Lossless through our own decoder; rate and channels come from the set-up. Only the last
// frame of a recording may be shorter than the rest: after a short one, nothing more is read.
class AlacFrames {
public:
    explicit AlacFrames(const std::vector<std::uint8_t>& config) {
        if (auto read = read_alac_config(config); read && read->sample_rate <= MAX_SAMPLE_RATE) {
            config_ = *read;
            decoder_.emplace(*read);
        }
    }

    bool ready() const { return decoder_.has_value(); }
    std::uint32_t largest_frame_bytes() const { return config_.largest_frame_bytes(); }
    bool ended() const { return ended_; }

    bool decode(std::span<unsigned char> coded, DecodedSound& sound) {
        sound.channels = config_.channels;
        sound.sample_rate = static_cast<int>(config_.sample_rate);
        const std::size_t before = sound.samples.size();
        if (!decoder_->decode_frame(coded, sound.samples)) return false;
        ended_ = sound.samples.size() - before < std::size_t(config_.frame_length) * config_.channels;
        return true;
    }

private:
    AlacConfig config_;
    std::optional<AlacDecoder> decoder_;
    bool ended_ = false;
};

// The most interleaved samples the limits allow at the sound's rate and channels.
std::size_t sample_limit(const DecodedSound& sound, const SoundLimits& limits) {
    if (sound.channels == 0) return SIZE_MAX;  // nothing decoded yet
    const auto by_time = static_cast<std::size_t>(limits.seconds * sound.sample_rate) * std::size_t(sound.channels);
    const std::size_t by_bytes = limits.bytes / sizeof(std::int16_t) / std::size_t(sound.channels) *
                                 std::size_t(sound.channels);
    return std::min(by_time, by_bytes);
}

// Reads and decodes frame after frame until the limit, the end, the first damaged frame, or
// frames that bring no sound. The bytes read are bounded as well: twice the samples' bytes
// (no frame stores a sample in more than 32 bits) and a frame's worth of slack.
template <typename Frames>
std::optional<DecodedSound> decode_frames(RecordingBytes& file, const Mp4AudioTrack& track, Frames& frames,
                                          const SoundLimits& limits) {
    if (!frames.ready()) return std::nullopt;
    DecodedSound sound;
    std::vector<unsigned char> coded;
    std::uint64_t bytes_left = 2 * std::uint64_t(limits.bytes) + frames.largest_frame_bytes();
    int soundless = 0;
    for (const CodedFrame& frame : track.frames) {
        if (frame.size == 0 || frame.size > frames.largest_frame_bytes() || frame.size > bytes_left) break;
        bytes_left -= frame.size;
        coded.resize(frame.size);
        if (!file.read_at(frame.offset, coded)) break;
        const std::size_t before = sound.samples.size();
        if (!frames.decode(coded, sound)) break;
        if (sound.sample_rate > MAX_SAMPLE_RATE) return std::nullopt;
        if (sound.samples.size() == before && ++soundless > MAX_SOUNDLESS_FRAMES) break;
        if (sound.samples.size() >= sample_limit(sound, limits) || frames.ended()) break;
    }
    if (sound.samples.empty()) return std::nullopt;
    const std::size_t limit = sample_limit(sound, limits);
    if (sound.samples.size() > limit) sound.samples.resize(limit);
    sound.samples.shrink_to_fit();
    return sound;
}

// The most frames decode_frames can read within the limits: every frame but the few soundless ones
// brings a sample at least.
std::size_t frames_within(const SoundLimits& limits) {
    return limits.bytes / sizeof(std::int16_t) + MAX_SOUNDLESS_FRAMES + 1;
}

}  // namespace

std::optional<DecodedSound> decode_m4a(RecordingBytes& file, const SoundLimits& limits) {
    const auto movie = read_movie_box(file);
    if (!movie) return std::nullopt;
    auto track = find_audio_track(*movie, frames_within(limits));
    if (!track) return std::nullopt;
    if (track->codec == AudioCodec::alac) {
        AlacFrames frames(track->decoder_config);
        return decode_frames(file, *track, frames, limits);
    }
    AacFrames frames(track->decoder_config);
    return decode_frames(file, *track, frames, limits);
}

std::optional<DecodedSound> decode_m4a(const std::filesystem::path& path, const SoundLimits& limits) {
    const auto file = open_recording(path);
    if (!file) return std::nullopt;
    return decode_m4a(*file, limits);
}

}  // namespace purrl::platform::audio
