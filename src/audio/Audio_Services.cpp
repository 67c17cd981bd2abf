// STAND-IN for audio; see the header.
#include "audio/Audio_Services.h"

void Sound_Tick() {}
void Sound_InitHardware() {}
bool Sound_PrepareAll() { return true; }
void Audio_PrepareSounds() {}
void Audio_StopAll() {}
void Sound_Shutdown() {}
void Sound_FreeAll() {}
void Audio_RegisterFunctions() {}
bool Sound_Exists(int32_t) { return false; }
const char* Sound_GetName(int32_t) { return "<undefined>"; }
int32_t Sound_FindByName(const char*) { return -1; }
int32_t Audio_FindSoundByName(const char*) { return -1; }
