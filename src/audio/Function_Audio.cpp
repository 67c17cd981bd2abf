/*
 * Adapts script calls to the audio engine's plain functions: a routine reads its arguments at
 * fixed positions, calls one engine function and writes the answer, if there is one, into the
 * script result. Templates cover the argument shapes that several builtins share, with the engine
 * function as a template argument; calls with a string, a flag or an unusual mix of arguments are
 * written out. Apart from the one that stops a recorder, the routines defined here go through
 * Serve, which drops the call while audio is off. The table at the end ties script names to
 * routines and is registered as a whole; the sound_*, cd_* and MCI builtins are only listed in it.
 */
#include "audio/Function_Audio.h"

#include <algorithm>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Engine.h"
#include "audio/Audio_Gain.h"
#include "audio/Audio_Recording.h"
#include "audio/Audio_Stream.h"
#include "audio/Function_AudioArgs.h"
#include "audio/Function_Sound.h"
#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"

namespace {

// ---- results ----

#define AUDIO_FN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// Runs `body` on the call's arguments unless audio is off.
template <typename Body>
void Serve(int32_t argc, ScriptValue* args, Body body) {
    // On this path the body never runs: no argument is read, the engine is not called, and the
    // result keeps whatever it held on entry.
    if (Audio_IsOff()) return;
    body(AudioArgs(argc, args));
}

// Masks are bit sets and read back as unsigned numbers.
double MaskReal(int32_t mask) { return double(uint32_t(mask)); }

// ---- routines by shape ----

template <void (*Op)()>
AUDIO_FN(F_Run) {
    // Op is a template argument and not a runtime value, so each engine function gets a routine of
    // its own with the fixed builtin signature. The table can then hold a plain function address,
    // and the lambda needs no capture to reach Op.
    Serve(argc, args, [](const AudioArgs&) { Op(); });
}

// Leaves the result untouched even when the operation runs. A builtin that has to answer 0
// afterwards uses F_ZeroAfterInt instead.
template <void (*Op)(int32_t)>
AUDIO_FN(F_RunInt) {
    Serve(argc, args, [](const AudioArgs& a) { Op(a.Int(0)); });
}

template <void (*Op)(int32_t, int32_t)>
AUDIO_FN(F_RunIntInt) {
    Serve(argc, args, [](const AudioArgs& a) { Op(a.Int(0), a.Int(1)); });
}

// The second argument is read with Real. Routines of the same shape that read it with Float, such
// as F_AudioSoundPitch, cannot be made from this template.
template <void (*Op)(int32_t, float)>
AUDIO_FN(F_RunIntReal) {
    Serve(argc, args, [](const AudioArgs& a) { Op(a.Int(0), a.Real(1)); });
}

// A vector of three reals, on listener 0 or on the index read first.
template <void (*Op)(int32_t, AudioVector), bool kIndexed>
AUDIO_FN(F_SetVector) {
    // An index in front moves the vector one argument along: arguments 1 to 3 instead of 0 to 2.
    // That is why the indexed rows in the table take 4 arguments and the others 3. For the emitter
    // builtins the index names an emitter, not a listener.
    Serve(argc, args, [](const AudioArgs& a) {
        if (kIndexed) Op(a.Int(0), a.Vector(1));
        else Op(0, a.Vector(0));
    });
}

template <bool kIndexed>
AUDIO_FN(F_ListenerOrientation) {
    // Two vectors follow each other, so the second starts three arguments after the first. Without
    // an index they are arguments 0 to 2 and 3 to 5, 6 in all; with one they are 1 to 3 and 4 to
    // 6, 7 in all, matching the two rows in the table.
    Serve(argc, args, [](const AudioArgs& a) {
        const int32_t first = kIndexed ? 1 : 0;
        Audio_SetListenerOrientation(kIndexed ? a.Int(0) : 0, a.Vector(first), a.Vector(first + 3));
    });
}

template <auto Op>
AUDIO_FN(F_RealOf) {
    // Capturing the result by reference is sound because Serve runs the body before it returns and
    // does not keep it.
    Serve(argc, args, [&](const AudioArgs&) { Result_SetReal(result, double(Op())); });
}

// With auto, engine functions of different return types share one template: Audio_IsPlaying gives
// a bool, which reads as 1 or 0, and Audio_GetType an int32_t, whose -1 reaches the script as -1.
// Bit masks must not come this way, since their top bit would turn them negative; F_MaskOfInt is
// for those.
template <auto Op>
AUDIO_FN(F_RealOfInt) {
    Serve(argc, args, [&](const AudioArgs& a) { Result_SetReal(result, double(Op(a.Int(0)))); });
}

// Routines whose operation gives nothing answer 0.
template <void (*Op)(int32_t)>
AUDIO_FN(F_ZeroAfterInt) {
    // Op returns nothing, so the 0 does not tell a script whether the operation had any effect.
    Serve(argc, args, [&](const AudioArgs& a) {
        Op(a.Int(0));
        Result_SetReal(result, 0.0);
    });
}

// Sends the answer through MaskReal: a mask with all 32 bits set is -1 as an int32_t but reads as
// 4294967295 in the script.
template <int32_t (*Op)(int32_t)>
AUDIO_FN(F_MaskOfInt) {
    Serve(argc, args, [&](const AudioArgs& a) { Result_SetReal(result, MaskReal(Op(a.Int(0)))); });
}

// kAxis is a pointer to a member of AudioVector, fixed per table row, so one template serves all
// six position and velocity getters. audio_emitter_get_vy, for example, is the velocity getter
// with &AudioVector::y. Each call fetches the whole vector and keeps one field of it, so a script
// that wants all three axes makes three engine calls.
template <AudioVector (*Op)(int32_t), float AudioVector::*kAxis>
AUDIO_FN(F_EmitterAxis) {
    Serve(argc, args, [&](const AudioArgs& a) { Result_SetReal(result, double(Op(a.Int(0)).*kAxis)); });
}

// ---- routines of their own ----

void StopAllSoftly() { Audio_StopAll(false); }

// Needs a routine of its own because F_MaskOfInt would read an argument this builtin does not
// have, and F_RealOf would skip MaskReal.
AUDIO_FN(F_AudioGetListenerMask) {
    Serve(argc, args, [&](const AudioArgs&) { Result_SetReal(result, MaskReal(Audio_GetListenerMask())); });
}

// Always acts on index 0. audio_set_master_gain reaches the same engine function with the index as
// its first argument.
AUDIO_FN(F_AudioMasterGain) {
    Serve(argc, args, [](const AudioArgs& a) { Audio_SetMasterGain(0, a.Real(0)); });
}

// The engine takes these three numbers as separate floats, so F_SetVector, whose Op expects one
// AudioVector, does not fit.
AUDIO_FN(F_AudioEmitterFalloff) {
    Serve(argc, args, [](const AudioArgs& a) { Audio_SetEmitterFalloff(a.Int(0), a.Real(1), a.Real(2), a.Real(3)); });
}

// Priority comes before loop here, while audio_play_sound_on and audio_play_sound_at take loop
// first. An answer of 400001 or more is a voice id, which is also given when the sound failed to
// start; -1 and 0 mean that no voice was had.
AUDIO_FN(F_AudioPlaySound) {
    Serve(argc, args, [&](const AudioArgs& a) {
        Result_SetReal(result, Audio_PlaySoundSimple(a.Int(0), a.Real(1), a.Int(2)));
    });
}

// The emitter comes first and the sound second. A sound whose audio group is not loaded answers 0
// here but -1 from audio_play_sound, so a script has to take both values as a failure.
AUDIO_FN(F_AudioPlaySoundOn) {
    Serve(argc, args, [&](const AudioArgs& a) {
        Result_SetReal(result, Audio_PlaySound(a.Int(0), a.Int(1), a.Int(2), a.Real(3)));
    });
}

AUDIO_FN(F_AudioPlaySoundAt) {
    Serve(argc, args, [&](const AudioArgs& a) {
        // The position uses up arguments 1 to 3, so the three falloff values begin at 4, loop is 7
        // and priority is 8. Together with the sound at 0 that makes the 9 arguments in the table.
        const AudioVector at = a.Vector(1);
        Result_SetReal(result, Audio_PlaySoundAt(a.Int(0), at.x, at.y, at.z, a.Real(4), a.Real(5), a.Real(6),
                                                 a.Int(7), a.Real(8)));
    });
}

// The answer is a string, so it is set on the result directly; the templates above only write
// reals.
AUDIO_FN(F_AudioGetName) {
    Serve(argc, args, [&](const AudioArgs& a) { result.SetString(Audio_GetName(a.Int(0))); });
}

AUDIO_FN(F_AudioGroupName) {
    Serve(argc, args, [&](const AudioArgs& a) { result.SetString(AudioGroup_GetName(a.Int(0))); });
}

AUDIO_FN(F_AudioCreateBufferSound) {
    Serve(argc, args, [&](const AudioArgs& a) {
        Result_SetReal(result, Audio_CreateBufferSound(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
    });
}

AUDIO_FN(F_AudioCreatePlayQueue) {
    Serve(argc, args,
          [&](const AudioArgs& a) { Result_SetReal(result, Audio_CreatePlayQueue(a.Int(0), a.Int(1), a.Int(2))); });
}

AUDIO_FN(F_AudioQueueSound) {
    Serve(argc, args, [&](const AudioArgs& a) {
        Result_SetReal(result, Audio_QueueBufferSound(a.Int(0), a.Int(1), a.Int(2), a.Int(3)));
    });
}

// A recorder is closed also with audio switched off, so that none is left capturing.
AUDIO_FN(F_AudioStopRecording) { Result_SetReal(result, Audio_StopRecording(AudioArgs(argc, args).Int(0))); }

AUDIO_FN(F_AudioCreateStream) {
    Serve(argc, args, [&](const AudioArgs& a) { Result_SetReal(result, Audio_CreateStream(a.String(0))); });
}

// The script's number becomes a flag here: 1 and above give true, 0 and negative numbers give
// false.
AUDIO_FN(F_AudioCreateSyncGroup) {
    Serve(argc, args, [&](const AudioArgs& a) { Result_SetReal(result, Audio_CreateSyncGroup(a.Int(0) > 0)); });
}

// Only the group and the sound are read: the call's other two arguments have no meaning.
AUDIO_FN(F_AudioPlayInSyncGroup) {
    Serve(argc, args, [&](const AudioArgs& a) { Result_SetReal(result, Audio_PlayInSyncGroup(a.Int(0), a.Int(1))); });
}

// Uses the same test above zero as F_AudioCreateSyncGroup. F_ZeroAfterInt also answers 0, but it
// would hand the number on as it is.
AUDIO_FN(F_AudioDebug) {
    Serve(argc, args, [&](const AudioArgs& a) {
        Audio_SetDebug(a.Int(0) > 0);
        Result_SetReal(result, 0.0);
    });
}

// The arguments are mixed: an integer, then the gain through Float, then another integer. None of
// the shared templates reads that order.
AUDIO_FN(F_AudioSoundGain) {
    Serve(argc, args, [](const AudioArgs& a) { Audio_SoundGain(a.Int(0), a.Float(1), a.Int(2)); });
}

// Looks like F_RunIntReal but reads its value with Float instead of Real, so replacing it with the
// template would change how the argument is read.
AUDIO_FN(F_AudioSoundPitch) {
    Serve(argc, args, [](const AudioArgs& a) { Audio_SetPitch(a.Int(0), a.Float(1)); });
}

// Written out for the same reason as F_AudioSoundPitch: the value goes through Float.
AUDIO_FN(F_AudioSetTrackPosition) {
    Serve(argc, args, [](const AudioArgs& a) { Audio_SetTrackPos(a.Int(0), a.Float(1)); });
}

// Same layout as F_AudioSoundGain, with an audio group in place of the sound.
AUDIO_FN(F_AudioGroupSetGain) {
    Serve(argc, args, [](const AudioArgs& a) { Audio_SetGroupGain(a.Int(0), a.Float(1), a.Int(2)); });
}

// The retired music builtins only say so.
template <const char* kLine, bool kRealZero>
AUDIO_FN(F_RetiredMusic) {
    // Nothing is printed while audio is off. kRealZero is set only for audio_music_is_playing,
    // whose answer a script is likely to test: it gets 0, not playing. The other retired builtins
    // leave the result untouched.
    Serve(argc, args, [&](const AudioArgs&) {
        dbg_printf("%s", kLine);
        if (kRealZero) Result_SetReal(result, 0.0);
    });
}
// These lines have to be named arrays with static storage, because a string literal cannot be a
// template argument. Each is passed by name to F_RetiredMusic in the table.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicIsPlaying[] = "audio_music_is_playing :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";

// ---- the family's table ----

constexpr BuiltinRegistration kSoundBuiltins[] = {
    // the older sound system
    {"sound_play", F_SoundPlay, 1, 0},
    {"sound_loop", F_SoundLoop, 1, 0},
    {"sound_stop", F_SoundStop, 1, 0},
    {"sound_stop_all", F_SoundStopAll, 0, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1, 0},
    {"sound_volume", F_SoundVolume, 2, 0},
    {"sound_fade", F_SoundFade, 3, 0},
    {"sound_pan", F_SoundParameters<SOUND_PARAMS_PAN, SOUND_GUARD_BOTH>, 2, 0},
    {"sound_background_tempo", F_SoundBackgroundTempo, 1, 0},
    {"sound_global_volume", F_SoundGlobalVolume, 1, 0},
    {"sound_set_search_directory", F_SoundSetSearchDirectory, 1, 0},
    {"sound_effect_set", F_SoundParameters<SOUND_PARAMS_EFFECT_SET, SOUND_GUARD_BOTH>, 2, 1},
    {"sound_effect_chorus", F_SoundParameters<SOUND_PARAMS_CHORUS, SOUND_GUARD_BOTH>, 8, 1},
    {"sound_effect_compressor", F_SoundParameters<SOUND_PARAMS_COMPRESSOR, SOUND_GUARD_BOTH>, 7, 1},
    {"sound_effect_echo", F_SoundParameters<SOUND_PARAMS_ECHO, SOUND_GUARD_BOTH>, 6, 1},
    {"sound_effect_flanger", F_SoundParameters<SOUND_PARAMS_CHORUS, SOUND_GUARD_BOTH>, 8, 1},
    {"sound_effect_gargle", F_SoundParameters<SOUND_PARAMS_GARGLE, SOUND_GUARD_BOTH>, 3, 1},
    {"sound_effect_equalizer", F_SoundParameters<SOUND_PARAMS_THREE_REALS, SOUND_GUARD_BOTH>, 4, 1},
    {"sound_effect_reverb", F_SoundParameters<SOUND_PARAMS_FOUR_REALS, SOUND_GUARD_BOTH>, 5, 1},
    {"sound_3d_set_sound_position", F_SoundParameters<SOUND_PARAMS_THREE_REALS, SOUND_GUARD_BOTH>, 4, 1},
    {"sound_3d_set_sound_velocity", F_SoundParameters<SOUND_PARAMS_THREE_REALS, SOUND_GUARD_AUDIO_OFF>, 4, 1},
    {"sound_3d_set_sound_distance", F_SoundParameters<SOUND_PARAMS_TWO_REALS, SOUND_GUARD_AUDIO_OFF>, 3, 1},
    {"sound_3d_set_sound_cone", F_SoundParameters<SOUND_PARAMS_CONE, SOUND_GUARD_AUDIO_OFF>, 7, 1},
    // CD audio and MCI
    {"cd_init", F_CdInit, 0, 1},
    {"cd_present", F_CdPresent, 0, 1},
    {"cd_number", F_CdNumber, 0, 1},
    {"cd_playing", F_CdPlaying, 0, 1},
    {"cd_paused", F_CdPaused, 0, 1},
    {"cd_track", F_CdTrack, 0, 1},
    {"cd_length", F_CdLength, 0, 1},
    {"cd_track_length", F_CdTrackLength, 1, 1},
    {"cd_position", F_CdPosition, 0, 1},
    {"cd_track_position", F_CdTrackPosition, 0, 1},
    {"cd_play", F_CdPlay, 2, 1},
    {"cd_stop", F_CdStop, 0, 1},
    {"cd_pause", F_CdPause, 0, 1},
    {"cd_resume", F_CdResume, 0, 1},
    {"cd_set_position", F_CdSetPosition, 1, 1},
    {"cd_set_track_position", F_CdSetTrackPosition, 1, 1},
    {"cd_open_door", F_CdOpenDoor, 0, 1},
    {"cd_close_door", F_CdCloseDoor, 0, 1},
    {"MCI_command", F_MciCommand, 1, 1},
    // the audio engine
    {"audio_listener_position", F_SetVector<Audio_SetListenerPosition, false>, 3, 1},
    {"audio_listener_velocity", F_SetVector<Audio_SetListenerVelocity, false>, 3, 1},
    {"audio_listener_orientation", F_ListenerOrientation<false>, 6, 1},
    {"audio_emitter_position", F_SetVector<Audio_SetEmitterPosition, true>, 4, 1},
    {"audio_emitter_velocity", F_SetVector<Audio_SetEmitterVelocity, true>, 4, 1},
    {"audio_system", F_RealOf<Audio_GetSystem>, 0, 1},
    {"audio_emitter_create", F_RealOf<Audio_CreateEmitter>, 0, 1},
    {"audio_emitter_free", F_RunInt<Audio_FreeEmitter>, 1, 1},
    {"audio_play_sound", F_AudioPlaySound, 3, 1},
    {"audio_play_sound_on", F_AudioPlaySoundOn, 4, 1},
    {"audio_play_sound_at", F_AudioPlaySoundAt, 9, 1},
    {"audio_falloff_set_model", F_RunInt<Audio_SetFalloffModel>, 1, 1},
    {"audio_stop_sound", F_RunInt<Audio_StopSound>, 1, 1},
    {"audio_pause_sound", F_RunInt<Audio_PauseSound>, 1, 1},
    {"audio_resume_sound", F_RunInt<Audio_ResumeSound>, 1, 1},
    {"audio_pause_all", F_Run<Audio_PauseAll>, 0, 1},
    {"audio_resume_all", F_Run<Audio_ResumeAll>, 0, 1},
    {"audio_is_playing", F_RealOfInt<Audio_IsPlaying>, 1, 1},
    {"audio_is_paused", F_RealOfInt<Audio_IsPaused>, 1, 1},
    {"audio_exists", F_RealOfInt<Audio_Exists>, 1, 1},
    {"audio_master_gain", F_AudioMasterGain, 1, 1},
    {"audio_emitter_exists", F_RealOfInt<Audio_EmitterExists>, 1, 1},
    {"audio_get_type", F_RealOfInt<Audio_GetType>, 1, 1},
    {"audio_emitter_gain", F_RunIntReal<Audio_SetEmitterGain>, 2, 1},
    {"audio_emitter_pitch", F_RunIntReal<Audio_SetEmitterPitch>, 2, 1},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4, 1},
    {"audio_channel_num", F_RunInt<Audio_SetChannelCount>, 1, 1},
    {"audio_play_music", F_RetiredMusic<kPlayMusic, false>, 2, 0},
    {"audio_stop_music", F_RetiredMusic<kStopMusic, false>, 0, 1},
    {"audio_pause_music", F_RetiredMusic<kPauseMusic, false>, 0, 1},
    {"audio_resume_music", F_RetiredMusic<kResumeMusic, false>, 0, 1},
    {"audio_music_is_playing", F_RetiredMusic<kMusicIsPlaying, true>, 0, 1},
    {"audio_music_gain", F_RetiredMusic<kMusicGain, false>, 2, 1},
    {"audio_sound_gain", F_AudioSoundGain, 3, 1},
    {"audio_sound_pitch", F_AudioSoundPitch, 2, 1},
    {"audio_stop_all", F_Run<StopAllSoftly>, 0, 1},
    {"audio_sound_length", F_RealOfInt<Audio_GetSoundLength>, 1, 1},
    {"audio_emitter_get_gain", F_RealOfInt<Audio_GetEmitterGain>, 1, 1},
    {"audio_emitter_get_pitch", F_RealOfInt<Audio_GetEmitterPitch>, 1, 1},
    {"audio_emitter_get_x", F_EmitterAxis<Audio_GetEmitterPosition, &AudioVector::x>, 1, 1},
    {"audio_emitter_get_y", F_EmitterAxis<Audio_GetEmitterPosition, &AudioVector::y>, 1, 1},
    {"audio_emitter_get_z", F_EmitterAxis<Audio_GetEmitterPosition, &AudioVector::z>, 1, 1},
    {"audio_emitter_get_vx", F_EmitterAxis<Audio_GetEmitterVelocity, &AudioVector::x>, 1, 1},
    {"audio_emitter_get_vy", F_EmitterAxis<Audio_GetEmitterVelocity, &AudioVector::y>, 1, 1},
    {"audio_emitter_get_vz", F_EmitterAxis<Audio_GetEmitterVelocity, &AudioVector::z>, 1, 1},
    {"audio_listener_set_position", F_SetVector<Audio_SetListenerPosition, true>, 4, 1},
    {"audio_listener_set_velocity", F_SetVector<Audio_SetListenerVelocity, true>, 4, 1},
    {"audio_listener_set_orientation", F_ListenerOrientation<true>, 7, 1},
    {"audio_listener_get_data", F_RealOfInt<Audio_GetListenerData>, 1, 1},
    {"audio_set_master_gain", F_RunIntReal<Audio_SetMasterGain>, 2, 1},
    {"audio_get_master_gain", F_RealOfInt<Audio_GetMasterGain>, 1, 1},
    {"audio_sound_get_gain", F_RealOfInt<Audio_GetGain>, 1, 1},
    {"audio_sound_get_pitch", F_RealOfInt<Audio_GetPitch>, 1, 1},
    {"audio_get_name", F_AudioGetName, 1, 1},
    {"audio_sound_set_track_position", F_AudioSetTrackPosition, 2, 1},
    {"audio_sound_get_track_position", F_RealOfInt<Audio_GetTrackPos>, 1, 1},
    // audio groups, buffer sounds, play queues and recording
    {"audio_group_load", F_RealOfInt<AudioGroup_StartLoad>, 1, 0},
    {"audio_group_unload", F_RealOfInt<AudioGroup_Unload>, 1, 0},
    {"audio_group_is_loaded", F_RealOfInt<AudioGroup_IsLoaded>, 1, 0},
    {"audio_group_load_progress", F_RealOfInt<AudioGroup_GetLoadProgress>, 1, 0},
    {"audio_group_name", F_AudioGroupName, 1, 0},
    {"audio_group_stop_all", F_RunInt<Audio_StopGroup>, 1, 0},
    {"audio_group_set_gain", F_AudioGroupSetGain, 3, 0},
    {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6, 0},
    {"audio_free_buffer_sound", F_RealOfInt<Audio_FreeBufferSound>, 1, 0},
    {"audio_create_play_queue", F_AudioCreatePlayQueue, 3, 0},
    {"audio_free_play_queue", F_RealOfInt<Audio_FreePlayQueue>, 1, 0},
    {"audio_queue_sound", F_AudioQueueSound, 4, 0},
    {"audio_start_recording", F_RealOfInt<Audio_StartRecording>, 1, 0},
    {"audio_stop_recording", F_AudioStopRecording, 1, 0},
    {"audio_get_recorder_count", F_RealOf<Audio_GetRecorderCount>, 0, 0},
    {"audio_get_recorder_info", F_RealOfInt<Audio_GetRecorderInfo>, 1, 0},
    // listener masks
    {"audio_sound_get_listener_mask", F_MaskOfInt<Audio_GetVoiceListenerMask>, 1, 1},
    {"audio_sound_set_listener_mask", F_RunIntInt<Audio_SetVoiceListenerMask>, 2, 1},
    {"audio_emitter_get_listener_mask", F_MaskOfInt<Audio_GetEmitterListenerMask>, 1, 1},
    {"audio_emitter_set_listener_mask", F_RunIntInt<Audio_SetEmitterListenerMask>, 2, 1},
    {"audio_get_listener_mask", F_AudioGetListenerMask, 0, 1},
    {"audio_set_listener_mask", F_RunInt<Audio_SetListenerMask>, 1, 1},
    {"audio_get_listener_info", F_RealOfInt<Audio_GetListenerInfo>, 1, 1},
    {"audio_get_listener_count", F_RealOf<Audio_GetListenerCount>, 0, 1},
    // sync groups, streams and the debug switches
    {"audio_create_sync_group", F_AudioCreateSyncGroup, 1, 0},
    {"audio_destroy_sync_group", F_ZeroAfterInt<Audio_DestroySyncGroup>, 1, 0},
    {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 4, 0, Takes(2, 4)},
    {"audio_start_sync_group", F_ZeroAfterInt<Audio_StartSyncGroup>, 1, 0},
    {"audio_pause_sync_group", F_ZeroAfterInt<Audio_PauseSyncGroup>, 1, 0},
    {"audio_resume_sync_group", F_ZeroAfterInt<Audio_ResumeSyncGroup>, 1, 0},
    {"audio_stop_sync_group", F_ZeroAfterInt<Audio_StopSyncGroup>, 1, 0},
    {"audio_sync_group_get_track_pos", F_RealOfInt<Audio_GetSyncGroupTrackPos>, 1, 0},
    {"audio_sync_group_debug", F_ZeroAfterInt<Audio_SetSyncGroupDebug>, 1, 0},
    {"audio_sync_group_is_playing", F_RealOfInt<Audio_IsSyncGroupPlaying>, 1, 0},
    {"audio_create_stream", F_AudioCreateStream, 1, 0},
    {"audio_destroy_stream", F_RealOfInt<Audio_DestroyStream>, 1, 0},
    {"audio_debug", F_AudioDebug, 1, 0},
};

}  // namespace

// Rows are handed over in the order they are written, and compiled code calls a builtin by its
// index. Inserting, removing or swapping a row would therefore make existing calls land on a
// different routine, so even a retired builtin must keep its place. When a routine changes, the
// argument count in its row has to cover the highest position it reads: F_AudioPlaySoundAt reads
// up to argument 8, so its row says 9. A row may count more than is read, as
// audio_play_in_sync_group does with 4 against 2.
void Audio_RegisterFunctions() { Code_Function_AddAll(kSoundBuiltins); }
