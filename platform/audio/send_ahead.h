#pragma once

// How far ahead of the speakers a sound's samples are sent. A short lead lets a pause or a volume
// change be heard soon; a long one carries a sound through a machine too busy to wake the thread
// that sends them. The lead starts short, grows when the server ran dry in the middle of a sound,
// and shrinks back a step at a time once the machine has stayed calm for a while.

namespace purrl::platform::audio {

class SendAhead {
public:
    static constexpr double SHORTEST_SECONDS = 0.15;
    static constexpr double LONGEST_SECONDS = 0.4;
    static constexpr double GROWTH = 1.5;          // a step, either way
    static constexpr double CALM_SECONDS = 30.0;   // without running dry, for each step back

    // The lead for what is sent from `now` (seconds on a monotonic clock).
    double seconds(double now);
    // The server ran dry at `now` while a sound was being heard.
    void ran_dry(double now);

private:
    double lead_ = SHORTEST_SECONDS;
    double changed_at_ = 0;
};

}  // namespace purrl::platform::audio
