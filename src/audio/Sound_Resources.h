// The older sound system's sound resources: a table of CSound records and their names by sound
// index, filled from the data image's "SOND" and "AUDO" chunks when the image does not select the
// audio engine, grown by sound_add and changed by sound_replace and sound_delete. A record becomes
// playable when it is prepared: its data goes to the hardware sound list (audio/Sound_List.h) and
// it keeps the id it gets. Preparing again gives up the old id first, so the list does not grow.
//
// A slot emptied by sound_delete keeps its index, which is never reused.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/Stream_Memory.h"

class ImageReader;

class CSound {
public:
    CSound() { Clear(); }
    ~CSound() { Clear(); }
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Gives up the id and the data; kind -1. The audio data and index stay.
    void Clear();
    // The fields of a 36-byte "SOND" entry.
    void LoadFromChunk(const ImageReader& entry);
    // A script-level file name; false (the record cleared) when no file is there.
    bool LoadFromFile(const char* path, int32_t kind, bool preload);
    void Prepare();
    // Prepares first when the record has no id; -1 when there is nothing to prepare.
    int32_t GetSoundId();
    void ReleaseId();
    void PrepareIfPreload();

    int32_t kind = -1;
    std::string type;      // the file's extension with its dot; empty when none
    std::string fileName;  // the file's name, without folders for sounds added from a file
    std::unique_ptr<CStream> fileData;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t soundId = -1;
    const uint8_t* audioData = nullptr;  // this sound's file image inside the data image
    uint32_t audioLength = 0;
    int32_t audioIndex = 0;
};

// The chunk readers' halves for the older system.
void Sound_Init(ImageReader& body);
void Wave_Init(ImageReader& body);
// Empties the table (a game is being loaded).
void Sound_Clear();

int32_t Sound_Count();
bool Sound_Exists(int32_t index);
CSound* Sound_Get(int32_t index);
const char* Sound_GetName(int32_t index);  // "<undefined>" without a sound
int32_t Sound_FindByName(const char* name);  // exact; -1 when none
// A new slot named `path` as passed: its index, or -1 when no file was there (the slot stays).
int32_t Sound_Add(const char* path, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
// Prepares the sounds marked for it; always true.
bool Sound_PrepareAll();
// At exit: the same as Sound_Clear.
void Sound_FreeAll();

// The sound actions' requests by resource index (the sound exists).
void Sound_Play(int32_t index, bool loop);
void Sound_Stop(int32_t index);
bool Sound_IsPlaying(int32_t index);
// New data for an existing sound from a file, keeping its kind and preload flag.
bool Sound_ReplaceKeepingKind(int32_t index, const char* fileName);
