/*
 * Turns the bodies of the three sound chunks into records in g_Audio. Audio_Load builds one
 * AudioSound per table slot through LoadFromEntry, and Audio_WAVs later walks those records and
 * gives each its bytes through Audio_EntryAt. So the sounds must be loaded, and the groups
 * created, before Audio_WAVs runs: it reads both the sound table and the group count.
 */
#include "audio/Audio_Chunks.h"

#include "audio/Audio_Engine.h"
#include "audio/Sound_Resources.h"
#include "core/Console.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"

namespace {

// Nine 4-byte fields, the ones LoadFromEntry reads or skips: 9 * 4 = 36.
constexpr uint32_t kSoundEntrySize = 36;

constexpr uint32_t kKindStreamed = 100;
constexpr uint32_t kKindCompressed = 102;
constexpr uint32_t kKindDecompressAtLoad = 103;

// The text of a string reference; a missing or damaged one reads as empty.
std::string TextAt(const ImageReader& reader, uint32_t ref) {
    const char* text = reader.StringAt(ref);
    return text ? text : "";
}

// An entry that is refused yields null and length 0, which overwrite whatever the sound held
// before.
void AttachData(const ImageReader& body, uint32_t table, uint32_t count, size_t soundIndex, AudioSound& sound) {
    const AudioEntryBytes bytes = Audio_EntryAt(body, table, count, sound.audioIndex, soundIndex, "Audio_WAVs");
    sound.data = bytes.data;
    sound.dataLength = bytes.length;
}

void ReadSounds(ImageReader& body) {
    if (Audio_ImageSelectsEngine()) Audio_Load(body);
    else Sound_Init(body);
}

void ReadAudio(ImageReader& body) {
    if (Audio_ImageSelectsEngine()) Audio_WAVs(body, 0);
    else Wave_Init(body);
}

void ReadGroups(ImageReader& body) {
    if (Audio_ImageSelectsEngine()) AudioGroup_Load(body);
}

// Runs as the "SOND" clearing handler and again at the start of Audio_Load. Sounds and names go
// together because both tables share one index.
void ClearSounds() {
    Audio_FreeSoundTable(g_Audio.sounds);
    g_Audio.soundNames.clear();
    Sound_Clear();
}

}  // namespace

// The reads follow the entry's field order, so each Skip must stay even though its field is
// unused: dropping one would shift every later field by 4 bytes.
void AudioSound::LoadFromEntry(ImageReader& entry) {
    entry.Skip(4);  // the name, kept by the table
    const uint32_t kind = entry.U32();
    entry.Skip(4);  // the type (the file's extension)
    fileName = TextAt(entry, entry.U32());
    entry.Skip(4);  // the effects
    gain = entry.F32();
    entry.Skip(4);
    group = entry.I32();
    audioIndex = entry.I32();
    alBuffer = 0;
    length = -1.0f;
    // Older images only say whether a sound streams; kinds above 103 play as WAV images.
    if (kind < kKindStreamed) {
        // Kind 0 sets neither flag; any kind from 1 to 99 sets both.
        streamed = compressed = kind > 0;
    } else {
        // 100 sets streamed and compressed, 102 only compressed, 103 only decompressAtLoad, and
        // 101 none of them.
        streamed = kind == kKindStreamed;
        compressed = kind == kKindStreamed || kind == kKindCompressed;
        decompressAtLoad = kind == kKindDecompressAtLoad;
    }
}

AudioEntryBytes Audio_EntryAt(const ImageReader& body, uint32_t table, uint32_t count, int32_t index,
                              size_t soundIndex, const char* reader) {
    // Tested before the range check, which would otherwise print a line for a sound that simply
    // has no entry.
    if (index == -1) return {};
    if (index < 0 || uint32_t(index) >= count) {
        dbg_printf("%s: sound %d names audio entry %d of %u: it has no data\n", reader, int32_t(soundIndex), index,
                   count);
        return {};
    }
    // Slots are 4 bytes wide: with the table at 1000, index 3 is read at 1012.
    const uint32_t offset = body.U32At(table + 4 * uint32_t(index));
    if (offset == 0) return {};
    // The subtraction is reached only when offset <= End(), so it cannot wrap below zero.
    const bool lengthInside = offset >= body.Begin() && offset <= body.End() && body.End() - offset >= 4;
    const uint32_t length = lengthInside ? body.U32At(offset) : 0;
    // Compares with the room left instead of adding offset and length, a sum that could overflow.
    // With the end at 1000 and offset 900, 96 bytes remain: length 96 passes, 97 is refused.
    if (!lengthInside || length > body.End() - offset - 4) {
        dbg_printf("%s: sound %d: audio entry %d at offset %u lies outside its chunk: it has no data\n", reader,
                   int32_t(soundIndex), index, offset);
        return {};
    }
    return {body.View(offset + 4, length, "audio entry").Bytes(), length};
}

void Audio_RegisterChunkReaders() {
    Runner_SetChunkHandler("SOND", {ReadSounds, ClearSounds});
    Runner_SetChunkHandler("AUDO", {ReadAudio, nullptr});
    Runner_SetChunkHandler("AGRP", {ReadGroups, AudioGroup_DestroyAll});
}

void Audio_Load(ImageReader& body) {
    dbg_printf("Audio_Load()\n");
    const uint32_t count = body.U32();
    // Checked before ClearSounds and the resizes, so a bad count neither drops the loaded sounds
    // nor sizes the tables.
    if (!body.Fits(count, 4, "sound offsets")) return;
    ClearSounds();
    g_Audio.sounds.resize(count);
    g_Audio.soundNames.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = body.U32();
        // The slot stays null, so later sounds keep their index.
        if (offset == 0) continue;
        ImageReader entry = body.View(offset, kSoundEntrySize, "sound entry");
        if (!body.Ok()) return;
        auto sound = std::make_unique<AudioSound>();
        sound->LoadFromEntry(entry);
        g_Audio.sounds[i] = std::move(sound);
        // Read by absolute position, since LoadFromEntry has already moved the cursor past the
        // name.
        g_Audio.soundNames[i] = TextAt(entry, entry.U32At(entry.Begin()));
    }
}

void Audio_WAVs(ImageReader& body, int32_t group) {
    dbg_printf("Audio_WAVs()\n");
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "audio offsets")) return;
    const uint32_t table = body.Position();
    const bool noGroups = AudioGroup_Count() == 0;
    for (size_t i = 0; i < g_Audio.sounds.size(); ++i) {
        AudioSound* sound = g_Audio.sounds[i].get();
        if (!sound) continue;
        // Must come before the comparison: without groups every sound moves to group 0, so a call
        // for group 0 serves them all.
        if (noGroups) sound->group = 0;
        if (sound->group == group) AttachData(body, table, count, i, *sound);
    }
}

void AudioGroup_Load(ImageReader& body) {
    dbg_printf("AudioGroup_Load()\n");
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "audio group offsets") || count == 0) return;
    AudioGroup_Create(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = body.U32();
        if (offset == 0) continue;
        ImageReader entry = body.View(offset, 4, "audio group entry");
        if (!body.Ok()) return;
        AudioGroup_SetName(int32_t(i), entry.StringAt(entry.U32()));
    }
}
