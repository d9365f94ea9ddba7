/*
 * Draws from one Mersenne Twister engine: each draw moves the state the next one starts from, so a
 * fixed seed and the same calls repeat the sequence.
 */
#include "platform/process/random.h"

#include <algorithm>
#include <stdexcept>

namespace purrl {

SystemRandom::SystemRandom() : engine_(std::random_device{}()) {}

SystemRandom::SystemRandom(std::uint64_t seed) : engine_(seed) {}

double SystemRandom::uniform(double low, double high) {
    // A 53-bit step over [0, 2^53] inclusive, so both ends of the range can come up.
    constexpr std::uint64_t steps = std::uint64_t{1} << 53;
    std::uniform_int_distribution<std::uint64_t> pick(0, steps);
    const double fraction = static_cast<double>(pick(engine_)) / static_cast<double>(steps);
    // A pick of 0 gives low and 2^53 gives high; uniform(2, 6) at half the steps gives 4.
    return low + (high - low) * fraction;
}

int SystemRandom::integer(int low, int high) {
    std::uniform_int_distribution<int> pick(low, high);
    return pick(engine_);
}

void SystemRandom::shuffle(std::vector<double>& values) { std::shuffle(values.begin(), values.end(), engine_); }

std::size_t SystemRandom::choice(std::size_t count) {
    // Checked first, since count - 1 would wrap to the largest size_t.
    if (count == 0) throw std::out_of_range("choice from an empty list");
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    return pick(engine_);
}

}  // namespace purrl
