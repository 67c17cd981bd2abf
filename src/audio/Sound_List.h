// The older sound system's front end: the hardware sound list, whose indices are the sound ids
// that the sound resources hold, and the play, stop, query and volume requests by music file name
// or by sound id. Effects, panning, 3D placement, background tempo and search folders have no
// operation here: the builtins that ask for them only read their arguments.
//
// An id released by its resource frees its entry and its hardware sound, and the next entry
// handed out is the lowest free one, so preparing a sound again reuses what it let go instead of
// taking OpenAL sources without end.
//
// Every operation returns at once with audio off. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/Sound_Hardware.h"

class CStream;

inline constexpr int32_t SOUND_KIND_NORMAL = 0;
inline constexpr int32_t SOUND_KIND_MUSIC = 1;
inline constexpr int32_t SOUND_KIND_3D = 2;
inline constexpr int32_t SOUND_KIND_MULTIMEDIA = 3;

struct SoundListEntry {
    bool used = false;
    int32_t kind = SOUND_KIND_NORMAL;
    HardwareSound* sound = nullptr;  // owned; null for music entries and failed loads
};

// The list as it stands, by sound id.
const std::vector<SoundListEntry>& Sound_List();
// Frees every entry and its hardware sound.
void Sound_ClearList();

// The lowest free entry, marked used with `kind` (3 is kept as 1); its id.
int32_t Sound_AllocEntry(int32_t kind);
// An entry with a hardware sound from `bytes` (a whole file image) for kinds 0 and 2; music
// kinds, and a call without bytes, get none.
int32_t Sound_CreateFromMemory(const uint8_t* bytes, uint32_t length, int32_t kind);
// An entry with a hardware sound from the stream's data, music kinds included.
int32_t Sound_CreateFromStream(const CStream& stream, int32_t kind);
// Frees the entry of `id` and its hardware sound.
void Sound_DeleteHardware(int32_t id);

// A name ending exactly in ".mp3", ".mid" or ".midi" plays as music; anything else plays the
// entry of `id`.
void Sound_Play(const char* name, int32_t id, bool loop);
// The music when `name` is the current music's, else the entry of `id`.
void Sound_Stop(const char* name, int32_t id);
bool Sound_IsPlaying(const char* name, int32_t id);
void Sound_StopAll();
// Fades the entry's sound, or the music for a music entry.
void Sound_SetVolume(int32_t id, double volume, int32_t milliseconds);
void Sound_SetMasterVolume(float volume);

