/*
 * Shrinks the lead lazily, whenever it is asked for.
 */
#include "platform/audio/send_ahead.h"

#include <algorithm>

namespace purrl::platform::audio {

double SendAhead::seconds(double now) {
    while (lead_ > SHORTEST_SECONDS && now - changed_at_ >= CALM_SECONDS) {
        // From 0.4 the steps are about 0.267, 0.178, then 0.15.
        lead_ = std::max(SHORTEST_SECONDS, lead_ / GROWTH);
        changed_at_ += CALM_SECONDS;
    }
    return lead_;
}

void SendAhead::ran_dry(double now) {
    // Overdue shrinking is applied before growing.
    lead_ = std::min(LONGEST_SECONDS, seconds(now) * GROWTH);
    changed_at_ = now;
}

}  // namespace purrl::platform::audio
