#pragma once

// One recording on the default audio output. Recordings are decoded in the program and played as
// plain samples, so a sound costs a short-lived output stream and no media pipeline.

#include <memory>
#include <string>

#include "platform/platform.h"

class QAudioSink;
class QBuffer;

namespace purrl::platform::audio {
struct DecodedSound;
}

namespace purrl::platform::qt {

// Connects to the sound system once, so the first cat does not wait for it.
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
    std::shared_ptr<const audio::DecodedSound> sound_;  // null when the file cannot be played
    QBuffer* samples_ = nullptr;
    QAudioSink* sink_ = nullptr;
    bool started_ = false;
};

}  // namespace purrl::platform::qt
