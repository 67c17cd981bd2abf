// Audio groups: named sets of sounds whose data may live in a file of their own. The data image's
// "AGRP" chunk makes the table; without groups every sound belongs to group 0. Group 0 is the
// default group: its sounds live in the data image and it always counts as loaded.
//
// Another group loads from "audiogroup%d.dat" beside the program: the file is read whole on the
// main thread, its sounds take their bytes from it, and a loader thread prepares them while the
// main thread's frame step polls it; when the loader has ended the group is Loaded and the game
// gets an "audiogroup_load" event. Unloading waits, frame by frame, until no voice of the group
// plays, then frees the buffers and the file. The state is the main thread's; the loader's
// progress and its running flag are atomics.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "os/OS_Thread.h"

struct AudioSound;

enum AudioGroupState : int32_t {
    AUDIO_GROUP_UNLOADED = 0,
    AUDIO_GROUP_LOADING = 1,
    AUDIO_GROUP_LOADED = 2,
    AUDIO_GROUP_UNLOADING = 3,
};

struct AudioGroupFileDeleter {
    void operator()(uint8_t* bytes) const;
};

struct AudioGroup {
    AudioGroup() = default;
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;
    ~AudioGroup();

    AudioGroupState state = AUDIO_GROUP_UNLOADED;
    int32_t index = 0;
    int32_t soundCount = 0;  // sounds whose group index is this group, counted at preparation
    std::optional<std::string> name;
    std::vector<AudioSound*> sounds;  // at most soundCount
    int32_t loadedCount = 0;          // the loader's alone while it runs
    std::atomic<int32_t> progress = 0;
    std::atomic<bool> loaderRunning = false;
    // The group file's bytes while Loading or Loaded; the sounds' data points into them.
    std::unique_ptr<uint8_t, AudioGroupFileDeleter> fileData;
    // Declared after the file so that it is joined before the file goes.
    std::unique_ptr<OS_Thread> loader;

    // Waits for the loader and drops the file.
    void Release();
};

// Makes `count` empty groups numbered by position; the caller names them.
void AudioGroup_Create(uint32_t count);
void AudioGroup_SetName(int32_t group, const char* name);
int32_t AudioGroup_Count();
// True for group 0 and for a group of the table in the state Loaded.
bool AudioGroup_IsLoaded(int32_t group);
// Counts and lists the sounds of each group; once, before the sounds of group 0 are prepared.
void AudioGroup_AssignSounds();
// Joins every loader, then drops the table.
void AudioGroup_DestroyAll();

// Starts loading an Unloaded group that has sounds: false for group 0, a group outside the table,
// one without sounds or not Unloaded, a file that cannot be read ("Failed to load %s") or that is
// no group file ("Format error loading %s"), and a loader thread that cannot start.
bool AudioGroup_StartLoad(int32_t group);
// Stops the voices of a Loaded group and marks it Unloading; false otherwise.
bool AudioGroup_Unload(int32_t group);
// Percent: 100 for group 0 and a Loaded group, the loader's progress while Loading, else 0.
double AudioGroup_GetLoadProgress(int32_t group);
// The group's name ("" without one); "<undefined>" outside the table.
const char* AudioGroup_GetName(int32_t group);
// The frame step: finished loads become Loaded (with their event), unloads whose voices have all
// stopped become Unloaded.
void AudioGroup_Update();
