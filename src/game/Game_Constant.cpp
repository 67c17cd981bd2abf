// obj_constant: the one persistent instance, which carries the player's settings, the handles of
// the sounds other objects start and the results of a run from room to room.
#include "game/Game_Assets.h"
#include "game/Game_Code.h"
#include "game/Game_Constant.h"
#include "game/Game_Lists.h"
#include "game/Game_Routines.h"
#include "game/Game_Services.h"
#include "game/Game_Sound.h"

using namespace game;

namespace {

constexpr double kTitleFadeMilliseconds = 180;

}  // namespace

void vsl_Object_obj_constant_Create_0(CInstance* self, CInstance*) {
    Frame frame("vsl_Object_obj_constant_Create_0");
    frame.Line(1);
    SetOwn(self, v_volume, 1);
    SetOwn(self, v_difficulty, 2);
    SetOwn(self, v_cheat, 0);
    for (int32_t i = 0; i < kTrackedSounds; ++i) {
        frame.Line(2);
        SetOwnElement(self, v_music, i, 0);
        SetOwnElement(self, v_music_fade, i, kTrackGain);
    }
    frame.Line(3);
    SetOwn(self, v_correct, 0);
    SetOwn(self, v_incorrect, 0);
    SetOwn(self, v_won, 0);
    SetOwn(self, v_myscore, 0);
    SetOwn(self, v_mygrade, *Value::Text(""));
}

// Takes over the title screen's settings while it exists, and keeps the title music at the gain
// music_fade[0] asks for. The lists of instances that are gone are freed here too, since this is
// the one instance whose step runs in every room.
void vsl_Object_obj_constant_Step_0(CInstance* self, CInstance* other) {
    Frame frame("vsl_Object_obj_constant_Step_0");
    List_FreeOrphans(self, other);
    frame.Line(1);
    if (GameServices_Get().instanceExists(self, other, obj_intro)) {
        frame.Line(2);
        SetOwn(self, v_volume, *ObjectVar(obj_intro, v_volume));
        SetOwn(self, v_difficulty, *ObjectVar(obj_intro, v_difficulty));
        SetOwn(self, v_cheat, *ObjectVar(obj_intro, v_cheat));
    }
    frame.Line(3);
    if (Truth(Call(self, other, f_audio_is_playing, {double(snd_intro)}))) {
        frame.Line(4);
        Call(self, other, f_audio_sound_gain, {double(snd_intro), OwnElement(self, v_music_fade, kTitleMusic), kTitleFadeMilliseconds});
    }
}

// Game start, once at the start and after every restart: the title screen.
void vsl_Object_obj_constant_Other_2(CInstance*, CInstance*) {
    Frame frame("vsl_Object_obj_constant_Other_2");
    frame.Line(1);
    GameServices_Get().instanceCreate(0, 0, obj_intro);
}

void game::Constant_RestartGame(CInstance* self, CInstance* other) {
    Call(self, other, f_audio_stop_all);
    GameServices_Get().withTarget(self, other, obj_constant,
                                  [](CInstance* target, CInstance*) { GameServices_Get().instanceDestroy(target); });
    GameServices_Get().gameRestart();
}
