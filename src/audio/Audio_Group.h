// Audio groups: named sets of sounds whose data may live in a file of their own. The data image's
// "AGRP" chunk makes the table; without groups every sound belongs to group 0. Group 0 is the
// default group: its sounds live in the data image and it always counts as loaded. Loading and
// unloading the other groups come with the group loader.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AudioSound;

enum AudioGroupState : int32_t {
    AUDIO_GROUP_UNLOADED = 0,
    AUDIO_GROUP_LOADING = 1,
    AUDIO_GROUP_LOADED = 2,
    AUDIO_GROUP_UNLOADING = 3,
};

struct AudioGroup {
    AudioGroupState state = AUDIO_GROUP_UNLOADED;
    int32_t index = 0;
    int32_t soundCount = 0;  // sounds whose group index is this group, counted at preparation
    std::optional<std::string> name;
    std::vector<AudioSound*> sounds;  // at most soundCount
};

// Makes `count` empty groups numbered by position; the caller names them.
void AudioGroup_Create(uint32_t count);
void AudioGroup_SetName(int32_t group, const char* name);
int32_t AudioGroup_Count();
// True for group 0 and for a group of the table in the state Loaded.
bool AudioGroup_IsLoaded(int32_t group);
// Counts and lists the sounds of each group; once, before the sounds of group 0 are prepared.
void AudioGroup_AssignSounds();
void AudioGroup_DestroyAll();
