// One frame's motion work and the drawing of an appearance's plans. A frame should cost
// under 100 ns and allocate nothing; "allocations" counts operator new calls per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "motion/jumps.h"
#include "motion/pacing.h"
#include "platform/process/random.h"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// Out of line, so the compiler does not pair the inlined malloc and free with new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace purrl;

// The busiest kind of appearance: four jumps for every frame to walk through.
struct Appearance {
    motion::PacePlan pace;
    motion::JumpPlan jumps;
};

Appearance four_jump_appearance() {
    for (std::uint64_t seed = 1;; ++seed) {
        SystemRandom random(seed);
        Appearance appearance{motion::draw_pace_plan(random), {}};
        appearance.jumps = motion::draw_jump_plan(appearance.pace, random);
        if (appearance.jumps.size() == 4) return appearance;
    }
}

void report_allocations(benchmark::State& state, std::uint64_t before) {
    const auto made = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
}

void BM_Frame(benchmark::State& state) {
    const Appearance appearance = four_jump_appearance();
    // 60 frames a second over 6.3 s; stepping through them keeps every branch in play.
    constexpr double step = 1.0 / 378;
    double progress = 0;
    const auto before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        double travelled = motion::paced_progress(appearance.pace, progress);
        double alpha = motion::bubble_alpha(progress);
        double lift = motion::jump_height(appearance.jumps, progress);
        motion::Pose pose = motion::cat_pose(appearance.jumps, progress);
        benchmark::DoNotOptimize(travelled);
        benchmark::DoNotOptimize(alpha);
        benchmark::DoNotOptimize(lift);
        benchmark::DoNotOptimize(pose);
        progress += step;
        if (progress > 1) progress = 0;
        benchmark::DoNotOptimize(progress);
    }
    report_allocations(state, before);
}
BENCHMARK(BM_Frame);

void BM_DrawPlans(benchmark::State& state) {
    SystemRandom random(7);
    const auto before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const motion::PacePlan pace = motion::draw_pace_plan(random);
        motion::JumpPlan jumps = motion::draw_jump_plan(pace, random);
        benchmark::DoNotOptimize(pace);
        benchmark::DoNotOptimize(jumps.data());
    }
    report_allocations(state, before);
}
BENCHMARK(BM_DrawPlans);

}  // namespace

BENCHMARK_MAIN();
