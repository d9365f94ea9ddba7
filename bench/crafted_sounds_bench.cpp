// Decoding the recordings a user's sound folder may hold at worst. Each must be decoded or refused
// well under a second (goal: under 100 ms), whatever its tables claim, so that a meow never comes
// late by more than its own decoding.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/decoded_sound.h"
#include "support/crafted_recordings.h"

namespace {

using namespace purrl::testing::crafted;
namespace audio = purrl::platform::audio;

void decode(benchmark::State& state, const std::string& file) {
    audio::MemoryBytes bytes({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
    std::size_t samples = 0;
    for (auto _ : state) {
        auto sound = audio::decode_m4a(bytes);
        samples = sound ? sound->samples.size() : 0;
        benchmark::DoNotOptimize(sound);
    }
    state.counters["samples"] = double(samples);
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

// A million frames of no samples in a table of a million sizes: once 10.8 s of work.
void BM_MillionEmptyFrames(benchmark::State& state) {
    static const std::string file = alac_file({.frame_length = 4096}, std::vector<std::string>(1'000'000, empty_frame()));
    decode(state, file);
}

void BM_ZeroBitSamples(benchmark::State& state) { decode(state, zero_bit_file()); }
void BM_RunawayRiceHistory(benchmark::State& state) { decode(state, runaway_history_file()); }

// Short and fast: 768 kHz stereo in the largest frames the decoder takes, each a steady level;
// refused. At 384 kHz it is taken, and bounded by the bytes a sound may hold.
std::string fast_stereo(std::uint32_t rate) {
    const AlacSetUp setup{.channels = 2, .rate = rate};
    return alac_file(setup, std::vector<std::string>(1000, verbatim_frame(setup, 500)));
}

void BM_FastStereo(benchmark::State& state) {
    const std::string file = fast_stereo(std::uint32_t(state.range(0)));
    decode(state, file);
}

}  // namespace

BENCHMARK(BM_MillionEmptyFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZeroBitSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunawayRiceHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastStereo)->Arg(768000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastStereo)->Arg(384000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
