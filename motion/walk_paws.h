#pragma once

// Where the shipped cats' walk pictures draw their four paws (tools/cat_frames.py draws every cat
// with the same legs): each paw's place along a picture 150 points wide, and whether it is on the
// ground. A paw on the ground moves back 6 points from one step to the next. The still picture
// stands on all four, the near fore and far hind paws where step 3 has them, the other two where
// step 9 has them. Each cat's paws.tsv holds the same figures, and a test keeps the two equal.

#include <array>

namespace purrl::motion {

inline constexpr double DRAWN_WIDTH = 150.0;
inline constexpr int DRAWN_WALK_STEPS = 12;
inline constexpr int PAWS = 4;
inline constexpr std::array<const char*, PAWS> PAW_NAMES{"legNearFront", "legFarBack", "legNearBack", "legFarFront"};

struct DrawnPaw {
    double place = 0;
    bool on_ground = false;
};
using DrawnPaws = std::array<DrawnPaw, PAWS>;

inline constexpr DrawnPaws STILL_PAWS{{{111.50, true}, {65.75, true}, {43.00, true}, {91.75, true}}};

inline constexpr std::array<DrawnPaws, DRAWN_WALK_STEPS> WALK_PAWS{{
    {{{129.50, true}, {83.75, true}, {25.00, true}, {73.75, true}}},
    {{{123.50, true}, {77.75, true}, {27.67, false}, {76.42, false}}},
    {{{117.50, true}, {71.75, true}, {34.33, false}, {83.08, false}}},
    {{{111.50, true}, {65.75, true}, {43.00, false}, {91.75, false}}},
    {{{105.50, true}, {59.75, true}, {51.67, false}, {100.42, false}}},
    {{{99.50, true}, {53.75, true}, {58.33, false}, {107.08, false}}},
    {{{93.50, true}, {47.75, true}, {61.00, true}, {109.75, true}}},
    {{{96.17, false}, {50.42, false}, {55.00, true}, {103.75, true}}},
    {{{102.83, false}, {57.08, false}, {49.00, true}, {97.75, true}}},
    {{{111.50, false}, {65.75, false}, {43.00, true}, {91.75, true}}},
    {{{120.17, false}, {74.42, false}, {37.00, true}, {85.75, true}}},
    {{{126.83, false}, {81.08, false}, {31.00, true}, {79.75, true}}},
}};

}  // namespace purrl::motion
