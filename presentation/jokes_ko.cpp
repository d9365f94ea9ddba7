/*
 * Defines the Korean pool; the header's extern declaration gives the const array external linkage,
 * so jokes.cpp can reach it.
 */
#include "presentation/jokes.h"

namespace purrl {

const std::array<std::string_view, 120> MESSAGES_KO = {
    "왕이 양쪽에 있으면?\n우왕좌왕",
    "감기에 또 걸리면?\n되감기",
};

}  // namespace purrl
