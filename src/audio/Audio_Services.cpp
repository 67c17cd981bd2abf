// STAND-IN for audio; see the header.
#include "audio/Audio_Services.h"

// Sets up nothing and touches no state, so it may be called any number of times.
void Sound_Tick() {}
void Sound_InitHardware() {}
// True because, with no sounds to prepare, none can fail.
bool Sound_PrepareAll() { return true; }
void Audio_PrepareSounds() {}
void Audio_StopAll() {}
void Sound_Shutdown() {}
void Sound_FreeAll() {}
void Audio_RegisterFunctions() {}
// No index names a sound, and the two lookups below agree: the name is the undefined marker and a
// search gives -1.
bool Sound_Exists(int32_t) { return false; }
const char* Sound_GetName(int32_t) { return "<undefined>"; }
int32_t Sound_FindByName(const char*) { return -1; }
int32_t Audio_FindSoundByName(const char*) { return -1; }

// Gives -1 for whatever sound is asked, in step with Audio_IsPlaying, which is false for every id.
int32_t Audio_PlaySoundSimple(int32_t, double, bool) { return -1; }
void Audio_StopSound(int32_t) {}
bool Audio_IsPlaying(int32_t) { return false; }
void Sound_Play(int32_t, bool) {}
void Sound_Stop(int32_t) {}
bool Sound_IsPlaying(int32_t) { return false; }
bool Sound_ReplaceKeepingKind(int32_t, const char*) { return false; }
void CDAudio_Play(int32_t, int32_t) {}
void CDAudio_Stop() {}
void CDAudio_Pause() {}
void CDAudio_Resume() {}
bool CDAudio_Present() { return false; }
bool CDAudio_Playing() { return false; }
