#pragma once

// The stored volume: its key in the user defaults and how launch reads it.

#include "controls/volume_rules.h"
#include "platform/platform.h"

namespace purrl {

inline constexpr const char* VOLUME_DEFAULTS_KEY = "catSoundVolume";
inline constexpr double DEFAULT_SOUND_VOLUME = 0.7;
// The steps of a drag are stored at most this often, in seconds.
inline constexpr double VOLUME_STORE_GAP = 0.25;

// The stored volume, clamped; 0.7 when none was ever stored. Writes nothing.
double read_stored_volume(platform::Platform& platform);

}  // namespace purrl
