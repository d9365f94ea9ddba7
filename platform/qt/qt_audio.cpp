#include "platform/qt/qt_audio.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/audio/sound_cache.h"
#include "platform/callback_guard.h"
#include "platform/pulse/sound_server.h"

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

pulse::SoundServer& sound_server() {
    // Lives as long as the process: the program ends without unwinding.
    static auto* server = new pulse::SoundServer([](std::function<void()> work) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [work = std::move(work)] { deliver(work); }, Qt::QueuedConnection);
    });
    return *server;
}

}  // namespace

void warm_up_media() { sound_server().connect(); }

QtAudioPlayer::QtAudioPlayer(const std::string& path)
    // A file that cannot be decoded gives a silent player, as a player whose file fails does.
    : playback_(sound_server().prepare(decoded_sounds().get(path))) {}

QtAudioPlayer::~QtAudioPlayer() = default;

void QtAudioPlayer::set_volume(double volume) { playback_->set_volume(volume); }
void QtAudioPlayer::play() { playback_->play(); }
void QtAudioPlayer::pause() { playback_->pause(); }

}  // namespace purrl::platform::qt
