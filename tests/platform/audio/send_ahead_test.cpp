// How far ahead samples are sent: short while the machine is calm, longer after the server ran dry
// in the middle of a sound, never past the longest, and back down a step for each calm spell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/send_ahead.h"

namespace purrl::platform::audio {
namespace {

TEST(SendAhead, GrowsAfterRunningDryAndShrinksBackWhenCalm) {
    using S = SendAhead;
    struct Step {
        std::string what;
        double at;
        bool ran_dry;
        double lead;  // asked for right after
    };
    const double calm = S::CALM_SECONDS;
    const std::vector<Step> steps = {
        {"calm from the start", 0.0, false, S::SHORTEST_SECONDS},
        {"still calm much later", 500.0, false, S::SHORTEST_SECONDS},
        {"ran dry once", 501.0, true, S::SHORTEST_SECONDS * S::GROWTH},
        {"and again soon", 502.0, true, S::SHORTEST_SECONDS * S::GROWTH * S::GROWTH},
        {"and again: the longest", 503.0, true, S::LONGEST_SECONDS},
        {"never past it", 504.0, true, S::LONGEST_SECONDS},
        {"calm, not long enough", 504.0 + calm - 1, false, S::LONGEST_SECONDS},
        {"one calm spell: a step back", 504.0 + calm, false, S::LONGEST_SECONDS / S::GROWTH},
        {"ran dry there: a step up", 504.0 + calm + 1, true, S::LONGEST_SECONDS},
        {"two calm spells: two steps", 505.0 + 3 * calm, false, S::LONGEST_SECONDS / S::GROWTH / S::GROWTH},
        {"long calm: back to the shortest", 505.0 + 20 * calm, false, S::SHORTEST_SECONDS},
    };
    SendAhead ahead;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.ran_dry) ahead.ran_dry(step.at);
        EXPECT_DOUBLE_EQ(ahead.seconds(step.at), step.lead);
    }
}

}  // namespace
}  // namespace purrl::platform::audio
