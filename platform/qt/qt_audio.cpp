#include "platform/qt/qt_audio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <algorithm>

#include "platform/audio/sound_cache.h"
#include "platform/qt/qt_dispose.h"

namespace purrl::platform::qt {
namespace {

// A cat sound is cut off by the next one within seconds, so nothing longer is ever heard; the
// limit keeps a stray long file in the sound folder from filling memory.
constexpr double LONGEST_SOUND_SECONDS = 10.0;
constexpr std::size_t SOUNDS_KEPT = 8;

audio::SoundCache& decoded_sounds() {
    static audio::SoundCache cache(SOUNDS_KEPT, LONGEST_SOUND_SECONDS);
    return cache;
}

}  // namespace

void warm_up_media() { (void)QMediaDevices::defaultAudioOutput(); }

QtAudioPlayer::QtAudioPlayer(const std::string& path) {
    // Without a sound server, or with a file that cannot be decoded, the player stays silent, as a
    // player whose file fails does.
    const QAudioDevice speakers = QMediaDevices::defaultAudioOutput();
    if (speakers.isNull()) return;
    sound_ = decoded_sounds().get(path);
    if (!sound_) return;
    QAudioFormat format;
    format.setSampleRate(sound_->sample_rate);
    format.setChannelCount(sound_->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    samples_ = new QBuffer;
    samples_->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(sound_->samples.data()),
                                              static_cast<qsizetype>(sound_->samples.size() * sizeof(std::int16_t))));
    sink_ = new QAudioSink(speakers, format);
}

QtAudioPlayer::~QtAudioPlayer() {
    if (!sink_) return;
    sink_->stop();
    // The buffer only borrows the decoded samples, which may go with this player.
    samples_->close();
    samples_->setData(QByteArray());
    dispose(sink_);
    dispose(samples_);
}

void QtAudioPlayer::set_volume(double volume) {
    if (sink_) sink_->setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtAudioPlayer::play() {
    if (!sink_) return;
    if (!started_) {
        started_ = true;
        samples_->open(QIODevice::ReadOnly);
        sink_->start(samples_);
    } else if (sink_->state() == QAudio::SuspendedState) {
        sink_->resume();
    }
}

void QtAudioPlayer::pause() {
    if (sink_ && (sink_->state() == QAudio::ActiveState || sink_->state() == QAudio::IdleState)) sink_->suspend();
}

}  // namespace purrl::platform::qt
