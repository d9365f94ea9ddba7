// Reading cat recordings: the MP4 sound track, AAC and Apple Lossless decoding, and the cache of
// decoded sounds.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/temp_folder.h"

namespace purrl::platform::audio {
namespace {

using purrl::testing::read_file;
using purrl::testing::TempFolder;

// Checks the path from MP4 bytes to playable samples in three stages. Movie boxes built by hand as
// strings test where find_audio_track places each frame and which broken tables it refuses. Real
// recordings and files freshly encoded by ffmpeg then go through decode_m4a, whole, cut short or
// damaged. Last, SoundCache is judged by its count of decodes. The lossless tests need ffmpeg on
// the command path and fail without it.
const std::filesystem::path SOUNDS = std::filesystem::path(PURRL_SOURCE_DIR) / "assets" / "audio";

// Directory order is unspecified, so the paths are sorted to give the same order on each run.
std::vector<std::filesystem::path> recordings() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SOUNDS)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// ---------------------------------------------------------------- hand-made movie boxes

std::string number(std::uint64_t value, int width) {
    std::string bytes;
    // Writes the highest byte first, as MP4 does: number(258, 2) gives the bytes 1 and 2. Bits
    // above the given width are dropped.
    for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}
std::string u16(std::uint64_t v) { return number(v, 2); }
std::string u32(std::uint64_t v) { return number(v, 4); }
// The size field counts its own four bytes and the four of the type, so an empty box has size 8.
// Nested boxes must therefore be built from the inside out.
std::string box(const std::string& type, const std::string& body) { return u32(8 + body.size()) + type + body; }
// The length is a single byte whose top bit would mean that more length bytes follow, so a body
// must stay below 128 bytes. The largest one built here has 22.
std::string descriptor(char tag, const std::string& body) { return std::string(1, tag) + char(body.size()) + body; }

const std::string CONFIG = "\x12\x08";  // AAC LC, 44.1 kHz, mono

// The literals holding zero bytes are given explicit lengths, since a string made from a plain
// literal ends at its first zero. With the two-byte config the inner descriptor takes 4 bytes, the
// decoder body 17 and the outer body 22. The 0x40 is the object type the first test expects back.
std::string esds(const std::string& config = CONFIG) {
    const std::string decoder = descriptor('\x04', std::string("\x40\x15", 2) + std::string(11, '\0') +
                                                       descriptor('\x05', config));
    return box("esds", u32(0) + descriptor('\x03', std::string("\0\1\0", 3) + decoder));
}

// The fixed fields take 28 bytes before the child boxes. The rate is fixed point with 16 fraction
// bits, and 44100 shifted up by 16 fits only an unsigned 32-bit number.
std::string mp4a(const std::string& children, int version = 0) {
    std::string fields = std::string(6, '\0') + u16(1) + u16(version) + u16(0) + u32(0) + u16(1) + u16(16) +
                         u16(0) + u16(0) + u32(44100u << 16);
    // Version 1 puts 16 more bytes before the children, so they start at 44 instead of 28. A
    // reader that ignored the version would take these zeros for a box header.
    if (version == 1) fields += std::string(16, '\0');
    return box("mp4a", fields + children);
}

// Chunks count from 1, and a run holds until the chunk where the next run starts, or to the last
// chunk.
struct Run {
    int first_chunk, frames;
};

// The offsets box comes ready-made, so a test can pass narrow or wide offsets, or an empty string
// to leave the box out.
std::string sample_table(const std::string& entry, const std::vector<std::uint32_t>& sizes,
                         const std::vector<Run>& runs, const std::string& offsets_box) {
    // The second zero is the size shared by all frames. Zero there means that each frame has its
    // own entry in the list after the count.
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

// The handler is a four-letter code that tells a sound track from a video track. It is the only
// thing here that differs between the two, apart from the sample table.
std::string track(const std::string& handler, const std::string& stbl) {
    const std::string hdlr = box("hdlr", u32(0) + u32(0) + handler + std::string(13, '\0'));
    return box("trak", box("mdia", hdlr + box("minf", stbl)));
}

std::optional<Mp4AudioTrack> parse(const std::string& movie) {
    return find_audio_track({reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size()});
}

// Turns the frames into plain pairs, which GoogleTest can compare and print.
std::vector<std::pair<std::uint64_t, std::uint32_t>> places(const Mp4AudioTrack& track) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> result;
    for (auto frame : track.frames) result.emplace_back(frame.offset, frame.size);
    return result;
}

TEST(Mp4AudioTrack, LaysFramesOutChunkByChunkInTheSoundTrackAfterAVideoTrack) {
    // The video track comes first and points to offset 9, so a reader that took the first track it
    // met would be caught.
    const std::string video = track("vide", sample_table(box("avc1", ""), {1}, {{1, 1}}, stco({9})));
    // The first run gives chunks 1 and 2 two frames each, and the second gives chunks 3 and 4 one
    // each, which makes six frames for the six sizes.
    const std::string sound =
        track("soun", sample_table(mp4a(esds()), {10, 11, 12, 13, 14, 15}, {{1, 2}, {3, 1}}, stco({100, 200, 300, 400})));
    const auto found = parse(video + sound);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->object_type, 0x40);
    EXPECT_EQ(found->decoder_config, std::vector<std::uint8_t>(CONFIG.begin(), CONFIG.end()));
    using Places = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    // Inside a chunk each frame starts where the last one ended, so 100 + 10 gives 110 and 200 +
    // 12 gives 212. A new chunk starts again from its own offset.
    EXPECT_EQ(places(*found), (Places{{100, 10}, {110, 11}, {200, 12}, {212, 13}, {300, 14}, {400, 15}}));
}

TEST(Mp4AudioTrack, ReadsWideOffsetsAndQuickTimeSoundDescriptions) {
    // The offset is above 4,294,967,295, so keeping only 32 bits of it anywhere would change the
    // result.
    const auto wide = parse(track("soun", sample_table(mp4a(esds()), {7, 8}, {{1, 2}}, stco({5'000'000'000}, true))));
    ASSERT_TRUE(wide);
    using Places = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    EXPECT_EQ(places(*wide), (Places{{5'000'000'000, 7}, {5'000'000'007, 8}}));

    // Here the stream descriptor sits one level deeper, inside a wave box, and the entry is
    // version 1.
    const auto quicktime = parse(track("soun", sample_table(mp4a(box("wave", esds()), 1), {4}, {{1, 1}}, stco({64}))));
    ASSERT_TRUE(quicktime);
    EXPECT_EQ(places(*quicktime), (Places{{64, 4}}));
}

TEST(Mp4AudioTrack, ReadsTheAppleLosslessSetUpInEitherPlace) {
    // Filler bytes are enough, because finding the track hands the set-up on without judging its
    // values.
    const std::string setup(24, '\x07');
    const std::string sound_fields = std::string(6, '\0') + u16(1) + std::string(20, '\0');
    // The four zero bytes before the set-up belong to the box, so they must not appear in
    // decoder_config, which is compared with the 24 bytes alone.
    const std::string cookie = box("alac", u32(0) + setup);
    // In the second form another box comes before the set-up, so it has to be found by its type
    // and not by its position.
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

// The cases keep the rest plausible, so that the named fault decides. For example, three sizes
// against two chunks of one frame each leave the third frame without a place, and a first run
// starting at chunk 2 leaves chunk 1 without a frame count.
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
    // The name goes into the message because all the cases fail on this same line.
    for (const auto& c : cases) EXPECT_FALSE(parse(c.movie)) << c.name;
}

// ---------------------------------------------------------------- decoding our recordings

// A WAV file of 16- or 24-bit samples, interleaved.
std::string wav(const std::vector<std::int32_t>& samples, int channels, int bits, int rate) {
    // WAV numbers have the lowest byte first, the reverse of what number() writes for MP4.
    const auto le = [](std::uint32_t value, int width) {
        std::string bytes;
        for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const int width = bits / 8;
    std::string data;
    // The cast keeps the bits of a negative sample, so -1 at 16 bits becomes two bytes of 0xff.
    for (auto sample : samples) data += le(static_cast<std::uint32_t>(sample), width);
    // The last three rates and sizes follow from the others: 16-bit stereo at 44,100 Hz gives
    // 176,400 bytes a second and 4 bytes for each pair of samples.
    const std::string format = le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * width, 4) +
                               le(channels * width, 2) + le(bits, 2);
    // The outer size leaves out its own eight-byte header: 4 bytes for WAVE, 24 for the format
    // chunk and 8 for the data header make 36.
    return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + format + "data" + le(data.size(), 4) + data;
}

// Encodes samples as Apple Lossless in an .m4a with ffmpeg, the way a user would make one.
std::filesystem::path make_lossless(const TempFolder& folder, const std::string& name,
                                    const std::vector<std::int32_t>& samples, int channels, int bits) {
    const auto source = folder.write(name + ".wav", wav(samples, channels, bits, 44100));
    const auto made = folder / (name + ".m4a");
    // Some callers make the same name again in one folder, so -y is needed to overwrite without a
    // question, and -nostdin keeps ffmpeg from reading the test's input. The quotes hold paths
    // with spaces together.
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + source.string() + "' -c:a alac '" + made.string() + "'";
    // A fatal assertion cannot be used in a function that returns a value. The path is returned
    // even after a failure, and the caller's check of the decoded sound then stops the test.
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "ffmpeg could not make " << made;
    return made;
}

// One channel of one of our meows, as the AAC decoder gives it.
std::vector<std::int32_t> meow(const std::string& file) {
    const auto sound = decode_m4a(SOUNDS / file, 10.0);
    std::vector<std::int32_t> mono;
    // A failed decode gives an empty list, so callers that need a real voice must check its
    // length.
    if (!sound) return mono;
    // Samples are interleaved, so stepping by the channel count picks the first channel whether
    // the decoder gave one or two.
    for (std::size_t i = 0; i < sound->samples.size(); i += sound->channels) mono.push_back(sound->samples[i]);
    return mono;
}


TEST(DecodedSound, EveryRecordingDecodesToAShortClearSound) {
    // Without this an empty folder would pass, since the loop below would check nothing.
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
        // The sample is widened before its sign is dropped, so -32768 counts as 32768 and fails
        // the upper bound.
        for (auto sample : sound->samples) peak = std::max(peak, std::abs(int(sample)));
        // Brought to one loudness rather than one peak: a long, even meow peaks lower than a short
        // one, but none is faint and none clips.
        EXPECT_GT(peak, 10000);
        EXPECT_LT(peak, 32000);
    }
}

TEST(DecodedSound, StopsAtTheLimit) {
    TempFolder folder;
    // One AAC file and one Apple Lossless file, both longer than the limit, so each decoder has to
    // stop early.
    const std::filesystem::path files[] = {SOUNDS / "meow-long.m4a",
                                           make_lossless(folder, "long", std::vector<std::int32_t>(3 * 44100, 1000), 1, 16)};
    for (const auto& file : files) {
        const auto sound = decode_m4a(file, 0.25);
        ASSERT_TRUE(sound) << file;
        // The limit is 11,025 samples for each channel, so 22,050 values in stereo. That number is
        // odd, so the cut falls inside a frame of any even length and the last frame must be
        // trimmed.
        EXPECT_EQ(sound->samples.size(), std::size_t(0.25 * 44100) * sound->channels) << file;
    }
}

TEST(DecodedSound, FilesThatAreNotRecordingsGiveNothing) {
    TempFolder folder;
    const auto picture = std::filesystem::path(PURRL_SOURCE_DIR) / "assets" / "purrl-icon.png";
    const auto whole = read_file(SOUNDS / "chirp.m4a");
    // These cover a missing path, a folder, an empty file and a real file of another format. The
    // last keeps the sound data but ends just before the size field of the movie box, so nothing
    // says where the frames are.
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
    std::vector<std::int32_t> stereo;
    // The second channel is the first at a third of its level, which gives the lossless original
    // two related but different channels.
    for (auto v : meow("mrrow.m4a")) stereo.insert(stereo.end(), {v, v / 3});
    const std::filesystem::path originals[] = {SOUNDS / "mrrow.m4a", make_lossless(folder, "lossless", stereo, 2, 16)};
    for (const auto& original : originals) {
        SCOPED_TRACE(original.filename().string());
        const auto whole = read_file(original);
        const auto full = decode_m4a(original, 10.0);
        ASSERT_TRUE(full);
        // The size field stands four bytes before the type. Searching from the end passes over the
        // same letters turning up by chance in the sound data, and the steps below rely on the
        // movie box coming after that data.
        const auto movie_at = whole.rfind("moov") - 4;
        // Damaged sound data may make a short last frame claim to be whole: one frame of slack.
        const auto check = [&](const std::string& bytes, const std::string& what, std::size_t slack = 0) {
            const auto sound = decode_m4a(folder.write("damaged.m4a", bytes), 10.0);
            // Giving no sound at all is a fair answer to damage, so only the length of what does
            // come back is checked.
            if (sound) {
                EXPECT_LE(sound->samples.size(), full->samples.size() + slack) << what;
            }
        };
        // Starts with an empty file and moves on 61 bytes at a time. As the step is odd, the cuts
        // fall at changing places within the four-byte fields.
        for (std::size_t cut = 0; cut < whole.size(); cut += 61) check(whole.substr(0, cut), "cut at " + std::to_string(cut));

        // The fixed seed repeats the same damage on each run with the same standard library, so
        // the round number in a message is enough to find the case again.
        std::mt19937 scramble(20261216);
        for (int round = 0; round < 800; ++round) {
            std::string bytes = whole;
            // Half the rounds damage the tables, half anywhere after the file type, frames included.
            std::uniform_int_distribution<std::size_t> where(round < 400 ? movie_at : 40, bytes.size() - 1);
            // One to four bytes are changed, depending on the round: round 4 changes one and round
            // 7 changes four.
            for (int flips = 0; flips < 1 + round % 4; ++flips) bytes[where(scramble)] = static_cast<char>(scramble());
            // The first 400 rounds leave the sound data alone, so they get no slack. The rest may
            // exceed the full length by 8,192 values, one frame of 4,096 samples in two channels.
            check(bytes, "scramble round " + std::to_string(round), round < 400 ? 0 : 4096 * 2);
        }
        // Frames moved into the movie box: the decoder reads table bytes as sound and stops at the error.
        std::string moved = whole;
        // The file keeps its length and its movie box, so the tables still point to the same
        // offsets and only what lies there has changed.
        std::fill(moved.begin() + 40, moved.begin() + long(movie_at), '\xff');
        check(moved, "frames overwritten");
    }
}

// ---------------------------------------------------------------- Apple Lossless

// The set-up as ffmpeg writes it for 16-bit stereo at 44.1 kHz, and what makes one unplayable.
TEST(AlacConfig, AcceptsPlainSetUpsAndRefusesWhatItCannotPlay) {
    const auto setup = [](std::uint32_t frame_length, int depth, int rice_limit, int channels, std::uint32_t rate) {
        // The fields add up to 24 bytes, the length of set-up that the track tests use as well.
        const std::string bytes = u32(frame_length) + '\0' + char(depth) + char(40) + char(10) + char(rice_limit) +
                                  char(channels) + u16(255) + u32(0) + u32(0) + u32(rate);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const auto plain = read_alac_config(setup(4096, 16, 14, 2, 44100));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frame_length, 4096u);
    EXPECT_EQ(plain->channels, 2);
    EXPECT_EQ(plain->sample_rate, 44100u);
    // A frame that does not compress is stored as it is, so the bound must cover at least 4,096
    // samples of two bytes in two channels, or 16,384 bytes.
    EXPECT_GE(plain->largest_frame_bytes(), 4096u * 2 * 2);
    // Another depth, channel count and rate together show that the reader is not tied to the plain
    // values above.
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
    // This also catches a failed decode, which would leave the voice empty and the cases below
    // without content.
    ASSERT_GT(voice.size(), 40000u);
    std::mt19937 noise(7);
    // What goes to the encoder is kept apart from what should come back, because 24-bit input
    // returns as 16-bit samples.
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
            // The index runs backwards, so the first right sample is the last of the voice.
            // Halving keeps it within 16 bits.
            const std::int32_t right = voice[voice.size() - 1 - i] / 2;
            pair.encoded.insert(pair.encoded.end(), {voice[i], right});
            pair.expected.insert(pair.expected.end(), {std::int16_t(voice[i]), std::int16_t(right)});
        }
        cases.push_back(pair);
        // 24-bit samples keep their top 16 bits; the low byte is stored apart from the coded part.
        Case deep{"24-bit stereo", 2, 24, {}, {}};
        for (std::size_t i = 0; i < voice.size(); ++i) {
            // As 37 is odd, the low byte goes through all 256 values before it repeats.
            const std::int32_t low = static_cast<std::int32_t>(i * 37 % 256);
            // With a voice sample of 100 and a low byte of 37, the left value is 25,637, whose top
            // 16 bits are 100. The right one is -25,382 and must come back as -100. Dividing by
            // 256 and rounding toward zero would give -99, so the low byte has to be dropped by a
            // shift.
            deep.encoded.insert(deep.encoded.end(), {voice[i] * 256 + low, -voice[i] * 256 + (255 - low)});
            deep.expected.insert(deep.expected.end(), {std::int16_t(voice[i]), std::int16_t(-voice[i])});
        }
        cases.push_back(deep);
        // Noise does not compress: its frames are stored sample by sample.
        Case hiss{"white noise", 2, 16, {}, {}};
        // The values fall to the two channels in turn, so 60,000 of them make 30,000 samples for
        // each.
        for (int i = 0; i < 2 * 30000; ++i) {
            const auto v = static_cast<std::int16_t>(noise());
            hiss.encoded.push_back(v), hiss.expected.push_back(v);
        }
        cases.push_back(hiss);
        // Long silences are coded as runs of zeros.
        Case quiet{"silence, a meow, silence", 1, 16, {}, {}};
        // The first and last parts are as long as the meow, over 40,000 samples, so silence lasts
        // long enough to fill whole frames before and after it.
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
        // The ten-second limit must stay above the longest case, here three times the voice, or
        // the lengths below would not match. Each case overwrites the file of the one before.
        const auto sound = decode_m4a(make_lossless(folder, "lossless", c.encoded, c.channels, c.bits), 10.0);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->sample_rate, 44100);
        EXPECT_EQ(sound->channels, c.channels);
        // Equal lengths must be settled first, because the search for the first difference walks
        // the expected samples without checking for their end. The match also means that no
        // encoder padding is left at the end.
        ASSERT_EQ(sound->samples.size(), c.expected.size());
        // Comparing inside EXPECT_TRUE keeps a failure from printing the sample lists and gives
        // the index of the first difference instead.
        EXPECT_TRUE(sound->samples == c.expected) << "first difference at sample "
                                                  << std::mismatch(sound->samples.begin(), sound->samples.end(),
                                                                   c.expected.begin()).first - sound->samples.begin();
    }
}

// ---------------------------------------------------------------- the cache

TEST(SoundCache, DecodesAFileOnceUntilItChanges) {
    TempFolder folder;
    const auto file = folder / "meow.m4a";
    std::filesystem::copy_file(SOUNDS / "mew-tiny.m4a", file);
    SoundCache cache(4, 10.0);
    const auto first = cache.get(file);
    ASSERT_TRUE(first);
    // The second call must give the same result as the first without another decode, which the
    // count confirms.
    EXPECT_EQ(cache.get(file), first);
    EXPECT_EQ(cache.decodes(), 1u);

    std::filesystem::copy_file(SOUNDS / "meow-long.m4a", file, std::filesystem::copy_options::overwrite_existing);
    // Two copies made in quick succession can carry the same time stamp, so the time is moved on
    // by hand to make the change visible.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    const auto replaced = cache.get(file);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(cache.decodes(), 2u);
    // The first sound is read after the cache has replaced it, so a result handed out earlier must
    // stay valid.
    EXPECT_GT(replaced->seconds(), first->seconds());

    std::filesystem::remove(file);
    // A removed file gives nothing, even though its sound was decoded a moment ago.
    EXPECT_FALSE(cache.get(file));
}

TEST(SoundCache, RemembersFilesThatCannotBeDecoded) {
    TempFolder folder;
    const auto file = folder.write("broken.m4a", "not a recording");
    SoundCache cache(4, 10.0);
    EXPECT_FALSE(cache.get(file));
    EXPECT_FALSE(cache.get(file));
    // The count includes failed attempts, so 1 shows that the second call did not try the broken
    // file again.
    EXPECT_EQ(cache.decodes(), 1u);
}

TEST(SoundCache, KeepsTheMostRecentlyUsed) {
    const auto files = recordings();
    ASSERT_GE(files.size(), 3u);
    // There is room for two sounds, so the third file has to push one out.
    SoundCache cache(2, 10.0);
    cache.get(files[0]);
    cache.get(files[1]);
    cache.get(files[0]);  // now the most recent
    cache.get(files[2]);  // pushes out files[1]
    EXPECT_EQ(cache.decodes(), 3u);
    // This file is checked before files[1] because fetching that one decodes it again and pushes
    // out the least recently used, which at this point would be files[0].
    cache.get(files[0]);
    EXPECT_EQ(cache.decodes(), 3u);
    cache.get(files[1]);
    // The fourth decode proves that files[1] was the one dropped.
    EXPECT_EQ(cache.decodes(), 4u);
}

}  // namespace
}  // namespace purrl::platform::audio
