// What the runner uses of the audio engine and the older sound system.
//
// STAND-IN: the audio work brings sounds, streams and the engine. Until then there is nothing to
// play: every step succeeds and does nothing. The audio work replaces this file and keeps these
// names.
#pragma once
#include <cstdint>

void Sound_Tick();
void Sound_InitHardware();
bool Sound_PrepareAll();
void Audio_PrepareSounds();
void Audio_StopAll();
void Sound_Shutdown();
void Sound_FreeAll();
void Audio_RegisterFunctions();

// The older sound table and the audio engine's sound assets, by index and by exact name.
// (Stand-in: both are empty.)
bool Sound_Exists(int32_t index);
const char* Sound_GetName(int32_t index);  // "<undefined>" without a sound
int32_t Sound_FindByName(const char* name);  // -1 when none
int32_t Audio_FindSoundByName(const char* name);  // -1 when none
