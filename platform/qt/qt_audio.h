#pragma once

// One sound file on the default output.

#include <memory>
#include <string>

#include "platform/platform.h"

class QAudioOutput;
class QMediaPlayer;

namespace purrl::platform::qt {

// Loads the media framework and its output once, so the first real player starts quickly.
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
    QAudioOutput* output_;
    QMediaPlayer* player_;
};

}  // namespace purrl::platform::qt
