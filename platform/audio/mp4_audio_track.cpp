#include "platform/audio/mp4_audio_track.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

namespace purrl::platform::audio {
namespace {

// A movie box of a few seconds of sound is a few kilobytes; refuse anything absurd before reading it.
constexpr std::uint64_t MAX_MOVIE_BOX_BYTES = 16u << 20;
// A million AAC frames is hours of sound; a table claiming more is not a sound file of ours.
constexpr std::uint32_t MAX_FRAMES = 1u << 20;
// A sound file has a handful of boxes before its movie box; thousands of tiny ones are not one.
constexpr int MAX_TOP_LEVEL_BOXES = 4096;

struct Malformed {};

// Big-endian reads that never leave the bytes they were given.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t left() const { return bytes_.size() - at_; }
    void skip(std::uint64_t count) {
        need(count);
        at_ += count;
    }
    std::span<const std::uint8_t> take(std::uint64_t count) {
        need(count);
        auto part = bytes_.subspan(at_, count);
        at_ += count;
        return part;
    }
    std::uint64_t number(int width) {
        std::uint64_t value = 0;
        for (std::uint8_t byte : take(width)) value = (value << 8) | byte;
        return value;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::string_view four_cc() {
        auto code = take(4);
        return {reinterpret_cast<const char*>(code.data()), code.size()};
    }

private:
    void need(std::uint64_t count) const {
        if (count > left()) throw Malformed{};
    }
    std::span<const std::uint8_t> bytes_;
    std::uint64_t at_ = 0;
};

using BoxVisitor = std::function<void(std::string_view type, std::span<const std::uint8_t> body)>;

// Calls visit for each box laid end to end in bytes.
void for_each_box(std::span<const std::uint8_t> bytes, const BoxVisitor& visit) {
    Bytes reader(bytes);
    while (reader.left() >= 8) {
        std::uint64_t size = reader.u32();
        const auto type = reader.four_cc();
        std::uint64_t header = 8;
        if (size == 1) {
            size = reader.u64();
            header = 16;
        } else if (size == 0) {
            size = header + reader.left();
        }
        if (size < header) throw Malformed{};
        visit(type, reader.take(size - header));
    }
}

std::optional<std::span<const std::uint8_t>> child(std::span<const std::uint8_t> bytes, std::string_view wanted) {
    std::optional<std::span<const std::uint8_t>> found;
    for_each_box(bytes, [&](std::string_view type, std::span<const std::uint8_t> body) {
        if (!found && type == wanted) found = body;
    });
    return found;
}

std::span<const std::uint8_t> required_child(std::span<const std::uint8_t> bytes, std::string_view wanted) {
    auto found = child(bytes, wanted);
    if (!found) throw Malformed{};
    return *found;
}

// The length field of an MPEG-4 descriptor: seven bits a byte, at most four bytes.
std::uint32_t descriptor_length(Bytes& reader) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = reader.u8();
        length = (length << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return length;
    }
    throw Malformed{};
}

// The elementary stream descriptor ("esds"): the codec and its AudioSpecificConfig.
void read_stream_descriptor(std::span<const std::uint8_t> esds, Mp4AudioTrack& track) {
    Bytes reader(esds);
    reader.skip(4);  // version and flags
    if (reader.u8() != 0x03) throw Malformed{};
    Bytes stream(reader.take(descriptor_length(reader)));
    stream.skip(2);  // ES_ID
    const std::uint8_t flags = stream.u8();
    if (flags & 0x80) stream.skip(2);              // depends on another stream
    if (flags & 0x40) stream.skip(stream.u8());    // URL
    if (flags & 0x20) stream.skip(2);              // OCR stream
    if (stream.u8() != 0x04) throw Malformed{};
    Bytes config(stream.take(descriptor_length(stream)));
    track.object_type = config.u8();
    config.skip(12);  // stream type, buffer size, bit rates
    if (config.u8() != 0x05) throw Malformed{};
    const auto specific = config.take(descriptor_length(config));
    track.decoder_config.assign(specific.begin(), specific.end());
}

// The ALAC set-up box ("alac" inside the entry, or inside its QuickTime "wave"): a version and
// flags, then the set-up itself.
void read_alac_setup(std::span<const std::uint8_t> children, Mp4AudioTrack& track) {
    auto setup = child(children, "alac");
    if (!setup) setup = child(required_child(children, "wave"), "alac");
    if (!setup) throw Malformed{};
    Bytes reader(*setup);
    reader.skip(4);
    const auto config = reader.take(24);
    track.decoder_config.assign(config.begin(), config.end());
}

// The first sample description must be MPEG-4 audio ("mp4a") or Apple Lossless ("alac").
void read_sample_description(std::span<const std::uint8_t> stsd, Mp4AudioTrack& track) {
    Bytes reader(stsd);
    reader.skip(8);  // version, flags, entry count
    std::optional<std::span<const std::uint8_t>> entry;
    for_each_box(reader.take(reader.left()), [&](std::string_view type, std::span<const std::uint8_t> body) {
        if (entry) return;
        if (type == "mp4a" || type == "alac") {
            entry = body;
            track.codec = type == "alac" ? AudioCodec::alac : AudioCodec::aac;
        }
    });
    if (!entry) throw Malformed{};
    Bytes fields(*entry);
    fields.skip(8);  // reserved, data reference index
    const std::uint16_t version = fields.u16();
    fields.skip(18);  // revision, vendor, channels, sample size, compression, packet size, rate
    // QuickTime's later sound descriptions carry more fields before the child boxes.
    if (version == 1) fields.skip(16);
    else if (version == 2) fields.skip(36);
    else if (version != 0) throw Malformed{};
    const auto children = fields.take(fields.left());
    if (track.codec == AudioCodec::alac) return read_alac_setup(children, track);
    auto esds = child(children, "esds");
    if (!esds) esds = child(required_child(children, "wave"), "esds");
    if (!esds) throw Malformed{};
    read_stream_descriptor(*esds, track);
}

// The sample size table: one size shared by every frame, or one size each.
struct FrameSizes {
    std::uint32_t common = 0;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> each;  // when common is 0: the first sizes, as many as were asked for
    std::uint32_t operator[](std::size_t frame) const { return common != 0 ? common : each[frame]; }
};

FrameSizes frame_sizes(std::span<const std::uint8_t> stsz, std::size_t most_frames) {
    Bytes reader(stsz);
    reader.skip(4);
    FrameSizes sizes;
    sizes.common = reader.u32();
    sizes.count = reader.u32();
    if (sizes.common != 0) {
        if (sizes.count > MAX_FRAMES) throw Malformed{};  // no table bounds a shared size
        return sizes;
    }
    if (sizes.count > reader.left() / 4) throw Malformed{};
    sizes.each.resize(std::min<std::size_t>(sizes.count, most_frames));
    for (auto& size : sizes.each) size = reader.u32();
    return sizes;
}

std::vector<std::uint64_t> chunk_offsets(std::span<const std::uint8_t> stbl) {
    const auto narrow = child(stbl, "stco");
    const auto wide = narrow ? std::nullopt : child(stbl, "co64");
    if (!narrow && !wide) throw Malformed{};
    const int width = narrow ? 4 : 8;
    Bytes reader(narrow ? *narrow : *wide);
    reader.skip(4);
    const std::uint32_t count = reader.u32();
    if (count > reader.left() / width) throw Malformed{};
    std::vector<std::uint64_t> offsets(count);
    for (auto& offset : offsets) offset = reader.number(width);
    return offsets;
}

struct ChunkRun {
    std::uint32_t first_chunk;  // counted from 1
    std::uint32_t frames_per_chunk;
};

std::vector<ChunkRun> chunk_runs(std::span<const std::uint8_t> stsc) {
    Bytes reader(stsc);
    reader.skip(4);
    const std::uint32_t count = reader.u32();
    if (count > reader.left() / 12) throw Malformed{};
    std::vector<ChunkRun> runs(count);
    for (auto& run : runs) {
        run.first_chunk = reader.u32();
        run.frames_per_chunk = reader.u32();
        reader.skip(4);  // sample description index
    }
    return runs;
}

// Lays the first `most_frames` frames out chunk by chunk: each chunk holds its run's number of
// frames back to back.
std::vector<CodedFrame> locate_frames(std::span<const std::uint8_t> stbl, std::size_t most_frames) {
    const auto sizes = frame_sizes(required_child(stbl, "stsz"), most_frames);
    const auto offsets = chunk_offsets(stbl);
    const auto runs = chunk_runs(required_child(stbl, "stsc"));
    const std::size_t wanted = std::min<std::size_t>(sizes.count, most_frames);
    std::vector<CodedFrame> frames;
    frames.reserve(wanted);
    std::size_t run = 0;
    for (std::size_t chunk = 0; chunk < offsets.size() && frames.size() < wanted; ++chunk) {
        while (run + 1 < runs.size() && runs[run + 1].first_chunk <= chunk + 1) ++run;
        if (runs.empty() || runs[run].first_chunk > chunk + 1) throw Malformed{};
        std::uint64_t offset = offsets[chunk];
        for (std::uint32_t i = 0; i < runs[run].frames_per_chunk && frames.size() < wanted; ++i) {
            const std::uint32_t size = sizes[frames.size()];
            frames.push_back({offset, size});
            offset += size;
        }
    }
    if (frames.size() != wanted) throw Malformed{};
    return frames;
}

bool is_sound_track(std::span<const std::uint8_t> mdia) {
    auto hdlr = child(mdia, "hdlr");
    if (!hdlr) return false;
    Bytes reader(*hdlr);
    reader.skip(8);  // version, flags, pre-defined
    return reader.four_cc() == "soun";
}

Mp4AudioTrack read_track(std::span<const std::uint8_t> mdia, std::size_t most_frames) {
    const auto stbl = required_child(required_child(mdia, "minf"), "stbl");
    Mp4AudioTrack track;
    read_sample_description(required_child(stbl, "stsd"), track);
    track.frames = locate_frames(stbl, most_frames);
    return track;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_movie_box(RecordingBytes& file) {
    const std::uint64_t end = file.size();
    std::uint64_t at = 0;
    // Each step moves past one top-level box, so a file of a few bytes a box is bounded by its boxes.
    for (int box = 0; box < MAX_TOP_LEVEL_BOXES && end - at >= 8; ++box) {
        const std::uint64_t left = end - at;
        std::array<std::uint8_t, 16> header{};
        if (!file.read_at(at, std::span(header).first(8))) return std::nullopt;
        Bytes fields(header);
        std::uint64_t size = fields.u32();
        const std::string_view type = fields.four_cc();
        std::uint64_t header_size = 8;
        if (size == 1) {
            if (!file.read_at(at + 8, std::span(header).subspan(8, 8))) return std::nullopt;
            size = fields.u64();
            header_size = 16;
        }
        if (size == 0) size = left;  // the last box runs to the end of the file
        if (size < header_size || size > left) return std::nullopt;
        const std::uint64_t body = size - header_size;
        if (type == "moov") {
            if (body > MAX_MOVIE_BOX_BYTES) return std::nullopt;
            std::vector<std::uint8_t> movie(body);
            if (!file.read_at(at + header_size, movie)) return std::nullopt;
            return movie;
        }
        at += size;
    }
    return std::nullopt;
}

std::optional<Mp4AudioTrack> find_audio_track(std::span<const std::uint8_t> movie, std::size_t most_frames) {
    try {
        std::optional<Mp4AudioTrack> found;
        for_each_box(movie, [&](std::string_view type, std::span<const std::uint8_t> trak) {
            if (found || type != "trak") return;
            auto mdia = child(trak, "mdia");
            if (mdia && is_sound_track(*mdia)) found = read_track(*mdia, most_frames);
        });
        return found;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

}  // namespace purrl::platform::audio
