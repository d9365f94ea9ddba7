#pragma once

// The one source of chance. Every draw is uniform; real ranges include both ends.
// Tests swap in a scripted source to fix each draw.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace purrl {

class Random {
public:
    virtual ~Random() = default;
    virtual double uniform(double low, double high) = 0;      // over [low, high]
    virtual int integer(int low, int high) = 0;                // over {low, ..., high}
    virtual void shuffle(std::vector<double>& values) = 0;     // every order equally likely
    virtual std::size_t choice(std::size_t count) = 0;         // an index in [0, count); count > 0
};

// Seeded from the system unless a seed is given.
class SystemRandom final : public Random {
public:
    SystemRandom();
    explicit SystemRandom(std::uint64_t seed);
    double uniform(double low, double high) override;
    int integer(int low, int high) override;
    void shuffle(std::vector<double>& values) override;
    std::size_t choice(std::size_t count) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace purrl
