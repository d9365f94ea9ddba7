#include "platform/qt/qt_audio.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/audio/sound_loader.h"
#include "platform/process/callback_guard.h"
#include "platform/pulse/sound_server.h"

namespace purrl::platform::qt {
namespace {

// A cat sound is cut off by the next one within seconds, so nothing longer is ever heard; the
// limits keep a stray long or fast file in the sound folder from filling memory.
constexpr audio::SoundLimits SOUND_LIMITS{10.0, std::size_t(4) << 20};
constexpr std::size_t SOUNDS_KEPT_BYTES = std::size_t(16) << 20;

// Runs work on the event loop, as a callback of the desktop.
void post_to_event_loop(std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [work = std::move(work)] { deliver(work); }, Qt::QueuedConnection);
}

// Both live as long as the process: the program ends without unwinding.
audio::SoundLoader& sound_loader() {
    static auto* loader = new audio::SoundLoader(post_to_event_loop, SOUNDS_KEPT_BYTES, SOUND_LIMITS);
    return *loader;
}

pulse::SoundServer& sound_server() {
    static auto* server = new pulse::SoundServer(post_to_event_loop);
    return *server;
}

}  // namespace

void warm_up_media() { sound_server().connect(); }

// What the player was asked for before its sound arrived, and the playback once it has.
struct QtAudioPlayer::State {
    double volume = 1.0;
    bool playing = false;
    std::shared_ptr<pulse::Playback> playback;

    void arrived(std::shared_ptr<const audio::DecodedSound> sound) {
        // A file that cannot be decoded gives a silent player, as a player whose file fails does.
        playback = sound_server().prepare(std::move(sound));
        playback->set_volume(volume);
        if (playing) playback->play();
    }
};

QtAudioPlayer::QtAudioPlayer(const std::string& path) : state_(std::make_shared<State>()) {
    // A sound that arrives after its player is gone is kept for next time, and not played.
    sound_loader().load(path, [weak = std::weak_ptr(state_)](std::shared_ptr<const audio::DecodedSound> sound) {
        if (auto state = weak.lock()) state->arrived(std::move(sound));
    });
}

QtAudioPlayer::~QtAudioPlayer() = default;

void QtAudioPlayer::set_volume(double volume) {
    state_->volume = volume;
    if (state_->playback) state_->playback->set_volume(volume);
}

void QtAudioPlayer::play() {
    state_->playing = true;
    if (state_->playback) state_->playback->play();
}

void QtAudioPlayer::pause() {
    state_->playing = false;
    if (state_->playback) state_->playback->pause();
}

}  // namespace purrl::platform::qt
