#pragma once

// Hand-made .m4a files: the boxes of an MP4 sound track, and Apple Lossless recordings crafted
// to take the decoder where real ones never go. Shared by the decoding tests and the fuzzers'
// seed writer.

#include <cstdint>
#include <string>
#include <vector>

namespace purrl::testing::crafted {

inline std::string number(std::uint64_t value, int width) {
    std::string bytes;
    for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}
inline std::string u16(std::uint64_t v) { return number(v, 2); }
inline std::string u32(std::uint64_t v) { return number(v, 4); }
inline std::string box(const std::string& type, const std::string& body) { return u32(8 + body.size()) + type + body; }

struct Run {
    int first_chunk, frames;
};

inline std::string sample_table(const std::string& entry, const std::vector<std::uint32_t>& sizes,
                                const std::vector<Run>& runs, const std::string& offsets_box) {
    std::string stsz = u32(0) + u32(0) + u32(sizes.size());
    for (auto size : sizes) stsz += u32(size);
    std::string stsc = u32(0) + u32(runs.size());
    for (auto run : runs) stsc += u32(run.first_chunk) + u32(run.frames) + u32(1);
    return box("stbl", box("stsd", u32(0) + u32(1) + entry) + box("stsz", stsz) + box("stsc", stsc) + offsets_box);
}

inline std::string stco(const std::vector<std::uint64_t>& offsets, bool wide = false) {
    std::string body = u32(0) + u32(offsets.size());
    for (auto offset : offsets) body += number(offset, wide ? 8 : 4);
    return box(wide ? "co64" : "stco", body);
}

inline std::string track(const std::string& handler, const std::string& stbl) {
    const std::string hdlr = box("hdlr", u32(0) + u32(0) + handler + std::string(13, '\0'));
    return box("trak", box("mdia", hdlr + box("minf", stbl)));
}

// ---------------------------------------------------------------- Apple Lossless

struct AlacSetUp {
    std::uint32_t frame_length = 4096;
    int depth = 16;
    int history_mult = 40;
    int initial_history = 10;
    int rice_limit = 14;
    int channels = 1;
    std::uint32_t rate = 44100;
};

inline std::string alac_cookie(const AlacSetUp& s) {
    return u32(s.frame_length) + '\0' + char(s.depth) + char(s.history_mult) + char(s.initial_history) +
           char(s.rice_limit) + char(s.channels) + u16(255) + u32(0) + u32(0) + u32(s.rate);
}

// A whole file: the frames in one chunk of the media data, then the movie box.
inline std::string alac_file(const AlacSetUp& setup, const std::vector<std::string>& frames) {
    std::string media;
    std::vector<std::uint32_t> sizes;
    for (const auto& frame : frames) media += frame, sizes.push_back(std::uint32_t(frame.size()));
    const std::string sound_fields = std::string(6, '\0') + u16(1) + std::string(20, '\0');
    const std::string entry = box("alac", sound_fields + box("alac", u32(0) + alac_cookie(setup)));
    const std::string mdat = box("mdat", media);
    return mdat + box("moov", track("soun", sample_table(entry, sizes, {{1, int(frames.size())}}, stco({8}))));
}

// Bits written most significant first, as the decoder reads them.
class BitWriter {
public:
    void put(std::uint64_t value, int count) {  // count may pass 64: the bits above are zeros
        for (int i = count - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_ += '\0';
            if (i < 64 && (value >> i) & 1) bytes_.back() = char(bytes_.back() | (0x80 >> (used_ % 8)));
            ++used_;
        }
    }
    // The frame as an encoder ends it: the end tag, then zeros to the byte.
    std::string frame() const {
        BitWriter ended = *this;
        ended.put(7, 3);
        return ended.bytes_;
    }

private:
    std::string bytes_;
    std::size_t used_ = 0;
};

// The head of an element, of one channel or a pair: tag, instance, reserved bits, then the frame
// header.
inline void element_head(BitWriter& bits, bool partial, int bytes_shifted, bool verbatim, bool pair = false) {
    bits.put(pair ? 1 : 0, 3);
    bits.put(0, 4 + 12);
    bits.put((partial ? 8 : 0) | (bytes_shifted << 1) | (verbatim ? 1 : 0), 4);
}

// A partial frame of no samples: a table of a million of them once took seconds to decode.
inline std::string empty_frame() {
    BitWriter bits;
    element_head(bits, true, 0, true);
    bits.put(0, 32);
    return bits.frame();
}

// One whole 16-bit frame, mono or stereo, stored sample by sample at a steady level.
inline std::string verbatim_frame(const AlacSetUp& setup, std::int16_t level) {
    BitWriter bits;
    element_head(bits, false, 0, true, setup.channels == 2);
    for (std::uint32_t i = 0; i < setup.frame_length * std::uint32_t(setup.channels); ++i)
        bits.put(std::uint16_t(level), 16);
    return bits.frame();
}

// 16-bit samples with both bytes shifted out of the coded part: nothing is left to code.
inline std::string zero_bit_file() {
    const AlacSetUp setup{.frame_length = 16};
    BitWriter bits;
    element_head(bits, false, 2, false);
    bits.put(0, 16);    // mix bits and weight
    bits.put(0x10, 8);  // prediction mode 1 (first difference), shift 0
    bits.put(0, 8);     // history factor 0, order 0
    bits.put(0, 16 * 16);  // the shifted-out low bits
    bits.put(0, 256);      // residual codes: zeros, and runs of no zeros
    return alac_file(setup, {bits.frame()});
}

// Escape codes whose values steer the Rice history to just past 2^30, where shifting it up by two
// wraps it round to a tiny number, the next sample but one. Each value is picked by playing the
// decoder's own 32-bit arithmetic forward.
inline std::string runaway_history_file() {
    AlacSetUp setup{.history_mult = 255, .rice_limit = 14};
    constexpr std::uint32_t factor = 7;  // the channel's history factor
    const std::uint32_t mult = std::uint32_t(setup.history_mult) * factor / 4;
    const auto next = [&](std::uint32_t history, std::uint32_t n) { return mult * n + history - ((mult * history) >> 9); };
    const auto lands = [](std::uint32_t history) { return history >= (1u << 30) && (history << 2) < 512; };
    std::vector<std::uint32_t> codes;
    std::uint32_t history = std::uint32_t(setup.initial_history);
    while (!lands(history) && codes.size() < 60000) {
        const std::uint32_t target = (1u << 30) + 64;
        const std::uint32_t base = next(history, 0);
        std::uint32_t n = 0xffff;
        if (target >= base && (target - base) / mult <= 0xffff) {
            n = (target - base) / mult;
            // Short of the window: stay a little below instead, for another draw of the decay.
            if (!lands(next(history, n))) n = n > 4000 ? n - 4000 : 0;
        }
        codes.push_back(n);
        history = next(history, n);
    }
    codes.push_back(0);  // the sample after the landing, which once read a run of zeros
    setup.frame_length = std::uint32_t(codes.size());
    BitWriter bits;
    element_head(bits, false, 0, false);
    bits.put(0, 16);
    bits.put(0, 8);
    bits.put(factor << 5, 8);
    for (std::uint32_t n : codes) bits.put(0x1ff, 9), bits.put(n, 16);
    return alac_file(setup, {bits.frame()});
}

}  // namespace purrl::testing::crafted
