// STAND-INS; see the header for what each leaves undone.
#include "audio/Audio_StandIns.h"

#include "audio/Sound_Hardware.h"



// Changes no state, so a frame may run it or leave it out.
void SoundHardware::Tick() {}

void MediaFile_Stop() {}

// Leaves `result` as the caller passed it and looks at none of the arguments.
void F_AudioStandIn(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

// The reader stays where it stands, as nothing is read from the chunk.
void Sound_Init(ImageReader&) {}
void Wave_Init(ImageReader&) {}
// True because, with no sounds kept, none can fail to prepare.
bool Sound_PrepareAll() { return true; }
void Sound_FreeAll() {}
bool Sound_Exists(int32_t) { return false; }
const char* Sound_GetName(int32_t) { return "<undefined>"; }
int32_t Sound_FindByName(const char*) { return -1; }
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
