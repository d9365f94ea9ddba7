#pragma once

// A Random whose draws a test lays out in advance. Each kind of draw has its own queue; an empty
// queue falls back to a fixed rule (the middle of a real range, the low end of a whole range, the
// identity order, the first choice), so a test scripts only the draws it cares about.

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/process/random.h"

namespace purrl::testing {

class ScriptedRandom final : public Random {
public:
    std::deque<double> uniforms;                 // returned as they are, after a range check
    std::deque<int> integers;
    std::deque<std::vector<double>> shuffles;    // the order to leave behind; must be a permutation
    std::deque<std::size_t> choices;

    // Every draw asked for, in order, as (low, high) for reals.
    std::vector<std::pair<double, double>> uniform_ranges;
    int shuffle_calls = 0;

    double uniform(double low, double high) override {
        uniform_ranges.emplace_back(low, high);
        if (uniforms.empty()) return (low + high) / 2;
        const double value = uniforms.front();
        uniforms.pop_front();
        if (value < low || value > high) throw std::logic_error("scripted draw outside its range");
        return value;
    }

    int integer(int low, int high) override {
        if (integers.empty()) return low;
        const int value = integers.front();
        integers.pop_front();
        if (value < low || value > high) throw std::logic_error("scripted whole number outside its range");
        return value;
    }

    void shuffle(std::vector<double>& values) override {
        ++shuffle_calls;
        if (shuffles.empty()) return;
        std::vector<double> order = shuffles.front();
        shuffles.pop_front();
        if (!is_permutation_of(order, values)) throw std::logic_error("scripted order is not a shuffle of the input");
        values = order;
    }

    std::size_t choice(std::size_t count) override {
        if (count == 0) throw std::out_of_range("choice from an empty list");
        if (choices.empty()) return 0;
        const std::size_t value = choices.front();
        choices.pop_front();
        if (value >= count) throw std::logic_error("scripted choice outside the list");
        return value;
    }

private:
    static bool is_permutation_of(std::vector<double> a, std::vector<double> b) {
        if (a.size() != b.size()) return false;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }
};

}  // namespace purrl::testing
