// STAND-INS for the parts of the audio subsystem that come with later work, declared as those
// parts will provide them so that the engine's code calls them already:
// - the media file player: no music plays;
// - the builtins of the older sound system, CD audio and MCI: registered under their names, they
//   leave their result undefined;
// - the older sound system (its chunk readers, resources, hardware sounds, fades and CD audio):
//   the data image's sounds are not read for it and nothing plays through it.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;
class ImageReader;

// ---- the media file player ----
void MediaFile_Stop();

// ---- builtins of later parts ----
void F_AudioStandIn(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// ---- the older sound system ----
// Its chunk readers for "SOND" and "AUDO" when the image does not select the audio engine.
void Sound_Init(ImageReader& body);
void Wave_Init(ImageReader& body);
bool Sound_PrepareAll();
void Sound_FreeAll();
// The older sound table by index and by exact name.
bool Sound_Exists(int32_t index);
const char* Sound_GetName(int32_t index);  // "<undefined>" without a sound
int32_t Sound_FindByName(const char* name);  // -1 when none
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
