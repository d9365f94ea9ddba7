#pragma once

// Finds the first sound track of an MP4 (.m4a) file: its codec (AAC or Apple Lossless), its decoder
// set-up and where each of its coded frames lies in the file. Only the boxes a plain audio file needs are read; anything
// malformed or out of bounds makes the whole file unreadable rather than half-read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/recording_bytes.h"

namespace purrl::platform::audio {

struct CodedFrame {
    std::uint64_t offset = 0;  // from the start of the file
    std::uint32_t size = 0;
};

enum class AudioCodec { aac, alac };

struct Mp4AudioTrack {
    AudioCodec codec = AudioCodec::aac;
    std::uint8_t object_type = 0;               // AAC only: 0x40 is MPEG-4 audio
    std::vector<std::uint8_t> decoder_config;   // AAC: the AudioSpecificConfig; ALAC: its 24-byte set-up
    std::vector<CodedFrame> frames;             // in playing order
};

// The movie box ("moov") of a file, which describes its tracks; absent when there is none or it is
// larger than any sound file needs.
std::optional<std::vector<std::uint8_t>> read_movie_box(RecordingBytes& file);

// The sound track described by the payload of a movie box; absent when it has none that can be read.
// Only its first `most_frames` frames are listed: a decoder that can use no more asks for no more,
// however many the tables claim.
std::optional<Mp4AudioTrack> find_audio_track(std::span<const std::uint8_t> movie,
                                              std::size_t most_frames = SIZE_MAX);

}  // namespace purrl::platform::audio
