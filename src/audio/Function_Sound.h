// The builtins of the older sound system, CD audio and MCI_command, registered with the audio
// family's table, and the sound resource builtins, registered by the resource family. They read
// and check their arguments and call the older system (audio/Sound_*.h), the CD player and the
// command interpreter.
#pragma once
#include <cstdint>

#include "audio/Function_AudioArgs.h"
#include "core/Value_Script.h"

class CInstance;

#define SOUND_FN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

// Playback.
SOUND_FN(F_SoundPlay);
SOUND_FN(F_SoundLoop);
SOUND_FN(F_SoundStop);
SOUND_FN(F_SoundStopAll);
SOUND_FN(F_SoundIsPlaying);
SOUND_FN(F_SoundVolume);
SOUND_FN(F_SoundFade);
SOUND_FN(F_SoundBackgroundTempo);
SOUND_FN(F_SoundGlobalVolume);
SOUND_FN(F_SoundSetSearchDirectory);

// The pan, effect and 3D builtins: the sound looked up and prepared, its parameters read, and
// nothing more, since this system has none of them. `kParameters` lists the readers of the
// parameters after the index: 'r' a real, 'i' an int32.
enum SoundGuard : int32_t { SOUND_GUARD_BOTH, SOUND_GUARD_AUDIO_OFF };
void Sound_ParameterBuiltin(const char* parameters, SoundGuard guard, const AudioArgs& args);
template <const char* kParameters, SoundGuard kGuard>
SOUND_FN(F_SoundParameters) {
    Sound_ParameterBuiltin(kParameters, kGuard, AudioArgs(argc, args));
}

// CD audio and MCI.
SOUND_FN(F_CdInit);
SOUND_FN(F_CdPresent);
SOUND_FN(F_CdNumber);
SOUND_FN(F_CdPlaying);
SOUND_FN(F_CdPaused);
SOUND_FN(F_CdTrack);
SOUND_FN(F_CdLength);
SOUND_FN(F_CdTrackLength);
SOUND_FN(F_CdPosition);
SOUND_FN(F_CdTrackPosition);
SOUND_FN(F_CdPlay);
SOUND_FN(F_CdStop);
SOUND_FN(F_CdPause);
SOUND_FN(F_CdResume);
SOUND_FN(F_CdSetPosition);
SOUND_FN(F_CdSetTrackPosition);
SOUND_FN(F_CdOpenDoor);
SOUND_FN(F_CdCloseDoor);
SOUND_FN(F_MciCommand);

// The sound resources.
SOUND_FN(F_SoundExists);
SOUND_FN(F_SoundGetName);
SOUND_FN(F_SoundGetKind);
SOUND_FN(F_SoundGetPreload);
SOUND_FN(F_SoundDiscard);
SOUND_FN(F_SoundRestore);
SOUND_FN(F_SoundAdd);
SOUND_FN(F_SoundReplace);
SOUND_FN(F_SoundDelete);

// The parameter lists of the pan, effect and 3D builtins.
inline constexpr char SOUND_PARAMS_PAN[] = "r";
inline constexpr char SOUND_PARAMS_EFFECT_SET[] = "i";
inline constexpr char SOUND_PARAMS_CHORUS[] = "rrrriri";
inline constexpr char SOUND_PARAMS_COMPRESSOR[] = "rrrrrr";
inline constexpr char SOUND_PARAMS_ECHO[] = "rrrri";
inline constexpr char SOUND_PARAMS_GARGLE[] = "ii";
inline constexpr char SOUND_PARAMS_THREE_REALS[] = "rrr";
inline constexpr char SOUND_PARAMS_FOUR_REALS[] = "rrrr";
inline constexpr char SOUND_PARAMS_TWO_REALS[] = "rr";
inline constexpr char SOUND_PARAMS_CONE[] = "rrriir";
