/*
 * Picks the pool by edition and returns a view of the array, not a copy.
 */
#include "presentation/jokes.h"

namespace purrl {

std::span<const std::string_view> edition_messages(bool english) {
    if (english) return MESSAGES_EN;
    return MESSAGES_KO;
}

}  // namespace purrl
