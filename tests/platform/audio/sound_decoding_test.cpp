// Reading cat recordings: the MP4 sound track, AAC and Apple Lossless decoding, and the cache of
// decoded sounds.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/alac_decoder.h"
#include "platform/audio/decoded_sound.h"
#include "platform/audio/mp4_audio_track.h"
#include "platform/audio/sound_cache.h"
#include "platform/audio/sound_loader.h"
#include "tests/support/crafted_recordings.h"
#include "tests/support/temp_folder.h"

namespace purrl::platform::audio {
namespace {

using purrl::testing::read_file;
using purrl::testing::TempFolder;
using namespace purrl::testing::crafted;

const std::filesystem::path SOUNDS = std::filesystem::path(PURRL_SOURCE_DIR) / "assets" / "audio";

std::vector<std::filesystem::path> recordings() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SOUNDS)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// ---------------------------------------------------------------- hand-made movie boxes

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

TEST(Mp4AudioTrack, ReadsTheAppleLosslessSetUpInEitherPlace) {
    const std::string setup(24, '\x07');
    const std::string sound_fields = std::string(6, '\0') + u16(1) + std::string(20, '\0');
    const std::string cookie = box("alac", u32(0) + setup);
    for (const std::string& children : {cookie, box("wave", box("frma", "alac") + cookie)}) {
        const auto found = parse(track("soun", sample_table(box("alac", sound_fields + children), {5}, {{1, 1}}, stco({80}))));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->codec, AudioCodec::alac);
        EXPECT_EQ(found->decoder_config, std::vector<std::uint8_t>(setup.begin(), setup.end()));
        EXPECT_EQ(found->frames.size(), 1u);
    }
    const auto aac = parse(track("soun", sample_table(mp4a(esds()), {4}, {{1, 1}}, stco({64}))));
    ASSERT_TRUE(aac);
    EXPECT_EQ(aac->codec, AudioCodec::aac);
}

// A table of a few bytes may claim a million frames; a decoder that can use only a few lists only
// those, each where the full table puts it, and a table that does not add up is still refused.
TEST(Mp4AudioTrack, ListsNoMoreFramesThanAskedFor) {
    const std::string entry = mp4a(esds());
    const std::string shared_size = box("stsz", u32(0) + u32(9) + u32(1'000'000));
    const std::string one_chunk = box("stsc", u32(0) + u32(1) + u32(1) + u32(1'000'000) + u32(1)) + stco({64});
    const std::string claims_a_million = track("soun", box("stbl", box("stsd", u32(0) + u32(1) + entry) + shared_size + one_chunk));
    const auto movie = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    using Places = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    const auto few = find_audio_track(movie(claims_a_million), 3);
    ASSERT_TRUE(few);
    EXPECT_EQ(places(*few), (Places{{64, 9}, {73, 9}, {82, 9}}));
    const auto all = find_audio_track(movie(claims_a_million));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->frames.size(), 1'000'000u);

    const std::string separate = track("soun", sample_table(entry, {5, 6, 7, 8}, {{1, 2}}, stco({100, 200})));
    const auto two = find_audio_track(movie(separate), 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(places(*two), (Places{{100, 5}, {105, 6}}));
    const std::string too_few_chunks = track("soun", sample_table(entry, {5, 6, 7, 8}, {{1, 1}}, stco({100})));
    EXPECT_FALSE(find_audio_track(movie(too_few_chunks), 2));
    EXPECT_TRUE(find_audio_track(movie(too_few_chunks), 1));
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
        {"an Apple Lossless entry without its set-up",
         track("soun", sample_table(box("alac", std::string(28, '\0')), {1}, {{1, 1}}, stco({9})))},
        {"an Apple Lossless set-up cut short",
         track("soun", sample_table(box("alac", std::string(28, '\0') + box("alac", u32(0) + std::string(20, '\1'))),
                                    {1}, {{1, 1}}, stco({9})))},
        {"neither AAC nor Apple Lossless",
         track("soun", sample_table(box("Opus", std::string(28, '\0') + esds()), {1}, {{1, 1}}, stco({9})))},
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

// A WAV file of 16- or 24-bit samples, interleaved.
std::string wav(const std::vector<std::int32_t>& samples, int channels, int bits, int rate) {
    const auto le = [](std::uint32_t value, int width) {
        std::string bytes;
        for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const int width = bits / 8;
    std::string data;
    for (auto sample : samples) data += le(static_cast<std::uint32_t>(sample), width);
    const std::string format = le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * width, 4) +
                               le(channels * width, 2) + le(bits, 2);
    return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + format + "data" + le(data.size(), 4) + data;
}

// Encodes samples as Apple Lossless in an .m4a with ffmpeg, the way a user would make one.
std::filesystem::path make_lossless(const TempFolder& folder, const std::string& name,
                                    const std::vector<std::int32_t>& samples, int channels, int bits) {
    const auto source = folder.write(name + ".wav", wav(samples, channels, bits, 44100));
    const auto made = folder / (name + ".m4a");
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + source.string() + "' -c:a alac '" + made.string() + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "ffmpeg could not make " << made;
    return made;
}

// One channel of one of our meows, as the AAC decoder gives it.
std::vector<std::int32_t> meow(const std::string& file) {
    const auto sound = decode_m4a(SOUNDS / file);
    std::vector<std::int32_t> mono;
    if (!sound) return mono;
    for (std::size_t i = 0; i < sound->samples.size(); i += sound->channels) mono.push_back(sound->samples[i]);
    return mono;
}


TEST(DecodedSound, EveryRecordingDecodesToAShortClearSound) {
    ASSERT_GE(recordings().size(), 7u);
    for (const auto& file : recordings()) {
        SCOPED_TRACE(file.filename().string());
        const auto sound = decode_m4a(file);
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
    TempFolder folder;
    const std::filesystem::path files[] = {SOUNDS / "meow-long.m4a",
                                           make_lossless(folder, "long", std::vector<std::int32_t>(3 * 44100, 1000), 1, 16)};
    for (const auto& file : files) {
        const auto sound = decode_m4a(file, {.seconds = 0.25});
        ASSERT_TRUE(sound) << file;
        EXPECT_EQ(sound->samples.size(), std::size_t(0.25 * 44100) * sound->channels) << file;
    }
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
    for (const auto& path : cases) EXPECT_FALSE(decode_m4a(path)) << path;
}

// Every cut and many scrambled bytes: the decoder may give up or give less, but never reads out
// of bounds (the sanitizer build runs this too) and never gives more than the whole recording.
TEST(DecodedSound, DamagedFilesNeverGiveMoreThanTheRecording) {
    TempFolder folder;
    std::vector<std::int32_t> stereo;
    for (auto v : meow("mrrow.m4a")) stereo.insert(stereo.end(), {v, v / 3});
    const std::filesystem::path originals[] = {SOUNDS / "mrrow.m4a", make_lossless(folder, "lossless", stereo, 2, 16)};
    for (const auto& original : originals) {
        SCOPED_TRACE(original.filename().string());
        const auto whole = read_file(original);
        const auto full = decode_m4a(original);
        ASSERT_TRUE(full);
        const auto movie_at = whole.rfind("moov") - 4;
        // Damaged sound data may make a short last frame claim to be whole: one frame of slack.
        const auto check = [&](const std::string& bytes, const std::string& what, std::size_t slack = 0) {
            const auto sound = decode_m4a(folder.write("damaged.m4a", bytes));
            if (sound) {
                EXPECT_LE(sound->samples.size(), full->samples.size() + slack) << what;
            }
        };
        for (std::size_t cut = 0; cut < whole.size(); cut += 61) check(whole.substr(0, cut), "cut at " + std::to_string(cut));

        std::mt19937 scramble(20261216);
        for (int round = 0; round < 800; ++round) {
            std::string bytes = whole;
            // Half the rounds damage the tables, half anywhere after the file type, frames included.
            std::uniform_int_distribution<std::size_t> where(round < 400 ? movie_at : 40, bytes.size() - 1);
            for (int flips = 0; flips < 1 + round % 4; ++flips) bytes[where(scramble)] = static_cast<char>(scramble());
            check(bytes, "scramble round " + std::to_string(round), round < 400 ? 0 : 4096 * 2);
        }
        // A set-up whose frame length is a little off: read that long, the frames run past their end
        // tag, yet the noise they give may fit in their bytes.
        if (original.filename() == "lossless.m4a") {
            const auto frame_length_at = whole.find("alac", whole.find("alac", movie_at) + 4) + 8 + 3;
            for (const int off : {1, 12, 108, -12}) {
                std::string bytes = whole;
                bytes[frame_length_at] = static_cast<char>(std::uint8_t(bytes[frame_length_at]) + off);
                check(bytes, "frame length off by " + std::to_string(off));
            }
        }
        // Frames moved into the movie box: the decoder reads table bytes as sound and stops at the error.
        std::string moved = whole;
        std::fill(moved.begin() + 40, moved.begin() + long(movie_at), '\xff');
        check(moved, "frames overwritten");
    }
}

// ---------------------------------------------------------------- Apple Lossless

// The set-up as ffmpeg writes it for 16-bit stereo at 44.1 kHz, and what makes one unplayable.
TEST(AlacConfig, AcceptsPlainSetUpsAndRefusesWhatItCannotPlay) {
    const auto setup = [](std::uint32_t frame_length, int depth, int rice_limit, int channels, std::uint32_t rate) {
        const std::string bytes = u32(frame_length) + '\0' + char(depth) + char(40) + char(10) + char(rice_limit) +
                                  char(channels) + u16(255) + u32(0) + u32(0) + u32(rate);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const auto plain = read_alac_config(setup(4096, 16, 14, 2, 44100));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frame_length, 4096u);
    EXPECT_EQ(plain->channels, 2);
    EXPECT_EQ(plain->sample_rate, 44100u);
    EXPECT_GE(plain->largest_frame_bytes(), 4096u * 2 * 2);
    EXPECT_TRUE(read_alac_config(setup(4096, 24, 14, 1, 96000)));

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"cut short", std::vector<std::uint8_t>(23, 0)},
        {"three channels", setup(4096, 16, 14, 3, 44100)},
        {"8-bit samples", setup(4096, 8, 14, 1, 44100)},
        {"empty frames", setup(0, 16, 14, 1, 44100)},
        {"frames of a million samples", setup(1u << 20, 16, 14, 1, 44100)},
        {"no Rice limit", setup(4096, 16, 0, 1, 44100)},
        {"no sample rate", setup(4096, 16, 14, 1, 0)},
    };
    for (const auto& c : refused) EXPECT_FALSE(read_alac_config(c.bytes)) << c.name;
}

TEST(DecodedSound, AppleLosslessGivesBackExactlyWhatWasEncoded) {
    const auto voice = meow("meow-long.m4a");
    ASSERT_GT(voice.size(), 40000u);
    std::mt19937 noise(7);
    struct Case {
        const char* name;
        int channels, bits;
        std::vector<std::int32_t> encoded;
        std::vector<std::int16_t> expected;
    };
    std::vector<Case> cases;
    {
        Case mono{"mono meow", 1, 16, {}, {}};
        for (auto v : voice) mono.encoded.push_back(v), mono.expected.push_back(std::int16_t(v));
        cases.push_back(mono);
        // The second channel unlike the first, so the pair is stored as a weighted mix.
        Case pair{"stereo, the right a reversed meow at half level", 2, 16, {}, {}};
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const std::int32_t right = voice[voice.size() - 1 - i] / 2;
            pair.encoded.insert(pair.encoded.end(), {voice[i], right});
            pair.expected.insert(pair.expected.end(), {std::int16_t(voice[i]), std::int16_t(right)});
        }
        cases.push_back(pair);
        // 24-bit samples keep their top 16 bits; the low byte is stored apart from the coded part.
        Case deep{"24-bit stereo", 2, 24, {}, {}};
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const std::int32_t low = static_cast<std::int32_t>(i * 37 % 256);
            deep.encoded.insert(deep.encoded.end(), {voice[i] * 256 + low, -voice[i] * 256 + (255 - low)});
            deep.expected.insert(deep.expected.end(), {std::int16_t(voice[i]), std::int16_t(-voice[i])});
        }
        cases.push_back(deep);
        // Noise does not compress: its frames are stored sample by sample.
        Case hiss{"white noise", 2, 16, {}, {}};
        for (int i = 0; i < 2 * 30000; ++i) {
            const auto v = static_cast<std::int16_t>(noise());
            hiss.encoded.push_back(v), hiss.expected.push_back(v);
        }
        cases.push_back(hiss);
        // Long silences are coded as runs of zeros.
        Case quiet{"silence, a meow, silence", 1, 16, {}, {}};
        for (int part = 0; part < 3; ++part)
            for (std::size_t i = 0; i < voice.size(); ++i) {
                const std::int32_t v = part == 1 ? voice[i] : 0;
                quiet.encoded.push_back(v), quiet.expected.push_back(std::int16_t(v));
            }
        cases.push_back(quiet);
    }
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = decode_m4a(make_lossless(folder, "lossless", c.encoded, c.channels, c.bits));
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->sample_rate, 44100);
        EXPECT_EQ(sound->channels, c.channels);
        ASSERT_EQ(sound->samples.size(), c.expected.size());
        EXPECT_TRUE(sound->samples == c.expected) << "first difference at sample "
                                                  << std::mismatch(sound->samples.begin(), sound->samples.end(),
                                                                   c.expected.begin()).first - sound->samples.begin();
    }
}

// ---------------------------------------------------------------- what a file can make the decoder do

// Made by hand to take the decoder where no encoder goes: each must be decoded or refused (the
// sanitizer build checks how), and none may make it work through what it cannot hear.
TEST(DecodedSound, CraftedAppleLosslessFilesAreDecodedOrRefused) {
    const AlacSetUp short_frames{.frame_length = 16};
    std::vector<std::string> empty_then_sound(1000, empty_frame());
    empty_then_sound.push_back(verbatim_frame(short_frames, 1000));
    const std::string runaway = runaway_history_file();
    // That frame is legal if absurd: every one of its samples comes out.
    const auto runaway_setup = read_alac_config(
        {reinterpret_cast<const std::uint8_t*>(runaway.data() + runaway.rfind("alac") + 8), 24});
    ASSERT_TRUE(runaway_setup);
    const struct {
        const char* name;
        std::string file;
        std::optional<std::size_t> samples;  // absent: refused
    } cases[] = {
        // Frames that bring nothing end the sound: past them the decoder never reads on.
        {"a thousand empty frames before the sound", alac_file(short_frames, empty_then_sound), std::nullopt},
        {"samples with no bits left to code", zero_bit_file(), std::nullopt},
        {"escape codes driving the Rice history past 2^30", runaway, runaway_setup->frame_length},
        {"768 kHz, beyond what the sound server takes",
         alac_file({.frame_length = 16, .rate = 768000}, {verbatim_frame(short_frames, 1000)}), std::nullopt},
        {"384 kHz", alac_file({.frame_length = 16, .rate = 384000}, {verbatim_frame(short_frames, 1000)}), 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes({reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()});
        const auto sound = decode_m4a(bytes);
        EXPECT_EQ(sound.has_value(), c.samples.has_value());
        if (sound && c.samples) {
            EXPECT_EQ(sound->samples.size(), *c.samples);
        }
    }
}

TEST(DecodedSound, NeverHoldsMoreSamplesThanItsBytesAllow) {
    const auto frames = [](std::uint32_t count) {
        return std::vector<std::string>(count, verbatim_frame({.frame_length = 4096}, 1000));
    };
    const struct {
        const char* name;
        std::string file;
        SoundLimits limits;
        std::size_t samples;
    } cases[] = {
        {"a second at 192 kHz, within a megabyte", alac_file({.rate = 192000}, frames(47)), {.bytes = 1 << 20},
         47 * 4096},
        {"four seconds at 192 kHz, cut at a megabyte", alac_file({.rate = 192000}, frames(200)), {.bytes = 1 << 20},
         (1 << 20) / 2},
        {"stereo cut at an odd number of bytes keeps whole frames",
         alac_file({.channels = 2}, std::vector<std::string>(2, verbatim_frame({.channels = 2}, 500))),
         {.bytes = 1003}, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes({reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size()});
        const auto sound = decode_m4a(bytes, c.limits);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->samples.size(), c.samples);
        EXPECT_LE(sound->bytes(), c.limits.bytes);
    }
}

// Surround recordings come out as stereo: a tone on one speaker is heard on its side, or on both
// from the centre; the low-frequency channel is left out.
TEST(DecodedSound, SurroundAacIsMixedDownToStereo) {
    const struct {
        const char* layout;
        int channels;
        int loud;  // the channel with the tone, in ffmpeg's order for the layout
        bool left, right;
    } cases[] = {
        {"3.0", 3, 0, true, false},    // front left
        {"3.0", 3, 2, true, true},     // front centre
        {"7.1", 8, 1, false, true},    // front right
        {"7.1", 8, 4, true, false},    // back left
        {"7.1", 8, 7, false, true},    // side right
        {"7.1", 8, 3, false, false},   // low frequency
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + ", channel " + std::to_string(c.loud));
        std::vector<std::int32_t> samples;
        for (int i = 0; i < 22050; ++i)
            for (int channel = 0; channel < c.channels; ++channel)
                samples.push_back(channel == c.loud ? std::int32_t(12000 * std::sin(i * 0.0628)) : 0);
        const auto source = folder.write("surround.wav", wav(samples, c.channels, 16, 44100));
        const auto made = folder / "surround.m4a";
        // The channels taken in order as the layout's speakers, whatever ffmpeg would guess for them.
        std::string order = "0";
        for (int channel = 1; channel < c.channels; ++channel) order += "|" + std::to_string(channel);
        const std::string command = "ffmpeg -nostdin -v error -y -i '" + source.string() + "' -af 'channelmap=map=" +
                                    order + ":channel_layout=" + c.layout + "' -c:a aac '" + made.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto sound = decode_m4a(made);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->channels, 2);
        EXPECT_NEAR(sound->seconds(), 0.5, 0.1);
        int peak[2] = {0, 0};
        for (std::size_t i = 0; i < sound->samples.size(); ++i)
            peak[i % 2] = std::max(peak[i % 2], std::abs(int(sound->samples[i])));
        EXPECT_EQ(peak[0] > 1000, c.left) << "left peak " << peak[0];
        EXPECT_EQ(peak[1] > 1000, c.right) << "right peak " << peak[1];
    }
}

// ---------------------------------------------------------------- the cache and the loader

std::shared_ptr<const DecodedSound> sound_of(std::size_t samples) {
    auto sound = std::make_shared<DecodedSound>();
    sound->sample_rate = 44100;
    sound->channels = 1;
    sound->samples.assign(samples, 0);
    return sound;
}

TEST(SoundCache, KeepsTheMostRecentlyUsedWithinItsBytes) {
    TempFolder folder;
    std::vector<FileVersion> files;
    for (const char* name : {"a.m4a", "b.m4a", "c.m4a", "d.m4a"}) files.push_back(*FileVersion::of(folder.write(name, name)));
    SoundCache cache(100'000);
    cache.keep(files[0], sound_of(20'000));  // 40 kB each
    cache.keep(files[1], sound_of(20'000));
    EXPECT_TRUE(cache.find(files[0]));  // now the most recent
    cache.keep(files[2], sound_of(20'000));  // pushes out files[1]
    EXPECT_TRUE(cache.find(files[0]));
    EXPECT_FALSE(cache.find(files[1]));
    EXPECT_TRUE(cache.find(files[2]));
    EXPECT_LE(cache.bytes(), 100'000u);

    cache.keep(files[3], sound_of(60'000));  // larger than the whole budget: never kept
    EXPECT_FALSE(cache.find(files[3]));
    EXPECT_TRUE(cache.find(files[0]));

    // Files that cannot be decoded are remembered, and cost a little each.
    SoundCache small(10'000);
    for (int i = 0; i < 1000; ++i) small.keep({folder / std::to_string(i), 1, {}}, nullptr);
    EXPECT_LE(small.bytes(), 10'000u);
    EXPECT_TRUE(small.find({folder / "999", 1, {}}));
}

// Functions posted to the event loop, run here by the test as the event loop would.
class PostedWork {
public:
    SoundLoader::Post post() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            arrived_.notify_one();
        };
    }
    // Runs what has been posted so far, without waiting.
    void run_all() {
        std::unique_lock lock(mutex_);
        while (!queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            lock.lock();
        }
    }
    // Waits for the next posted function and runs it on this thread.
    void run_next() {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            ASSERT_TRUE(arrived_.wait_for(lock, std::chrono::minutes(1), [&] { return !queue_.empty(); }))
                << "nothing was posted";
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> queue_;
};

struct Received {
    int calls = 0;
    std::shared_ptr<const DecodedSound> sound;
    std::thread::id thread;
    SoundLoader::Ready ready() {
        return [this](std::shared_ptr<const DecodedSound> given) {
            ++calls;
            sound = std::move(given);
            thread = std::this_thread::get_id();
        };
    }
};

TEST(SoundLoader, DecodesOffTheEventLoopAndHandsTheSoundBackThroughIt) {
    TempFolder folder;
    const auto file = folder / "meow.m4a";
    std::filesystem::copy_file(SOUNDS / "mew-tiny.m4a", file);
    PostedWork loop;
    SoundLoader loader(loop.post(), 1 << 20, {});

    Received first, second;
    loader.load(file, first.ready());
    loader.load(file, second.ready());  // asked again while it decodes: decoded once for both
    EXPECT_EQ(first.calls, 0);
    loop.run_next();
    EXPECT_EQ(first.calls, 1);
    ASSERT_TRUE(first.sound);
    EXPECT_EQ(first.thread, std::this_thread::get_id());
    EXPECT_EQ(second.sound, first.sound);

    Received kept;
    loader.load(file, kept.ready());
    EXPECT_EQ(kept.calls, 1);  // at once, from the cache
    EXPECT_EQ(kept.sound, first.sound);
    EXPECT_EQ(loader.decodes(), 1u);

    // A recording replaced while the program runs is heard as it is now.
    std::filesystem::copy_file(SOUNDS / "meow-long.m4a", file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    Received replaced;
    loader.load(file, replaced.ready());
    loop.run_next();
    ASSERT_TRUE(replaced.sound);
    EXPECT_GT(replaced.sound->seconds(), first.sound->seconds());
    EXPECT_EQ(loader.decodes(), 2u);
}

TEST(SoundLoader, GivesNothingForWhatIsNotARecording) {
    TempFolder folder;
    const auto broken = folder.write("broken.m4a", "not a recording");
    const auto pipe = folder / "pipe.m4a";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const auto link = folder / "link.m4a";
    std::filesystem::create_symlink(SOUNDS / "mrrow.m4a", link);
    PostedWork loop;
    SoundLoader loader(loop.post(), 1 << 20, {});

    // Not plain files: refused at once, never handed to the worker, where a pipe would wait.
    for (const auto& path : {pipe, link, folder.path(), folder / "missing.m4a"}) {
        Received refused;
        loader.load(path, refused.ready());
        EXPECT_EQ(refused.calls, 1) << path;
        EXPECT_FALSE(refused.sound) << path;
    }
    EXPECT_EQ(loader.decodes(), 0u);

    // A plain file that does not decode is remembered as such until it changes.
    Received first, again;
    loader.load(broken, first.ready());
    loop.run_next();
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.sound);
    loader.load(broken, again.ready());
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(loader.decodes(), 1u);
}

TEST(SoundLoader, ASoundDecodedAfterTheLoaderIsGoneIsDropped) {
    PostedWork loop;
    Received late;
    {
        SoundLoader loader(loop.post(), 1 << 20, {});
        loader.load(SOUNDS / "meow-long.m4a", late.ready());
    }
    // The worker may have decoded it before the loader went (the loader waits for it): whatever
    // it posted does nothing now.
    loop.run_all();
    EXPECT_EQ(late.calls, 0);
}

}  // namespace
}  // namespace purrl::platform::audio
