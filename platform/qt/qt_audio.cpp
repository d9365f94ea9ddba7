#include "platform/qt/qt_audio.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

#include "platform/qt/qt_dispose.h"

namespace purrl::platform::qt {

void warm_up_media() {
    // A player with an output brings up the back end, which then stays loaded for the process.
    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
}

QtAudioPlayer::QtAudioPlayer(const std::string& path) : output_(new QAudioOutput), player_(new QMediaPlayer) {
    player_->setAudioOutput(output_);
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

QtAudioPlayer::~QtAudioPlayer() {
    // Stopping releases the decoder and the output device before the objects go.
    player_->stop();
    player_->setSource(QUrl());
    player_->setAudioOutput(nullptr);
    dispose(player_);
    dispose(output_);
}

void QtAudioPlayer::set_volume(double volume) {
    // Qt's volume is linear, like AVPlayer's.
    output_->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void QtAudioPlayer::play() { player_->play(); }

void QtAudioPlayer::pause() { player_->pause(); }

}  // namespace purrl::platform::qt
