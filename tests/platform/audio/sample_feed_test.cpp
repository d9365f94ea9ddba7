// The samples sent to the sound output: a pause fades the sound out instead of cutting it.

#include "platform/audio/sample_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace purrl::platform::audio {
namespace {

constexpr int FULL_SCALE = 32768;

// A steady level, the worst case for a cut: it drops the whole level in one sample.
std::shared_ptr<const DecodedSound> steady(int channels, std::int16_t level, double seconds = 1.0) {
    auto sound = std::make_shared<DecodedSound>();
    sound->sample_rate = 44100;
    sound->channels = channels;
    sound->samples.assign(std::size_t(seconds * 44100) * channels, level);
    return sound;
}

// Fills in blocks of the given size until the feed gives nothing, as the output asks for more.
std::vector<std::int16_t> drain(SampleFeed& feed, std::size_t block) {
    std::vector<std::int16_t> all, buffer(block);
    while (std::size_t count = feed.fill(buffer)) all.insert(all.end(), buffer.begin(), buffer.begin() + long(count));
    return all;
}

// The largest change from one frame to the next, per channel.
int largest_step(const std::vector<std::int16_t>& samples, int channels) {
    int largest = 0;
    for (std::size_t i = std::size_t(channels); i < samples.size(); ++i)
        largest = std::max(largest, std::abs(samples[i] - samples[i - std::size_t(channels)]));
    return largest;
}

TEST(SampleFeed, APauseFadesOutWithinMillisecondsWithoutAStep) {
    const struct {
        const char* name;
        int channels;
        double volume;
        std::size_t block;  // samples the output asks for at a time
    } cases[] = {
        {"mono at full volume", 1, 1.0, 512},
        {"stereo at full volume, small blocks", 2, 1.0, 6},
        {"stereo at the default volume, one frame at a time", 2, 0.7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFeed feed(steady(c.channels, 32000));
        feed.set_volume(c.volume);
        feed.play();
        std::vector<std::int16_t> heard(4410 * std::size_t(c.channels));
        ASSERT_EQ(feed.fill(heard), heard.size());
        EXPECT_EQ(heard.back(), std::int16_t(32000 * c.volume));

        feed.pause();
        std::vector<std::int16_t> fade = drain(feed, c.block);
        EXPECT_TRUE(feed.silent());
        EXPECT_FALSE(feed.finished());
        // Between 3 and 10 ms of fading, no step larger than 1% of full scale, ending in silence.
        EXPECT_GE(fade.size(), std::size_t(0.003 * 44100) * std::size_t(c.channels));
        EXPECT_LE(fade.size(), std::size_t(0.010 * 44100) * std::size_t(c.channels));
        // From the last sample heard, through the fade, into the silence that follows.
        fade.insert(fade.begin(), heard.end() - c.channels, heard.end());
        fade.insert(fade.end(), std::size_t(c.channels), 0);
        EXPECT_LT(largest_step(fade, c.channels), FULL_SCALE / 100);

        // Played again, it fades back in where it paused, and goes on to the end.
        feed.play();
        std::vector<std::int16_t> rest = drain(feed, c.block);
        EXPECT_TRUE(feed.finished());
        ASSERT_GT(rest.size(), 100u);
        EXPECT_LT(std::abs(rest.front()), FULL_SCALE / 100);
        EXPECT_EQ(rest.back(), std::int16_t(32000 * c.volume));
        rest.insert(rest.begin(), std::size_t(c.channels), 0);
        EXPECT_LT(largest_step(std::vector<std::int16_t>(rest.begin(), rest.begin() + 1000), c.channels),
                  FULL_SCALE / 100);
    }
}

TEST(SampleFeed, AFreshSoundStartsAtItsOwnLevelAndNothingPlaysBeforeIt) {
    SampleFeed feed(steady(1, 1000, 0.01));
    std::vector<std::int16_t> buffer(64);
    EXPECT_EQ(feed.fill(buffer), 0u);  // not yet played
    feed.play();
    ASSERT_EQ(feed.fill(buffer), 64u);
    EXPECT_EQ(buffer.front(), 1000);
    EXPECT_EQ(drain(feed, 64).size(), 441u - 64u);
    EXPECT_TRUE(feed.finished());
}

// A paused sound whose sent samples are taken back fades out from the place named, as if the pause
// had come there: the output that is rewritten from that place has no step in it.
TEST(SampleFeed, APauseTakenBackFadesOutFromThePlaceNamed) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // A rising level: each place has a level of its own.
        auto sound = std::make_shared<DecodedSound>();
        sound->sample_rate = 44100;
        sound->channels = channels;
        for (int i = 0; i < 44100; ++i) sound->samples.insert(sound->samples.end(), std::size_t(channels), std::int16_t(i / 2));
        SampleFeed feed(sound);
        feed.play();
        std::vector<std::int16_t> first(2000 * std::size_t(channels)), second(3000 * std::size_t(channels));
        ASSERT_EQ(feed.fill(first), first.size());
        const SampleFeed::Place chunk = feed.place();
        ASSERT_EQ(feed.fill(second), second.size());

        feed.pause();
        feed.pause_back_at(chunk, 1000);  // 1000 frames into the second chunk
        std::vector<std::int16_t> fade = drain(feed, 64);
        EXPECT_TRUE(feed.silent());
        EXPECT_GE(fade.size(), std::size_t(0.003 * 44100) * std::size_t(channels));
        EXPECT_LE(fade.size(), std::size_t(0.010 * 44100) * std::size_t(channels));
        // It takes up where the kept samples end, frame 3000 of the sound, one fade step down.
        EXPECT_NEAR(fade.front(), 3000 / 2, 3000 / 2 / 100);
        fade.insert(fade.begin(), second.begin() + 999 * channels, second.begin() + 1000 * channels);
        fade.insert(fade.end(), std::size_t(channels), 0);
        EXPECT_LT(largest_step(fade, channels), FULL_SCALE / 100);

        // Played again, it goes on from where the fade ended, to the end.
        feed.play();
        const std::vector<std::int16_t> rest = drain(feed, 512);
        EXPECT_TRUE(feed.finished());
        EXPECT_EQ(fade.size() - 2 * std::size_t(channels) + rest.size(), (44100 - 3000) * std::size_t(channels));
    }
}

}  // namespace
}  // namespace purrl::platform::audio
