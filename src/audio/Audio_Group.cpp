/*
 * Takes audio groups through loading and unloading without holding up the frame step while sounds
 * are prepared. AudioGroup_StartLoad reads the group's file, lets the sounds point into it and
 * starts a thread that prepares them; AudioGroup_Update later sees the running flag cleared, joins
 * the thread and posts the event. AudioGroup_Unload stops the voices, and a later update frees
 * buffers and file once none is left. Because sounds and loader both use the file's bytes, the
 * thread has to be joined before those bytes are freed.
 */
#include "audio/Audio_Group.h"

#include <cstdio>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Chunks.h"
#include "audio/Audio_Engine.h"
#include "core/Async_EventKind.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "data/DS_Map.h"
#include "data/LoadSave_Files.h"
#include "image/Image_Reader.h"

namespace {

constexpr const char* kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
constexpr uint32_t kAudoTag = 0x4F445541;  // "AUDO" read as a little-endian word

AudioGroup* GroupOf(int32_t group) {
    return group >= 0 && size_t(group) < g_Audio.groups.size() ? g_Audio.groups[size_t(group)].get() : nullptr;
}

void SetState(AudioGroup& group, AudioGroupState state) {
    if (group.state == state) return;
    group.state = state;
    dbg_printf("Audio group %d -> %s\n", group.index, kStateNames[state]);
}

// The sounds' data pointers lead into the group file: none may outlive it.
void DropFile(AudioGroup& group) {
    for (const auto& sound : g_Audio.sounds)
        if (sound && sound->group == group.index) sound->data = nullptr;
    group.fileData.reset();
}

uint32_t LoaderThread(void* arg) {
    AudioGroup& group = *static_cast<AudioGroup*>(arg);
    Audio_PrepareGroupSounds(group.index, [&group] {
        ++group.loadedCount;
        // Whole percent, rounded down: 3 sounds of 8 give 37. The count cannot be 0, as
        // AudioGroup_StartLoad refuses a group without sounds.
        group.progress = group.loadedCount * 100 / group.soundCount;
    });
    // Cleared last, because FinishLoad takes a cleared flag to mean that every sound has been
    // prepared.
    group.loaderRunning = false;
    return 0;
}

// The group file read whole and checked; its sounds then point into it. False with a console line
// when it cannot be read or is no group file.
bool ReadGroupFile(AudioGroup& group) {
    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", group.index);
    int32_t size = 0;
    // The bytes are owned from here on, so the early returns below free them.
    std::unique_ptr<uint8_t, AudioGroupFileDeleter> bytes(LoadSave_ReadBundleFile(fileName, &size));
    if (!bytes) {
        dbg_printf("Failed to load %s\n", fileName);
        return false;
    }
    ImageFault fault;
    ImageReader file(bytes.get(), uint32_t(size), fault);
    // The tag is checked at byte 8 and the word at byte 12 must not be zero; the body starts right
    // after them at byte 16.
    if (file.U32At(12) == 0 || file.U32At(8) != kAudoTag) {
        dbg_printf("Format error loading %s\n", fileName);
        return false;
    }
    ImageReader body = file.View(16, uint32_t(size) - 16, "audio group body");
    // Moving the pointer leaves the bytes where they are, so the body still reads valid memory.
    // The group owns them before Audio_WAVs lets the sounds point in.
    group.fileData = std::move(bytes);
    Audio_WAVs(body, group.index);
    return true;
}

void FinishLoad(AudioGroup& group) {
    // Polling the flag keeps the frame step from blocking: by the time Join is called the thread
    // has nothing left but to return.
    if (group.loaderRunning) return;
    group.loader->Join();
    SetState(group, AUDIO_GROUP_LOADED);
    // The group is Loaded either way; the map is made just when there is a poster to take it.
    if (!Audio_HasEventPoster()) return;
    const int32_t map = DS_CreateMapFromPairs(
        {{"type", 0.0, "audiogroup_load"}, {"group_id", double(group.index), nullptr}});
    Audio_PostEvent(map, -1, ASYNC_SAVE_LOAD);
}

void FinishUnload(AudioGroup& group) {
    // Voices may still be playing from the buffers, so nothing is freed until the last one has
    // gone. Until then this runs again on each update.
    if (!Audio_GroupHasNoVoices(group.index)) return;
    for (AudioSound* sound : group.sounds) sound->DeleteBuffer();
    DropFile(group);
    SetState(group, AUDIO_GROUP_UNLOADED);
}

}  // namespace

void AudioGroupFileDeleter::operator()(uint8_t* bytes) const { MemoryManager_Free(bytes); }

AudioGroup::~AudioGroup() { Release(); }

void AudioGroup::Release() {
    // The loader works on the file's bytes, so it must end before they go. A second call, as from
    // the destructor after AudioGroup_DestroyAll, finds both pointers empty and does nothing.
    if (loader) loader->Join();
    loader.reset();
    fileData.reset();
}

void AudioGroup_Create(uint32_t count) {
    g_Audio.groups.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // Each group is allocated on its own, so its address holds while the table grows; the
        // loader thread keeps that address.
        g_Audio.groups.push_back(std::make_unique<AudioGroup>());
        g_Audio.groups.back()->index = int32_t(i);
    }
}

void AudioGroup_SetName(int32_t group, const char* name) {
    if (AudioGroup* record = GroupOf(group)) {
        if (name) record->name = name;
        else record->name.reset();
    }
}

int32_t AudioGroup_Count() { return int32_t(g_Audio.groups.size()); }

bool AudioGroup_IsLoaded(int32_t group) {
    if (group == 0) return true;
    const AudioGroup* record = GroupOf(group);
    return record && record->state == AUDIO_GROUP_LOADED;
}

void AudioGroup_AssignSounds() {
    if (g_Audio.groups.empty()) return;
    // The first pass counts, the second lists up to that count. The counts add to what is there,
    // so a second call would double them and list the sounds twice.
    for (const auto& sound : g_Audio.sounds)
        if (sound)
            if (AudioGroup* group = GroupOf(sound->group)) ++group->soundCount;
    for (const auto& sound : g_Audio.sounds) {
        AudioGroup* group = sound ? GroupOf(sound->group) : nullptr;
        if (group && int32_t(group->sounds.size()) < group->soundCount) group->sounds.push_back(sound.get());
    }
}

void AudioGroup_DestroyAll() {
    for (const auto& group : g_Audio.groups) group->Release();
    g_Audio.groups.clear();
}

bool AudioGroup_StartLoad(int32_t index) {
    AudioGroup* group = index == 0 ? nullptr : GroupOf(index);
    if (!group || group->soundCount <= 0 || group->state != AUDIO_GROUP_UNLOADED) return false;
    // Read before the state changes, so a bad file leaves the group Unloaded and free to be tried
    // again.
    if (!ReadGroupFile(*group)) return false;
    SetState(*group, AUDIO_GROUP_LOADING);
    group->loadedCount = 0;
    group->progress = 0;
    if (group->loader) group->loader->Join();
    // Set before the thread starts. Set afterwards, it could overwrite the false of a loader that
    // had already finished, and the group would stay Loading.
    group->loaderRunning = true;
    uint32_t error = 0;
    group->loader = OS_Thread::Start(LoaderThread, group, &error);
    if (!group->loader) {
        // Its sounds were never prepared: the group must not pass for loaded.
        dbg_printf("Audio group %d: the loader could not start (error %u)\n", index, error);
        group->loaderRunning = false;
        DropFile(*group);
        SetState(*group, AUDIO_GROUP_UNLOADED);
        return false;
    }
    return true;
}

bool AudioGroup_Unload(int32_t index) {
    AudioGroup* group = index == 0 ? nullptr : GroupOf(index);
    if (!group || group->state != AUDIO_GROUP_LOADED) return false;
    SetState(*group, AUDIO_GROUP_UNLOADING);
    Audio_StopGroup(index);
    return true;
}

double AudioGroup_GetLoadProgress(int32_t index) {
    if (index == 0) return 100.0;
    const AudioGroup* group = GroupOf(index);
    if (!group) return 0.0;
    if (group->state == AUDIO_GROUP_LOADED) return 100.0;
    // This can reach 100 while the group is still Loading, since the state changes at the next
    // update after the loader ends.
    return group->state == AUDIO_GROUP_LOADING ? double(group->progress.load()) : 0.0;
}

const char* AudioGroup_GetName(int32_t index) {
    const AudioGroup* group = GroupOf(index);
    if (!group) return "<undefined>";
    return group->name ? group->name->c_str() : "";
}

void AudioGroup_Update() {
    // Starts at 1 because group 0 is neither loaded nor unloaded.
    for (size_t i = 1; i < g_Audio.groups.size(); ++i) {
        AudioGroup& group = *g_Audio.groups[i];
        if (group.state == AUDIO_GROUP_UNLOADING) FinishUnload(group);
        else if (group.state == AUDIO_GROUP_LOADING) FinishLoad(group);
    }
}
