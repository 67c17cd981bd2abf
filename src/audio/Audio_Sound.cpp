/*
 * Resolves sound ids to records, makes sound assets playable and acts on the voices of one audio
 * group. Audio_GetSound picks the table by the id's range. Audio_PrepareSound routes each asset: a
 * streamed sound waits for its file, Ogg data is pointed at or decoded, and the rest must pass
 * Audio_FileImageIsWhole before freealut sees it. The tables and the voices live in g_Audio, and
 * the group operations look up each active voice's sound anew.
 */
#include "audio/Audio_Sound.h"

#include <AL/alut.h>

#include <cstdint>
#include <cstring>

#include "audio/Audio_Engine.h"
#include "audio/Audio_OggDecode.h"
#include "core/Console.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {

constexpr const char* kUndefinedName = "<undefined>";
constexpr size_t kBundlePathMax = 1024;

// The record in slot `id - base` of a table, or null.
AudioSound* SlotOf(const std::vector<std::unique_ptr<AudioSound>>& table, int64_t slot) {
    // The slot is signed and 64 bits wide, so callers can subtract a base first: id 5 less 100000
    // gives -99995, which fails the first test.
    return slot >= 0 && slot < int64_t(table.size()) ? table[size_t(slot)].get() : nullptr;
}

// RIFF stores its sizes this way round: the bytes 10 00 00 00 (hex) give 16.
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// AU headers store the high byte first: 00 00 00 18 (hex) gives 24.
uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// Chunks up to and including "data", each padded to an even length as freealut walks them; the
// format chunk holds at least the 16 bytes that freealut reads of it.
bool WaveChunksAreWhole(const uint8_t* bytes, uint32_t length) {
    constexpr uint32_t kFirstChunk = 12;
    constexpr uint32_t kFormatFields = 16;
    uint64_t at = kFirstChunk;
    while (at + 8 <= length) {
        const uint8_t* header = bytes + at;
        const uint32_t size = LittleEndian32(header + 4);
        // Tested before the chunk's name, so a "data" chunk that runs past the end fails too. The
        // loop condition has shown that at + 8 fits, so the subtraction cannot wrap.
        if (size > length - at - 8) return false;
        if (std::memcmp(header, "data", 4) == 0) return true;
        if (std::memcmp(header, "fmt ", 4) == 0 && size < kFormatFields) return false;
        // An odd size is followed by one pad byte: a chunk of 5 bytes at 12 moves the walk to 12 +
        // 8 + 5 + 1 = 26.
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

// The header of 24 bytes, then data of a known length from the header's data offset.
bool AuImageIsWhole(const uint8_t* bytes, uint32_t length) {
    constexpr uint32_t kHeader = 24;
    constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
    if (length < kHeader) return false;
    const uint32_t offset = BigEndian32(bytes + 4);
    const uint32_t size = BigEndian32(bytes + 8);
    // The offset is held to the length before it is subtracted from it, or the last test would
    // wrap. With 1000 bytes and offset 24, up to 976 bytes of data pass.
    return offset >= kHeader && offset <= length && size != kUnknownSize && size <= length - offset;
}

// The WAV image becomes the record's buffer only when neither freealut nor OpenAL complained.
void CreateWaveBuffer(AudioSound& sound) {
    if (!Audio_FileImageIsWhole(sound.data, sound.dataLength)) {
        dbg_printf("Sound data of %s is damaged: the sound will not play\n", sound.fileName.c_str());
        return;
    }
    const ALuint buffer = alutCreateBufferFromFileImage(sound.data, ALsizei(sound.dataLength));
    // Both error states are read before either is tested: reading clears them, so an error from
    // this sound is not charged to the next one.
    const ALenum alutError = alutGetError();
    const ALenum alError = alGetError();
    if (alutError == ALUT_ERROR_NO_ERROR && alError == AL_NO_ERROR) sound.alBuffer = buffer;
}

bool PlaysGroup(const AudioVoice& voice, int32_t group) {
    if (!voice.active) return false;
    // A voice can name a sound that no longer resolves; it then counts for no group.
    const AudioSound* sound = Audio_GetSound(voice.soundId);
    return sound && sound->group == group;
}

}  // namespace

bool Audio_FileImageIsWhole(const uint8_t* bytes, uint32_t length) {
    // Twelve bytes are what the two comparisons below read. The upper limit keeps the length
    // positive when it becomes an ALsizei.
    if (!bytes || length < 12 || length > uint32_t(INT32_MAX)) return false;
    if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return WaveChunksAreWhole(bytes, length);
    return std::memcmp(bytes, ".snd", 4) == 0 && AuImageIsWhole(bytes, length);
}

void AudioSound::DeleteBuffer() {
    // HasBuffer turns away both "no buffer" values, 0 and AUDIO_NO_BUFFER. The field is reset
    // after the delete, so a second call does nothing.
    if (!HasBuffer() || !alIsBuffer(alBuffer)) return;
    alDeleteBuffers(1, &alBuffer);
    alBuffer = AUDIO_NO_BUFFER;
}

void AudioSound::Release() {
    fileName.clear();
    streamPath.clear();
    DeleteBuffer();
    queueVoice = nullptr;
}

AudioSound* Audio_GetSound(int32_t id) {
    // Widened so that subtracting a base cannot overflow, even for the most negative id.
    const int64_t wide = id;
    // An id equal to the count is the first one past the assets: none, and not a buffer sound.
    if (wide >= 0 && wide <= int64_t(g_Audio.sounds.size())) return SlotOf(g_Audio.sounds, wide);
    // The bases are tried in rising order and the first filled slot wins: 200003 is slot 100003 of
    // the buffer sounds, normally past that table's end, and then slot 3 of the queues.
    if (AudioSound* sound = SlotOf(g_Audio.bufferSounds, wide - AUDIO_BUFFER_SOUND_BASE)) return sound;
    if (AudioSound* sound = SlotOf(g_Audio.queues, wide - AUDIO_QUEUE_BASE)) return sound;
    AudioSound* stream = SlotOf(g_Audio.streams, wide - AUDIO_STREAM_BASE);
    return stream && !stream->destroyed ? stream : nullptr;
}

int32_t Audio_GetSoundCount() { return int32_t(g_Audio.sounds.size()); }

const char* Audio_GetSoundName(int32_t index) {
    if (index < 0 || size_t(index) >= g_Audio.soundNames.size() || !g_Audio.soundNames[size_t(index)]) return nullptr;
    return g_Audio.soundNames[size_t(index)]->c_str();
}

const char* Audio_GetName(int32_t id) {
    if (!g_Audio.newAudio) return kUndefinedName;
    if (id >= AUDIO_VOICE_BASE) {
        const AudioVoice* voice = Audio_FindVoice(id);
        // A voice id that is not found becomes -1, which Audio_GetSoundName answers with null and
        // so with the undefined name.
        id = voice ? voice->soundId : -1;
    }
    const char* name = Audio_GetSoundName(id);
    return name ? name : kUndefinedName;
}

int32_t Audio_FindSoundByName(const char* name) {
    if (!name) return -1;
    // The search does not stop at a match: with the same name at 3 and 7, 7 is what remains.
    int32_t found = -1;
    for (size_t i = 0; i < g_Audio.soundNames.size(); ++i)
        if (g_Audio.soundNames[i] && std::strcmp(g_Audio.soundNames[i]->c_str(), name) == 0) found = int32_t(i);
    return found;
}

void Audio_PrepareSounds() {
    if (!Audio_EngineOn()) return;
    // Comes before the loop because Audio_PrepareSound compares each sound's group with the 0
    // passed here.
    AudioGroup_AssignSounds();
    for (const auto& sound : g_Audio.sounds)
        if (sound) Audio_PrepareSound(*sound, 0);
}

void Audio_PrepareGroupSounds(int32_t group, const std::function<void()>& prepared) {
    const size_t count = g_Audio.sounds.size();
    for (size_t i = 0; i < count; ++i) {
        AudioSound* sound = g_Audio.sounds[i].get();
        if (!sound || sound->group != group) continue;
        Audio_PrepareSound(*sound, group);
        prepared();
    }
}

// The order of the tests decides the kind: `streamed` wins over both Ogg flags, and what has none
// of the three is taken for a WAV or AU image. When there are no audio groups, `group` is ignored
// and the sound is put in group 0.
void Audio_PrepareSound(AudioSound& sound, int32_t group) {
    if (g_Audio.audioOff || !sound.data) return;
    if (AudioGroup_Count() > 0) {
        if (sound.group != group) return;
    } else {
        sound.group = 0;
    }
    if (sound.streamed) {
        sound.streamPath.clear();  // looked up at the first play
        return;
    }
    if (sound.decompressAtLoad || sound.compressed) {
        // Only the pointer and length are copied, so the bytes must stay in place for as long as
        // the sound may be decoded.
        sound.compressedData = sound.data;
        sound.compressedLength = sound.dataLength;
        if (sound.decompressAtLoad) sound.alBuffer = DecompressOgg(sound);
        return;
    }
    CreateWaveBuffer(sound);
}

std::string Audio_FindStreamFile(AudioSound& sound) {
    const std::string path = LoadSave_MakeBundlePath(sound.fileName.c_str());
    // A path of 1023 characters still passes, one of 1024 does not. The path is returned whether
    // or not the file was found, so callers must look at streamPath to know.
    if (sound.streamPath.empty() && !path.empty() && path.size() < kBundlePathMax &&
        LoadSave_BundleFileExists(path.c_str()))
        sound.streamPath = path;
    return path;
}

OS_Fd Audio_OpenStreamFile(const AudioSound& sound) {
    if (sound.streamPath.empty()) return OS_Fd();
    const char* path = sound.streamPath.c_str();
    return sound.streamInSaveArea ? LoadSave_OpenSaveFile(path) : LoadSave_OpenBundleFile(path);
}

bool Audio_GroupHasNoVoices(int32_t group) {
    for (const auto& voice : g_Audio.voices)
        if (PlaysGroup(*voice, group)) return false;
    return true;
}

void Audio_StopGroup(int32_t group) {
    if (!Audio_EngineOn()) return;
    // The loop holds its place in the voice list across this call, so stopping a voice must not
    // add or remove entries.
    for (const auto& voice : g_Audio.voices)
        if (PlaysGroup(*voice, group)) Audio_StopVoice(voice.get(), false);
}
