#include "presentation/bubble_size.h"

#include <algorithm>

namespace purrl {
namespace {

struct Sizing {
    double per_character;
    double added;
    double least;
    double greatest;
    double height;
};

// Hangul is drawn wider than Latin letters, so the Korean bubble grows faster but stops sooner.
constexpr Sizing ENGLISH_SIZING{8.5, 42, 300, 560, 74};
constexpr Sizing KOREAN_SIZING{12, 42, 250, 390, 66};

}  // namespace

std::size_t code_point_count(std::string_view utf8) {
    // Every code point has exactly one byte that is not a continuation byte (10xxxxxx).
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

BubbleSize bubble_size_for(std::string_view message, bool english) {
    std::size_t longest = 0;
    std::size_t from = 0;
    while (from <= message.size()) {
        const std::size_t end = std::min(message.find('\n', from), message.size());
        longest = std::max(longest, code_point_count(message.substr(from, end - from)));
        from = end + 1;
    }
    const Sizing& sizing = english ? ENGLISH_SIZING : KOREAN_SIZING;
    const double width = std::clamp(static_cast<double>(longest) * sizing.per_character + sizing.added, sizing.least,
                                    sizing.greatest);
    return {width, sizing.height};
}

}  // namespace purrl
