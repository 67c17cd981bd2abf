/*
 * Hands out sound ids as indices into one vector and routes each request either to the music
 * player or to the hardware sound behind an id. Play decides by the name's ending and remembers a
 * music name; stop and query compare against that remembered name, so they reach the music only
 * under the name that started it. Volume is routed by the entry's kind instead. Entries own their
 * hardware sounds.
 */
#include "audio/Sound_List.h"

#include <cstring>

#include "audio/Audio_Engine.h"
#include "core/Stream_Memory.h"

namespace {

struct ListState {
    std::vector<SoundListEntry> entries;
    // The name last played as music; a copy, so that it outlives the resource that named it.
    std::string currentMusic;
    // Keeps "no music" apart from an empty name: without it, a sound with an empty file name would
    // match the cleared string and be taken for the current music.
    bool musicNamed = false;
};
ListState g_list;

SoundHardware* Hardware() { return Sound_Hardware(); }

// Null for an id out of range, -1 included, and for an entry without a sound. The hardware calls
// accept null and do nothing.
HardwareSound* SoundOf(int32_t id) {
    if (id < 0 || size_t(id) >= g_list.entries.size()) return nullptr;
    return g_list.entries[size_t(id)].sound;
}

bool InRange(int32_t id) { return id >= 0 && size_t(id) < g_list.entries.size(); }

bool EndsWith(const char* name, const char* suffix) {
    const size_t n = std::strlen(name);
    const size_t k = std::strlen(suffix);
    // Case matters here: "a.mp3" matches ".mp3" but "a.MP3" does not. The length test keeps the
    // pointer from starting before the name.
    return n >= k && std::strcmp(name + n - k, suffix) == 0;
}

bool IsCurrentMusic(const char* name) {
    return g_list.musicNamed && name && g_list.currentMusic == name;
}

void NameMusic(const char* name) {
    g_list.currentMusic = name;
    g_list.musicNamed = true;
}

int32_t CreateLoaded(const void* data, int64_t size, int32_t kind) {
    const int32_t id = Sound_AllocEntry(kind);
    // The entry exists before the load is tried, so unreadable data still yields a valid id, only
    // a silent one.
    if (Hardware() && size > 0 && size <= CStream::kMaxSize)
        g_list.entries[size_t(id)].sound = Hardware()->Load(data, int32_t(size));
    return id;
}

}  // namespace

const std::vector<SoundListEntry>& Sound_List() { return g_list.entries; }

void Sound_ClearList() {
    for (SoundListEntry& entry : g_list.entries) SoundHardware::Free(entry.sound);
    g_list = ListState{};
}

int32_t Sound_AllocEntry(int32_t kind) {
    // With entries 0 and 2 used and 1 free, the result is 1; with all three used, the list grows
    // and the result is 3.
    size_t index = 0;
    while (index < g_list.entries.size() && g_list.entries[index].used) ++index;
    if (index == g_list.entries.size()) g_list.entries.emplace_back();
    SoundListEntry& entry = g_list.entries[index];
    entry.used = true;
    entry.kind = kind == SOUND_KIND_MULTIMEDIA ? SOUND_KIND_MUSIC : kind;
    entry.sound = nullptr;
    return int32_t(index);
}

int32_t Sound_CreateFromMemory(const uint8_t* bytes, uint32_t length, int32_t kind) {
    if (kind == SOUND_KIND_MUSIC || kind == SOUND_KIND_MULTIMEDIA || !bytes) return Sound_AllocEntry(kind);
    return CreateLoaded(bytes, length, kind);
}

int32_t Sound_CreateFromStream(const CStream& stream, int32_t kind) {
    return CreateLoaded(stream.GetData(), stream.GetSize(), kind);
}

void Sound_DeleteHardware(int32_t id) {
    if (!InRange(id)) return;
    SoundListEntry& entry = g_list.entries[size_t(id)];
    SoundHardware::Free(entry.sound);
    // The slot is emptied, not erased, so the other ids keep their meaning. Whoever held this id
    // must forget it, because the next allocation may hand it out again.
    entry = SoundListEntry{};
}

void Sound_Play(const char* name, int32_t id, bool loop) {
    if (Audio_IsOff() || !Hardware()) return;
    if (name && EndsWith(name, ".mp3")) {
        NameMusic(name);
        Hardware()->PlayMP3(name, loop);
    } else if (name && (EndsWith(name, ".mid") || EndsWith(name, ".midi"))) {
        NameMusic(name);
        Hardware()->PlayMIDI(name, loop);
    } else {
        Hardware()->Play(SoundOf(id), loop);
    }
}

void Sound_Stop(const char* name, int32_t id) {
    if (Audio_IsOff() || !Hardware()) return;
    if (IsCurrentMusic(name)) {
        Hardware()->StopMusic();
        g_list.currentMusic.clear();
        g_list.musicNamed = false;
    } else {
        Hardware()->Stop(SoundOf(id));
    }
}

bool Sound_IsPlaying(const char* name, int32_t id) {
    if (Audio_IsOff() || !Hardware()) return false;
    if (IsCurrentMusic(name)) return Hardware()->PlayingMP3();
    return Hardware()->Playing(SoundOf(id));
}

void Sound_StopAll() {
    if (Audio_IsOff() || !Hardware()) return;
    for (const SoundListEntry& entry : g_list.entries) Hardware()->Stop(entry.sound);
    Hardware()->StopMusic();
}

void Sound_SetVolume(int32_t id, double volume, int32_t milliseconds) {
    if (Audio_IsOff() || !Hardware() || !InRange(id)) return;
    const SoundListEntry& entry = g_list.entries[size_t(id)];
    // Every music entry shares the one music volume. An entry whose load failed gives null, which
    // SetVolume ignores.
    HardwareSound* target = entry.kind == SOUND_KIND_MUSIC ? SOUND_MUSIC_TARGET : entry.sound;
    Hardware()->SetVolume(target, float(volume), milliseconds);
}

void Sound_SetMasterVolume(float volume) {
    if (Hardware()) Hardware()->SetMasterVolume(volume);
}
