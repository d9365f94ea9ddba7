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

// Short and fast: 768 kHz stereo, the largest frames the decoder takes, each a steady level.
void BM_FastStereo(benchmark::State& state) {
    BitWriter bits;
    bits.put(1, 3), bits.put(0, 4 + 12), bits.put(1, 4);
    for (int i = 0; i < 2 * 4096; ++i) bits.put(500, 16);
    static const std::string file =
        alac_file({.channels = 2, .rate = 768000}, std::vector<std::string>(1000, bits.bytes()));
    decode(state, file);
}

// The same at 384 kHz, which is taken: bounded by the bytes a sound may hold.
void BM_FastStereoTaken(benchmark::State& state) {
    BitWriter bits;
    bits.put(1, 3), bits.put(0, 4 + 12), bits.put(1, 4);
    for (int i = 0; i < 2 * 4096; ++i) bits.put(500, 16);
    static const std::string file =
        alac_file({.channels = 2, .rate = 384000}, std::vector<std::string>(1000, bits.bytes()));
    decode(state, file);
}

}  // namespace

BENCHMARK(BM_MillionEmptyFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZeroBitSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunawayRiceHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastStereoTaken)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
