// Reading cat recordings: the MP4 sound track, AAC decoding, and the cache of decoded sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/decoded_sound.h"
#include "platform/audio/mp4_audio_track.h"
#include "platform/audio/sound_cache.h"
#include "support/temp_folder.h"

namespace purrl::platform::audio {
namespace {

using purrl::testing::read_file;
using purrl::testing::TempFolder;

const std::filesystem::path SOUNDS = std::filesystem::path(PURRL_SOURCE_DIR) / "assets" / "audio";

std::vector<std::filesystem::path> recordings() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SOUNDS)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// ---------------------------------------------------------------- hand-made movie boxes

std::string number(std::uint64_t value, int width) {
    std::string bytes;
    for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}
std::string u16(std::uint64_t v) { return number(v, 2); }
std::string u32(std::uint64_t v) { return number(v, 4); }
std::string box(const std::string& type, const std::string& body) { return u32(8 + body.size()) + type + body; }
std::string descriptor(char tag, const std::string& body) { return std::string(1, tag) + char(body.size()) + body; }

const std::string CONFIG = "\x12\x08";  // AAC LC, 44.1 kHz, mono

std::string esds(const std::string& config = CONFIG) {
    const std::string decoder = descriptor('\x04', std::string("\x40\x15", 2) + std::string(11, '\0') +
                                                       descriptor('\x05', config));
    return box("esds", u32(0) + descriptor('\x03', std::string("\0\1\0", 3) + decoder));
}

std::string mp4a(const std::string& children, int version = 0) {
    std::string fields = std::string(6, '\0') + u16(1) + u16(version) + u16(0) + u32(0) + u16(1) + u16(16) +
                         u16(0) + u16(0) + u32(44100u << 16);
    if (version == 1) fields += std::string(16, '\0');
    return box("mp4a", fields + children);
}

struct Run {
    int first_chunk, frames;
};

std::string sample_table(const std::string& entry, const std::vector<std::uint32_t>& sizes,
                         const std::vector<Run>& runs, const std::string& offsets_box) {
    std::string stsz = u32(0) + u32(0) + u32(sizes.size());
    for (auto size : sizes) stsz += u32(size);
    std::string stsc = u32(0) + u32(runs.size());
    for (auto run : runs) stsc += u32(run.first_chunk) + u32(run.frames) + u32(1);
    return box("stbl", box("stsd", u32(0) + u32(1) + entry) + box("stsz", stsz) + box("stsc", stsc) + offsets_box);
}

std::string stco(const std::vector<std::uint64_t>& offsets, bool wide = false) {
    std::string body = u32(0) + u32(offsets.size());
    for (auto offset : offsets) body += number(offset, wide ? 8 : 4);
    return box(wide ? "co64" : "stco", body);
}

std::string track(const std::string& handler, const std::string& stbl) {
    const std::string hdlr = box("hdlr", u32(0) + u32(0) + handler + std::string(13, '\0'));
    return box("trak", box("mdia", hdlr + box("minf", stbl)));
}

std::optional<Mp4AudioTrack> parse(const std::string& movie) {
    return find_audio_track({reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size()});
}

std::vector<std::pair<std::uint64_t, std::uint32_t>> places(const Mp4AudioTrack& track) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> result;
    for (auto frame : track.frames) result.emplace_back(frame.offset, frame.size);
    return result;
}

TEST(Mp4AudioTrack, LaysFramesOutChunkByChunkInTheSoundTrackAfterAVideoTrack) {
    const std::string video = track("vide", sample_table(box("avc1", ""), {1}, {{1, 1}}, stco({9})));
    const std::string sound =
        track("soun", sample_table(mp4a(esds()), {10, 11, 12, 13, 14, 15}, {{1, 2}, {3, 1}}, stco({100, 200, 300, 400})));
    const auto found = parse(video + sound);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->object_type, 0x40);
    EXPECT_EQ(found->decoder_config, std::vector<std::uint8_t>(CONFIG.begin(), CONFIG.end()));
    using Places = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    EXPECT_EQ(places(*found), (Places{{100, 10}, {110, 11}, {200, 12}, {212, 13}, {300, 14}, {400, 15}}));
}

TEST(Mp4AudioTrack, ReadsWideOffsetsAndQuickTimeSoundDescriptions) {
    const auto wide = parse(track("soun", sample_table(mp4a(esds()), {7, 8}, {{1, 2}}, stco({5'000'000'000}, true))));
    ASSERT_TRUE(wide);
    using Places = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    EXPECT_EQ(places(*wide), (Places{{5'000'000'000, 7}, {5'000'000'007, 8}}));

    const auto quicktime = parse(track("soun", sample_table(mp4a(box("wave", esds()), 1), {4}, {{1, 1}}, stco({64}))));
    ASSERT_TRUE(quicktime);
    EXPECT_EQ(places(*quicktime), (Places{{64, 4}}));
}

TEST(Mp4AudioTrack, RefusesTablesThatDoNotAddUp) {
    const std::string good_entry = mp4a(esds());
    const struct {
        const char* name;
        std::string movie;
    } cases[] = {
        {"only a video track", track("vide", sample_table(box("avc1", ""), {1}, {{1, 1}}, stco({9})))},
        {"more frames than the chunks hold", track("soun", sample_table(good_entry, {1, 2, 3}, {{1, 1}}, stco({9, 20})))},
        {"no chunk runs", track("soun", sample_table(good_entry, {1}, {}, stco({9})))},
        {"first run starts after chunk one", track("soun", sample_table(good_entry, {1}, {{2, 1}}, stco({9, 20})))},
        {"no chunk offsets", track("soun", sample_table(good_entry, {1}, {{1, 1}}, ""))},
        {"no stream descriptor", track("soun", sample_table(mp4a(""), {1}, {{1, 1}}, stco({9})))},
        {"not MPEG-4 audio", track("soun", sample_table(box("alac", std::string(28, '\0')), {1}, {{1, 1}}, stco({9})))},
        {"five-byte descriptor length",
         track("soun", sample_table(mp4a(box("esds", u32(0) + "\x03\x80\x80\x80\x80\x01")), {1}, {{1, 1}}, stco({9})))},
        {"frame count beyond its box",
         track("soun", "\0\0\0\x14stbl\0\0\0\x0cstsz" + u32(0) + u32(0) + u32(1000))},
        {"box longer than its parent", box("trak", u32(4000) + "mdia")},
        {"box shorter than its header", box("trak", u32(3) + "mdia")},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse(c.movie)) << c.name;
}

// ---------------------------------------------------------------- decoding our recordings

TEST(DecodedSound, EveryRecordingDecodesToAShortClearSound) {
    ASSERT_GE(recordings().size(), 7u);
    for (const auto& file : recordings()) {
        SCOPED_TRACE(file.filename().string());
        const auto sound = decode_m4a(file, 10.0);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->sample_rate, 44100);
        EXPECT_TRUE(sound->channels == 1 || sound->channels == 2);  // the decoder may give mono as two channels
        EXPECT_GT(sound->seconds(), 0.15);
        EXPECT_LT(sound->seconds(), 1.6);  // the encoder adds a frame or two of padding
        int peak = 0;
        for (auto sample : sound->samples) peak = std::max(peak, std::abs(int(sample)));
        // Brought to one loudness rather than one peak: a long, even meow peaks lower than a short
        // one, but none is faint and none clips.
        EXPECT_GT(peak, 10000);
        EXPECT_LT(peak, 32000);
    }
}

TEST(DecodedSound, StopsAtTheLimit) {
    const auto sound = decode_m4a(SOUNDS / "meow-long.m4a", 0.25);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->samples.size(), std::size_t(0.25 * 44100) * sound->channels);
}

TEST(DecodedSound, FilesThatAreNotRecordingsGiveNothing) {
    TempFolder folder;
    const auto picture = std::filesystem::path(PURRL_SOURCE_DIR) / "assets" / "purrl-icon.png";
    const auto whole = read_file(SOUNDS / "chirp.m4a");
    const std::filesystem::path cases[] = {
        folder / "missing.m4a",
        folder.path(),
        folder.write("empty.m4a", ""),
        picture,
        folder.write("no-movie.m4a", whole.substr(0, whole.rfind("moov") - 4)),
    };
    for (const auto& path : cases) EXPECT_FALSE(decode_m4a(path, 10.0)) << path;
}

// Every cut and many scrambled bytes: the decoder may give up or give less, but never reads out
// of bounds (the sanitizer build runs this too) and never gives more than the whole recording.
TEST(DecodedSound, DamagedFilesNeverGiveMoreThanTheRecording) {
    TempFolder folder;
    const auto original = SOUNDS / "mrrow.m4a";
    const auto whole = read_file(original);
    const auto full = decode_m4a(original, 10.0);
    ASSERT_TRUE(full);
    const auto movie_at = whole.rfind("moov") - 4;
    const auto check = [&](const std::string& bytes, const std::string& what) {
        const auto sound = decode_m4a(folder.write("damaged.m4a", bytes), 10.0);
        if (sound) {
            EXPECT_LE(sound->samples.size(), full->samples.size()) << what;
        }
    };
    for (std::size_t cut = 0; cut < whole.size(); cut += 61) check(whole.substr(0, cut), "cut at " + std::to_string(cut));

    std::mt19937 scramble(20261216);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = whole;
        std::uniform_int_distribution<std::size_t> where(movie_at, bytes.size() - 1);
        for (int flips = 0; flips < 1 + round % 4; ++flips) bytes[where(scramble)] = static_cast<char>(scramble());
        check(bytes, "scramble round " + std::to_string(round));
    }
    // Frames moved into the movie box: the decoder reads table bytes as sound and stops at the error.
    std::string moved = whole;
    std::fill(moved.begin() + 40, moved.begin() + long(movie_at), '\xff');
    check(moved, "frames overwritten");
}

// ---------------------------------------------------------------- the cache

TEST(SoundCache, DecodesAFileOnceUntilItChanges) {
    TempFolder folder;
    const auto file = folder / "meow.m4a";
    std::filesystem::copy_file(SOUNDS / "mew-tiny.m4a", file);
    SoundCache cache(4, 10.0);
    const auto first = cache.get(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.get(file), first);
    EXPECT_EQ(cache.decodes(), 1u);

    std::filesystem::copy_file(SOUNDS / "meow-long.m4a", file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    const auto replaced = cache.get(file);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(cache.decodes(), 2u);
    EXPECT_GT(replaced->seconds(), first->seconds());

    std::filesystem::remove(file);
    EXPECT_FALSE(cache.get(file));
}

TEST(SoundCache, RemembersFilesThatCannotBeDecoded) {
    TempFolder folder;
    const auto file = folder.write("broken.m4a", "not a recording");
    SoundCache cache(4, 10.0);
    EXPECT_FALSE(cache.get(file));
    EXPECT_FALSE(cache.get(file));
    EXPECT_EQ(cache.decodes(), 1u);
}

TEST(SoundCache, KeepsTheMostRecentlyUsed) {
    const auto files = recordings();
    ASSERT_GE(files.size(), 3u);
    SoundCache cache(2, 10.0);
    cache.get(files[0]);
    cache.get(files[1]);
    cache.get(files[0]);  // now the most recent
    cache.get(files[2]);  // pushes out files[1]
    EXPECT_EQ(cache.decodes(), 3u);
    cache.get(files[0]);
    EXPECT_EQ(cache.decodes(), 3u);
    cache.get(files[1]);
    EXPECT_EQ(cache.decodes(), 4u);
}

}  // namespace
}  // namespace purrl::platform::audio
