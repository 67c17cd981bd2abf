/*
 * Answers script calls by reading their arguments and passing them on to the older sound system,
 * the CD player or the command interpreter. Playback calls check that the older system is in use
 * before they look a sound up, and a call that turns back at that check leaves `result` untouched.
 * The CD calls go to the player without such a check, and the resource calls test at most for the
 * new system, so they work with audio off too. A sound's stored volume links the calls: setting
 * the volume writes it and the next play applies it.
 */
#include "audio/Function_Sound.h"

#include <cstring>

#include "audio/Audio_Engine.h"
#include "audio/Audio_Sound.h"
#include "audio/Audio_Voice.h"
#include "audio/CDAudio_Player.h"
#include "audio/Function_AudioArgs.h"
#include "audio/Music_Interpreter.h"
#include "audio/Sound_List.h"
#include "audio/Sound_Resources.h"
#include "core/Code_Args.h"
#include "core/Error_Runtime.h"

namespace {

bool NewAudio() { return g_Audio.newAudio; }

// The sound_* builtins stand aside with the new system on or with audio off.
bool Guarded() { return NewAudio() || Audio_IsOff(); }

// The sound at the index, or the non-fatal report and null.
CSound* SoundOrReport(int32_t index) {
    CSound* sound = Sound_Get(index);
    if (!sound) Error_ReportRuntime("Sound does not exist.", false);
    return sound;
}

// Shared by play and loop. The volume goes out after the start, under the same id, so that the
// sound takes up the level last stored by F_SoundVolume; the 1 is the length of the change in
// milliseconds, in effect at once.
void Play(const AudioArgs& a, bool loop) {
    if (Guarded()) return;
    CSound* sound = SoundOrReport(a.Int(0));
    if (!sound) return;
    const int32_t id = sound->GetSoundId();
    Sound_Play(sound->fileName.c_str(), id, loop);
    Sound_SetVolume(id, sound->volume, 1);
}

// The query is a template argument, so the CD builtins that answer yes or no share this body and
// differ just in the function they name.
template <bool (*Query)()>
void AnswerBool(ScriptValue& result) {
    Result_SetBool(result, Query());
}

}  // namespace

// ---- playback ----

SOUND_FN(F_SoundPlay) { Play(AudioArgs(argc, args), false); }
SOUND_FN(F_SoundLoop) { Play(AudioArgs(argc, args), true); }

SOUND_FN(F_SoundStop) {
    const AudioArgs a(argc, args);
    // Read ahead of the guard, unlike in F_SoundVolume, so the reader can report a bad index even
    // when the call then stands aside.
    const int32_t index = a.Int(0);
    if (Guarded()) return;
    CSound* sound = SoundOrReport(index);
    if (sound) Sound_Stop(sound->fileName.c_str(), sound->GetSoundId());
}

SOUND_FN(F_SoundStopAll) {
    if (!Guarded()) Sound_StopAll();
}

SOUND_FN(F_SoundIsPlaying) {
    const AudioArgs a(argc, args);
    if (Guarded()) return;
    CSound* sound = Sound_Get(a.Int(0));
    // A missing sound answers false without a report; the && also keeps the null pointer from
    // being followed.
    Result_SetBool(result, sound && Sound_IsPlaying(sound->fileName.c_str(), sound->GetSoundId()));
}

SOUND_FN(F_SoundVolume) {
    const AudioArgs a(argc, args);
    if (Guarded()) return;
    CSound* sound = SoundOrReport(a.Int(0));
    if (!sound) return;
    // Stored as well as sent, so that a later Play starts at this level.
    sound->volume = a.Double(1);
    Sound_SetVolume(sound->GetSoundId(), sound->volume, 1);
}

SOUND_FN(F_SoundFade) {
    const AudioArgs a(argc, args);
    if (Guarded()) return;
    CSound* sound = SoundOrReport(a.Int(0));
    if (!sound) return;
    // Time before volume: the arguments are read from the last to the first, as in
    // Sound_ParameterBuiltin. The target volume is not written to the sound here.
    const int32_t milliseconds = a.Int(2);
    const double volume = a.Double(1);
    Sound_SetVolume(sound->GetSoundId(), volume, milliseconds);
}

SOUND_FN(F_SoundBackgroundTempo) {
    const AudioArgs a(argc, args);
    if (!Guarded()) a.Double(0);
}

SOUND_FN(F_SoundGlobalVolume) {
    const AudioArgs a(argc, args);
    if (!Guarded()) Sound_SetMasterVolume(a.Float(0));
}

SOUND_FN(F_SoundSetSearchDirectory) {
    const AudioArgs a(argc, args);
    if (!Guarded()) a.String(0);
}

// Letter n of `parameters` describes argument n, counted from 1, because argument 0 is the sound
// index. For "rrrri" the loop reads Int(5), then Double(4) down to Double(1). AudioArgs holds nine
// values, so a list may have at most eight letters.
void Sound_ParameterBuiltin(const char* parameters, SoundGuard guard, const AudioArgs& a) {
    // With SOUND_GUARD_AUDIO_OFF the call goes on even while the new system is on.
    if (guard == SOUND_GUARD_BOTH ? Guarded() : Audio_IsOff()) return;
    CSound* sound = SoundOrReport(a.Int(0));
    if (!sound) return;
    // Read from the last to the first, so that the readers' reports come in that order.
    for (int32_t i = int32_t(std::strlen(parameters)); i >= 1; --i) {
        if (parameters[i - 1] == 'i') a.Int(i);
        else a.Double(i);
    }
    // Called for its effect of preparing the sound; the id itself is not needed.
    sound->GetSoundId();
}

// ---- CD audio and MCI ----

SOUND_FN(F_CdInit) { CDAudio_Init(); }
SOUND_FN(F_CdPresent) { AnswerBool<CDAudio_Present>(result); }
SOUND_FN(F_CdNumber) { Result_SetReal(result, CDAudio_NumTracks()); }
SOUND_FN(F_CdPlaying) { AnswerBool<CDAudio_Playing>(result); }
SOUND_FN(F_CdPaused) { AnswerBool<CDAudio_Paused>(result); }
SOUND_FN(F_CdTrack) { Result_SetReal(result, CDAudio_Track()); }
SOUND_FN(F_CdLength) { Result_SetReal(result, CDAudio_Length()); }
SOUND_FN(F_CdTrackLength) {
    const AudioArgs a(argc, args);
    Result_SetReal(result, CDAudio_TrackLength(a.Int(0)));
}
SOUND_FN(F_CdPosition) { Result_SetReal(result, CDAudio_Position()); }
SOUND_FN(F_CdTrackPosition) { Result_SetReal(result, CDAudio_TrackPosition()); }
SOUND_FN(F_CdPlay) {
    const AudioArgs a(argc, args);
    CDAudio_Play(a.Int(0), a.Int(1));
}
SOUND_FN(F_CdStop) { CDAudio_Stop(); }
SOUND_FN(F_CdPause) { CDAudio_Pause(); }
SOUND_FN(F_CdResume) { CDAudio_Resume(); }
SOUND_FN(F_CdSetPosition) {
    const AudioArgs a(argc, args);
    CDAudio_SetPosition(a.Int(0));
}
SOUND_FN(F_CdSetTrackPosition) {
    const AudioArgs a(argc, args);
    CDAudio_SetTrackPosition(a.Int(0));
}
SOUND_FN(F_CdOpenDoor) { CDAudio_OpenDoor(); }
SOUND_FN(F_CdCloseDoor) { CDAudio_CloseDoor(); }

SOUND_FN(F_MciCommand) {
    const AudioArgs a(argc, args);
    const char* command = a.String(0);
    // A null string is sent as an empty command, which the real interpreter answers with "". The
    // temporary answer lives until SetString has returned.
    result.SetString(Music_Command(command ? command : "").c_str());
}

// ---- the sound resources ----

SOUND_FN(F_SoundExists) {
    const AudioArgs a(argc, args);
    const int32_t index = a.Int(0);
    // Both systems are asked with the same index; the flag alone decides whose table it refers to.
    Result_SetBool(result, NewAudio() ? Audio_Exists(index) : Sound_Exists(index));
}

SOUND_FN(F_SoundGetName) {
    const AudioArgs a(argc, args);
    const int32_t index = a.Int(0);
    result.SetString(NewAudio() ? Audio_GetName(index) : Sound_GetName(index));
}

SOUND_FN(F_SoundGetKind) {
    const AudioArgs a(argc, args);
    const CSound* sound = Sound_Get(a.Int(0));
    // -1 tells a missing sound apart from the kinds. There is no guard, so the older table is read
    // even with the new system on.
    Result_SetReal(result, sound ? sound->kind : -1);
}

SOUND_FN(F_SoundGetPreload) {
    const AudioArgs a(argc, args);
    const CSound* sound = Sound_Get(a.Int(0));
    Result_SetBool(result, sound && sound->preload);
}

SOUND_FN(F_SoundDiscard) {
    const AudioArgs a(argc, args);
    if (NewAudio()) return;
    CSound* sound = Sound_Get(a.Int(0));
    // Gives up the id but keeps the sound in the table, so F_SoundRestore can prepare it again
    // under the same index.
    if (sound) sound->ReleaseId();
}

SOUND_FN(F_SoundRestore) {
    const AudioArgs a(argc, args);
    if (NewAudio()) return;
    CSound* sound = Sound_Get(a.Int(0));
    if (sound) sound->Prepare();
}

SOUND_FN(F_SoundAdd) {
    const AudioArgs a(argc, args);
    if (NewAudio()) return;
    const char* path = a.String(0);
    const int32_t kind = a.Int(1);
    const bool preload = a.Bool(2);
    Result_SetReal(result, Sound_Add(path, kind, preload));
}

SOUND_FN(F_SoundReplace) {
    const AudioArgs a(argc, args);
    if (NewAudio()) return;
    const int32_t index = a.Int(0);
    // A missing index answers 0 without a report, and before the other arguments are read.
    // F_SoundDelete does report it.
    if (!Sound_Get(index)) {
        Result_SetReal(result, 0);
        return;
    }
    const char* path = a.String(1);
    const int32_t kind = a.Int(2);
    const bool preload = a.Bool(3);
    Result_SetBool(result, Sound_Replace(index, path, kind, preload));
}

SOUND_FN(F_SoundDelete) {
    const AudioArgs a(argc, args);
    if (NewAudio()) return;
    const int32_t index = a.Int(0);
    if (!Sound_Get(index)) {
        Error_ReportRuntime("Trying to delete non-existing sound.", false);
        Result_SetReal(result, 0);
        return;
    }
    Result_SetBool(result, Sound_Delete(index));
}
