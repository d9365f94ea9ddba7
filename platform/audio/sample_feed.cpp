/*
 * Scales decoded samples by volume and fade, one frame at a time. play and pause only set state;
 * fill moves the gain a step per frame, so a fade can span several calls.
 */
#include "platform/audio/sample_feed.h"

#include <algorithm>
#include <cmath>

namespace purrl::platform::audio {

// At 48000 Hz a fade lasts 240 frames. The floor of one channel keeps fill advancing.
SampleFeed::SampleFeed(std::shared_ptr<const DecodedSound> sound)
    : sound_(std::move(sound)),
      channels_(std::size_t(std::max(sound_->channels, 1))),
      fade_step_(1.0 / std::max(1.0, FADE_SECONDS * sound_->sample_rate)) {}

void SampleFeed::set_volume(double volume) { volume_ = std::clamp(volume, 0.0, 1.0); }

void SampleFeed::play() {
    // A recording starts from its own silence; only a resume in the middle needs fading in.
    if (next_ == 0) gain_ = 1;
    playing_ = true;
}

void SampleFeed::pause() { playing_ = false; }

void SampleFeed::pause_back_at(Place place, std::size_t frames_after) {
    // next counts samples, not frames: in stereo, 10 frames after sample 100 is sample 120.
    next_ = std::min(place.next + frames_after * channels_, sound_->samples.size());
    gain_ = place.gain;
    playing_ = false;
}

std::size_t SampleFeed::fill(std::span<std::int16_t> out) {
    const auto& samples = sound_->samples;
    std::size_t written = 0;
    while (written + channels_ <= out.size() && next_ + channels_ <= samples.size()) {
        if (playing_ && gain_ < 1) gain_ = std::min(1.0, gain_ + fade_step_);
        if (!playing_) {
            // The clamp below lands on exactly 0, so this equality is reliable.
            if (gain_ == 0) break;
            gain_ = std::max(0.0, gain_ - fade_step_);
        }
        const double level = volume_ * gain_;
        for (std::size_t c = 0; c < channels_; ++c)
            out[written + c] = static_cast<std::int16_t>(std::lrint(samples[next_ + c] * level));
        written += channels_;
        next_ += channels_;
    }
    // Without this, leftover samples would keep finished() false.
    if (next_ + channels_ > samples.size()) next_ = samples.size();  // a partial frame at the end is not sent
    return written;
}

}  // namespace purrl::platform::audio
