// STAND-INS for the parts of the audio subsystem that come with later work, declared as those
// parts will provide them so that the engine's code calls them already:
// - the streaming layer (COggAudio) and whole-sound Ogg decoding: no block starts, no sound
//   streams (PlaySound refuses every sound) and nothing decodes (DecompressOgg gives no buffer);
// - play-queue buffer processing: there are no play queues yet, so there is nothing to process;
// - the engine's frame tick: nothing happens per frame yet (soft stops complete only when a
//   voice is reused or stolen, listener and emitter moves are not pushed);
// - the media file player: no music plays;
// - the registration of the sound and audio builtins: none are registered;
// - the older sound system (its chunk readers, resources, hardware sounds and CD audio): the
//   data image's sounds are not read for it and nothing plays through it.
#pragma once
#include <AL/al.h>

#include <cstdint>

class ImageReader;
struct AudioSound;
struct AudioVoice;

// ---- the streaming layer ----
class COggAudio {
public:
    // Four blocks over `sourceCount` sources: block k serves sources k, k + 4, k + 8, ...
    void Init(int32_t blockCount, int32_t sourceCount);
    void Shutdown();
    // The channel used, or -1 when nothing could be started.
    int32_t PlaySound(int32_t sourceIndex, AudioSound* sound, bool loop, float startSeconds, int32_t listenerMask,
                      int32_t syncGroup);
    void StopVoice(int32_t sourceIndex);
    void PauseVoice(int32_t sourceIndex);
    void ResumeVoice(int32_t sourceIndex);
};
extern COggAudio g_OggAudio;

// A new OpenAL buffer holding the whole decoded sound; 0 when nothing was made.
ALuint DecompressOgg(AudioSound& sound);

// ---- play queues ----
// Unqueues and frees the buffers the voice's source has processed.
void Audio_ProcessQueueBuffers(AudioVoice* voice, int32_t queueId, bool shuttingDown);

// ---- the engine's frame tick ----
void Audio_Tick();

// ---- the media file player ----
void MediaFile_Stop();

// ---- builtin registration ----
void Audio_RegisterFunctions();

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
