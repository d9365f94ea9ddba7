// Cat sounds: one recording at a time, picked at random from the sound folder.

#include "appearance/purrl.h"
#include "presentation/asset_listing.h"
#include "startup/constants.h"

namespace purrl {

void Purrl::_play_random_cat_sound() {
    if (!sounds_enabled) return;
    const auto sounds = list_cat_sounds(constants().ASSET_DIRECTORY / "audio");
    if (sounds.empty()) {
        audio_player.reset();
        return;
    }
    if (audio_player) audio_player->pause();
    const auto& chosen = sounds[random_.choice(sounds.size())];
    audio_player = platform_.make_audio_player(chosen.string());
    audio_player->set_volume(sound_volume);
    audio_player->play();
}

}  // namespace purrl
