// The sounds the game keeps track of in obj_constant: the handle of each in music[k] and the gain
// it should have in music_fade[k].
#pragma once
#include <cstdint>

#include "game/Game_Assets.h"
#include "game/Game_Code.h"

namespace game {

// The elements of obj_constant.music (and music_fade) the game uses.
inline constexpr int32_t kTitleMusic = 0;
inline constexpr int32_t kChime = 1;       // the finished word's chime
inline constexpr int32_t kThemeTrack = 2;  // the theme, boss or win track
inline constexpr int32_t kGunSound = 3;
inline constexpr int32_t kTrackedSounds = 8;

// The gain the game's music and the gun sound play at.
inline constexpr double kTrackGain = 0.66;

// obj_constant.volume = 1: sound is on.
bool SoundOn();

// obj_constant.music[k] := audio_play_sound(sound, 5, loop);
// obj_constant.music_fade[k] := audio_play(obj_constant.music[fadeOf]).
void Sound_StartTracked(CInstance* self, CInstance* other, int32_t k, Sound sound, bool loop, int32_t fadeOf);
// audio_sound_gain(obj_constant.music[k], gain, 1).
void Sound_GainTracked(CInstance* self, CInstance* other, int32_t k, const Arg& gain);
// audio_play(obj_constant.music[k]): 1 with sound on, 0 with it off.
Value Sound_TrackedOn(CInstance* self, CInstance* other, int32_t k);

}  // namespace game
