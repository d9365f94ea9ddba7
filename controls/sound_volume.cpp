// The cat's volume: the slider, the number field and the one setter that stores the value and
// reaches the player.

#include "appearance/purrl.h"
#include "controls/sound_volume_rules.h"
#include "startup/constants.h"
#include "startup/log.h"

namespace purrl {

double read_stored_volume(platform::Platform& platform) {
    // Said once, at the start: the volume still works, but the user should learn it will not come back.
    if (const auto problem = platform.defaults_problem()) {
        log::error(log::format(ui_text("저장된 음량을 쓸 수 없어 이번 실행 동안만 음량을 기억합니다: %s",
                                       "The stored volume cannot be used; the volume holds for this run only: %s"),
                               problem->c_str()));
        return DEFAULT_SOUND_VOLUME;
    }
    if (!platform.has_default(VOLUME_DEFAULTS_KEY)) return DEFAULT_SOUND_VOLUME;
    return clamp_volume(platform.double_for_key(VOLUME_DEFAULTS_KEY));
}

void Purrl::_set_sound_volume(double value, bool settled) {
    sound_volume = clamp_volume(value);
    // A paused player gets it too, so the next sound it makes is at the new volume.
    if (audio_player) audio_player->set_volume(sound_volume);
    _store_volume(settled);
}

void Purrl::_store_volume(bool settled) {
    // A drag moves the volume at every frame; the file needs only where it is now and then, and
    // where it ended. Stored unrounded, also when nothing changed.
    const double now = platform_.monotonic_now();
    if (settled || now - volume_stored_at >= VOLUME_STORE_GAP) {
        _cancel(volume_store_timer);
        _store_volume_now();
        return;
    }
    if (volume_store_timer) return;  // it stores the volume of the moment it fires
    volume_store_timer = platform_.schedule_timer(volume_stored_at + VOLUME_STORE_GAP - now, false, [this] {
        volume_store_timer.reset();
        _store_volume_now();
    });
}

void Purrl::_store_volume_now() {
    volume_stored_at = platform_.monotonic_now();
    platform_.set_double(VOLUME_DEFAULTS_KEY, sound_volume,
                         [this](const std::optional<platform::StoreFailure>& failure) { _note_volume_store(failure); });
}

void Purrl::_note_volume_store(const std::optional<platform::StoreFailure>& failure) {
    // The volume still holds for this run; the user should learn why it will not come back, once
    // for each cause: a drag meets the same one at every step.
    if (!failure) {
        if (volume_store_failure) log::info(ui_text("음량을 다시 저장할 수 있게 되었습니다", "The volume can be stored again"));
        volume_store_failure.reset();
        return;
    }
    if (failure == volume_store_failure) return;
    volume_store_failure = failure;
    if (failure->no_space) {
        log::error(log::format(ui_text("음량을 저장하지 못했습니다. 디스크에 남은 공간이 없습니다: %s",
                                       "Could not store the volume: no space left on the disk: %s"),
                               failure->problem.c_str()));
        return;
    }
    log::error(log::format(ui_text("음량을 저장하지 못했습니다: %s", "Could not store the volume: %s"), failure->problem.c_str()));
}

void Purrl::changeVolume() {
    _set_sound_volume(volume_slider->double_value(), !volume_slider->is_held());
    volume_value_field->set_string_value(volume_percent_text(sound_volume));
}

void Purrl::changeVolumeText() {
    const auto percent = read_volume_number(clean_volume_text(volume_value_field->string_value()));
    // Text that does not read keeps the volume exactly; going through × 100 ÷ 100 could move it by a bit.
    _set_sound_volume(percent ? *percent / 100.0 : sound_volume, true);
    volume_slider->set_double_value(sound_volume);
    volume_value_field->set_string_value(volume_percent_text(sound_volume));
}

}  // namespace purrl
