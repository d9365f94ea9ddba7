#include "presentation/jokes.h"

namespace purrl {

const std::array<std::string_view, 40> MESSAGES_EN = {
    "What do you call fake spaghetti?\nAn impasta.",
    "Why did the coffee file a police report?\nIt got mugged.",
    "Hi hungry, I'm Dad.",
};

}  // namespace purrl
