// STAND-IN: each builtin here answers as its family will, over the services that exist: the checks
// read the latched input, and sounds play, stop and are asked after through the audio engine. The
// gain of a sound and url_open do nothing yet.
#include "runner/Function_StandIns.h"

#include "audio/Audio_Services.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "input/IO_Services.h"

namespace {

using Args = ScriptValue*;

constexpr int32_t kNoKey = 0;
constexpr int32_t kAnyKey = 1;
constexpr int32_t kKeyCount = 256;
constexpr int32_t kNoButton = 0;
constexpr int32_t kAnyButton = -1;

// key 0: no key at all; 1: any key; 2-255: that key.
bool KeyCheck(int32_t key, bool (*state)(int32_t)) {
    if (key != kNoKey && key != kAnyKey) return key > kAnyKey && key < kKeyCount && state(key);
    bool any = false;
    for (int32_t k = 0; k < kKeyCount && !any; ++k) any = state(k);
    return key == kAnyKey ? any : !any;
}

// Device 0 only: button 0 none of the three, -1 any of them, 1-3 that one.
bool ButtonCheck(int32_t button, bool (*state)(int32_t, int32_t)) {
    if (button != kNoButton && button != kAnyButton) return state(button, 0);
    const bool any = state(1, 0) || state(2, 0) || state(3, 0);
    return button == kAnyButton ? any : !any;
}

void F_KeyboardCheckPressed(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetBool(result, KeyCheck(Arg_GetInt32(args, 0), IO_KeyPressed));
}
void F_MouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetBool(result, ButtonCheck(Arg_GetInt32(args, 0), IO_MouseButtonHeld));
}
void F_MouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetBool(result, ButtonCheck(Arg_GetInt32(args, 0), IO_MouseButtonPressed));
}

void F_AudioPlaySound(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    result = ScriptValue::FromReal(Audio_PlaySoundSimple(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), Arg_GetInt32(args, 2)));
}
void F_AudioSoundGain(ScriptValue&, CInstance*, CInstance*, int32_t, Args) {}
void F_AudioStopAll(ScriptValue&, CInstance*, CInstance*, int32_t, Args) { Audio_StopAll(false); }
void F_AudioStopSound(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) { Audio_StopSound(Arg_GetInt32(args, 0)); }
void F_AudioIsPlaying(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetBool(result, Audio_IsPlaying(Arg_GetInt32(args, 0)));
}

void F_UrlOpen(ScriptValue&, CInstance*, CInstance*, int32_t, Args) {}

constexpr BuiltinRegistration kStandIns[] = {
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"audio_play_sound", F_AudioPlaySound, 3},
    {"audio_sound_gain", F_AudioSoundGain, 3},
    {"audio_stop_all", F_AudioStopAll, 0},
    {"audio_stop_sound", F_AudioStopSound, 1},
    {"audio_is_playing", F_AudioIsPlaying, 1},
    {"url_open", F_UrlOpen, 1},
};

}  // namespace

void StandIn_RegisterMissingBuiltins() {
    for (const BuiltinRegistration& row : kStandIns) {
        int32_t id = FUNCTION_ID_NONE;
        if (!Code_Function_Find(row.name, id)) Code_Function_Add(row.name, row.routine, row.argCount, row.flag);
    }
}
