// What obj_main's events share: the music rotation and the round's fixed numbers.
#pragma once

#include "game/Game_Code.h"

class CInstance;

namespace game {

inline constexpr int32_t kChambers = 8;
inline constexpr double kLastLine = 19;  // the dialogue line whose end wins the run

// The next track of the shuffled rotation of snd_track1..snd_track5 into obj_constant.music[2];
// a new shuffle once each has played.
void Round_StartNextTrack(CInstance* self, CInstance* other);

}  // namespace game
