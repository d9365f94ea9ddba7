#pragma once

// One recording on the desktop's sound server. Recordings are decoded in the program and sent as
// plain samples, so a sound costs a short-lived stream and no media pipeline. A recording not yet
// decoded is decoded off the event loop: the player is silent until its sound arrives, and plays
// it then if it is still wanted.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace purrl::platform::qt {

// Connects to the sound server once, so the first cat does not wait for it.
void warm_up_media();

class QtAudioPlayer final : public AudioPlayer {
public:
    explicit QtAudioPlayer(const std::string& path);
    ~QtAudioPlayer() override;
    QtAudioPlayer(const QtAudioPlayer&) = delete;
    QtAudioPlayer& operator=(const QtAudioPlayer&) = delete;

    void set_volume(double volume) override;
    void play() override;
    void pause() override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace purrl::platform::qt
