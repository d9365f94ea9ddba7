#pragma once

// The jokes the bubble tells: word-play riddles in the Korean edition, short jokes in the English one.
// Each is a set-up line, a line feed and a punchline (one English joke is a single line).

#include <array>
#include <span>
#include <string_view>

namespace purrl {

extern const std::array<std::string_view, 120> MESSAGES_KO;
extern const std::array<std::string_view, 40> MESSAGES_EN;

// The running edition's pool.
std::span<const std::string_view> edition_messages(bool english);

}  // namespace purrl
