#pragma once

// The samples of one recording as they are sent to the sound output, at the volume of the moment.
// A pause fades the sound out over a few milliseconds and a resume fades it back in: a level that
// jumps to or from zero in one sample is heard as a click.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/decoded_sound.h"

namespace purrl::platform::audio {

constexpr double FADE_SECONDS = 0.005;

class SampleFeed {
public:
    explicit SampleFeed(std::shared_ptr<const DecodedSound> sound);

    const DecodedSound& sound() const { return *sound_; }
    void set_volume(double volume);  // 0 to 1, from the next sample on
    void play();                     // from the start, or fading back in where it paused
    void pause();                    // fades out, then sends nothing until played again

    // Fills out with whole frames and says how many samples it wrote: none when paused and faded
    // out, or when every sample has been sent.
    std::size_t fill(std::span<std::int16_t> out);

    // Where the feed stands: the next sample and the fade's gain there.
    struct Place {
        std::size_t next = 0;
        double gain = 0;
    };
    Place place() const { return {next_, gain_}; }
    // Back to a place passed `frames` frames ago-or-less, paused there: what was sent after it is taken
    // back (the output rewritten from there), and the next fill fades out from there.
    void pause_back_at(Place place, std::size_t frames_after);

    bool finished() const { return next_ >= sound_->samples.size(); }  // every sample sent
    bool silent() const { return finished() || (!playing_ && gain_ == 0); }

private:
    std::shared_ptr<const DecodedSound> sound_;
    std::size_t channels_;
    double fade_step_;  // gain change a frame
    std::size_t next_ = 0;
    double volume_ = 1.0;
    double gain_ = 0;  // the fade: 0 silent, 1 full
    bool playing_ = false;
};

}  // namespace purrl::platform::audio
