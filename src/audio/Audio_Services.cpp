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
