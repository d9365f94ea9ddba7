#pragma once

// How big the speech bubble is: from the joke's longest line, counted in characters.

#include <cstddef>
#include <string_view>

namespace purrl {

struct BubbleSize {
    double width;
    double height;
};

// Unicode code points in UTF-8 text (not bytes, not drawn width).
std::size_t code_point_count(std::string_view utf8);

BubbleSize bubble_size_for(std::string_view message, bool english);

}  // namespace purrl
