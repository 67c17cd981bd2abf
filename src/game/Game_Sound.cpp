/*
 * Starts tracked sounds and sets their gain, keeping handles and fade values in obj_constant, so a
 * sound started by one object can be adjusted by another.
 */
#include "game/Game_Sound.h"

#include "game/Game_Routines.h"

namespace game {

bool SoundOn() { return Eq(ObjectReal(obj_constant, v_volume), 1); }

Value Sound_TrackedOn(CInstance* self, CInstance* other, int32_t k) {
    return CallScript(vsl_Script_audio_play, self, other, {ObjectElement(obj_constant, v_music, k)});
}

void Sound_StartTracked(CInstance* self, CInstance* other, int32_t k, Sound sound, bool loop, int32_t fadeOf) {
    Value voice = Call(self, other, f_audio_play_sound, {double(sound), kPriority, loop ? 1.0 : 0.0});
    // Stored before the fade is worked out, because fadeOf may equal k and the lookup then reads
    // this new handle.
    SetObjectElement(obj_constant, v_music, k, *voice);
    SetObjectElement(obj_constant, v_music_fade, k, *Sound_TrackedOn(self, other, fadeOf));
}

void Sound_GainTracked(CInstance* self, CInstance* other, int32_t k, const Arg& gain) {
    Call(self, other, f_audio_sound_gain, {ObjectElement(obj_constant, v_music, k), gain, 1});
}

}  // namespace game
