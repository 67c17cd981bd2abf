#include "audio/Audio_Group.h"

#include "audio/Audio_Engine.h"

namespace {

AudioGroup* GroupOf(int32_t group) {
    return group >= 0 && size_t(group) < g_Audio.groups.size() ? g_Audio.groups[size_t(group)].get() : nullptr;
}

}  // namespace

void AudioGroup_Create(uint32_t count) {
    g_Audio.groups.clear();
    for (uint32_t i = 0; i < count; ++i) {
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
    for (const auto& sound : g_Audio.sounds)
        if (sound)
            if (AudioGroup* group = GroupOf(sound->group)) ++group->soundCount;
    for (const auto& sound : g_Audio.sounds) {
        AudioGroup* group = sound ? GroupOf(sound->group) : nullptr;
        if (group && int32_t(group->sounds.size()) < group->soundCount) group->sounds.push_back(sound.get());
    }
}

void AudioGroup_DestroyAll() { g_Audio.groups.clear(); }
