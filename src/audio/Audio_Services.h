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

// ---- what the drag-and-drop actions play ----
// STAND-IN: nothing plays; plays give -1 and no sound is ever playing.
// The audio engine (when the options chunk asks for it): a sound index or voice id.
int32_t Audio_PlaySoundSimple(int32_t sound, double priority, bool loop);
void Audio_StopSound(int32_t soundOrVoice);
bool Audio_IsPlaying(int32_t soundOrVoice);
// The older sound system, by the index of an existing sound.
void Sound_Play(int32_t index, bool loop);
void Sound_Stop(int32_t index);
bool Sound_IsPlaying(int32_t index);
// New data for an existing sound from a script-level file name, keeping its kind and preload flag.
bool Sound_ReplaceKeepingKind(int32_t index, const char* fileName);
// CD audio: no disc is ever present.
void CDAudio_Play(int32_t first, int32_t last);
void CDAudio_Stop();
void CDAudio_Pause();
void CDAudio_Resume();
bool CDAudio_Present();
bool CDAudio_Playing();
