/*
 * Keeps the table of sound records and turns each into a playable id in the hardware sound list
 * when needed. Sound_Init fills the table from the image, then Wave_Init attaches the audio bytes
 * to those records, and only after that can Sound_PrepareAll hand them over. Sounds added from a
 * file carry their own data. A record owns its id and releases it when cleared or destroyed, so
 * dropping a record also frees its hardware sound.
 */
#include "audio/Sound_Resources.h"

#include <vector>

#include "audio/Audio_Chunks.h"
#include "audio/Sound_List.h"
#include "core/Console.h"
#include "data/File_Names.h"
#include "data/LoadSave_Files.h"
#include "image/Image_Reader.h"

namespace {

// Nine 4-byte fields: name at 0, kind at 4, type at 8, file name at 12, effects at 16, volume at
// 20, pan at 24, preload at 28 and audio index at 32.
constexpr uint32_t kSoundEntrySize = 36;

// The two vectors run in step and must keep the same length, since one index addresses both.
struct SoundTable {
    std::vector<std::unique_ptr<std::string>> names;  // null for an empty slot
    std::vector<std::unique_ptr<CSound>> sounds;      // null for an empty slot
};
SoundTable g_sounds;

std::string TextAt(const ImageReader& reader, uint32_t ref) {
    const char* text = ref ? reader.StringAt(ref) : nullptr;
    return text ? text : "";
}

bool FileExists(const char* name) {
    return name && (LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name));
}

// Looks at the first four characters only, so ".mp3" matches, ".MP3" does not, and an empty type
// is simply no match.
bool TypeIsMp3(const std::string& type) { return type.compare(0, 4, ".mp3") == 0; }

// A new slot or the replacement in one: a fresh record loaded from the file.
bool LoadInto(std::unique_ptr<CSound>& slot, const char* path, int32_t kind, bool preload) {
    // The old record is destroyed here, before the new one loads, so its list entry is already
    // free when the replacement prepares. This also happens when the file turns out to be missing.
    slot = std::make_unique<CSound>();
    return slot->LoadFromFile(path, kind, preload);
}

}  // namespace

// ---- CSound ----

void CSound::Clear() {
    kind = -1;
    type.clear();
    fileName.clear();
    volume = 1.0;
    effects = 0;
    pan = 0.0;
    preload = true;
    fileData.reset();
    ReleaseId();
}

void CSound::LoadFromChunk(const ImageReader& entry) {
    Clear();
    const uint32_t at = entry.Begin();
    kind = int32_t(entry.U32At(at + 4));
    type = TextAt(entry, entry.U32At(at + 8));
    fileName = TextAt(entry, entry.U32At(at + 12));
    effects = int32_t(entry.U32At(at + 16));
    ImageReader fields = entry;
    // A copy of the reader is moved to offset 20 because `entry` is const; the four reads that
    // follow depend on the order of the fields.
    fields.Seek(at + 20);
    volume = double(fields.F32());
    pan = double(fields.F32());
    preload = fields.U32() != 0;
    audioIndex = fields.I32();
}

bool CSound::LoadFromFile(const char* path, int32_t newKind, bool newPreload) {
    Clear();
    if (!FileExists(path)) return false;
    type = File_GetExtension(path);
    fileName = File_GetName(path);
    fileData = std::make_unique<CStream>();
    fileData->LoadFromFile(path, 0);
    kind = newKind;
    preload = newPreload;
    if (preload) Prepare();
    return true;
}

void CSound::Prepare() {
    // The id held so far is given up first: preparing again takes the entry it frees.
    ReleaseId();
    // Such a sound plays by file name through the music player, so it only needs an entry to hold
    // an id, and no data is decoded. An mp3 of kind 0 goes on to the hardware load below.
    if (kind != 0 && TypeIsMp3(type)) {
        soundId = Sound_CreateFromMemory(nullptr, 0, kind);
        return;
    }
    if (kind == SOUND_KIND_MULTIMEDIA) {
        soundId = Sound_CreateFromMemory(nullptr, 0, kind);
    } else if (kind >= 0) {
        // Bytes from the data image win over file data. Records made by LoadInto are new and have
        // no image bytes, so they use their file.
        if (audioData) soundId = Sound_CreateFromMemory(audioData, audioLength, kind);
        else if (fileData) soundId = Sound_CreateFromStream(*fileData, kind);
    }
    if (soundId < 0) return;
    // This only starts the change, which Tick carries out. For kinds 1 and 3 it reaches the shared
    // music volume instead of a sound of its own.
    Sound_SetVolume(soundId, volume, 0);
}

int32_t CSound::GetSoundId() {
    // Sounds not marked for preload are prepared here, on first use.
    if (soundId < 0) Prepare();
    return soundId;
}

void CSound::ReleaseId() {
    if (soundId >= 0) Sound_DeleteHardware(soundId);
    soundId = -1;
}

void CSound::PrepareIfPreload() {
    if (preload) Prepare();
}

// ---- the table ----

void Sound_Init(ImageReader& body) {
    dbg_printf("Sound_Init()\n");
    const uint32_t count = body.U32();
    // Checked before the old table is cleared and before the resize, so a count that does not fit
    // leaves the present sounds alone and allocates nothing.
    if (!body.Fits(count, 4, "sound offsets")) return;
    Sound_Clear();
    g_sounds.names.resize(count);
    g_sounds.sounds.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = body.U32();
        // An offset of 0 leaves an empty slot, so the later sounds keep their indices.
        if (offset == 0) continue;
        const ImageReader entry = body.View(offset, kSoundEntrySize, "sound entry");
        // A bad entry ends the reading: sounds before it stay loaded, and the slots from it
        // onwards stay empty.
        if (!body.Ok()) return;
        auto sound = std::make_unique<CSound>();
        sound->LoadFromChunk(entry);
        g_sounds.sounds[i] = std::move(sound);
        g_sounds.names[i] = std::make_unique<std::string>(TextAt(entry, entry.U32At(entry.Begin())));
    }
}

void Wave_Init(ImageReader& body) {
    dbg_printf("Wave_Init()\n");
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "audio offsets")) return;
    const uint32_t table = body.Position();
    for (size_t i = 0; i < g_sounds.sounds.size(); ++i) {
        CSound* sound = g_sounds.sounds[i].get();
        if (!sound) continue;
        const AudioEntryBytes bytes = Audio_EntryAt(body, table, count, sound->audioIndex, i, "Wave_Init");
        // A pointer into the image, not a copy, so the image must stay in memory for as long as
        // the record may be prepared.
        sound->audioData = bytes.data;
        sound->audioLength = bytes.length;
    }
}

void Sound_Clear() {
    g_sounds.sounds.clear();
    g_sounds.names.clear();
}

void Sound_FreeAll() { Sound_Clear(); }

int32_t Sound_Count() { return int32_t(g_sounds.sounds.size()); }

CSound* Sound_Get(int32_t index) {
    if (index < 0 || index >= Sound_Count()) return nullptr;
    return g_sounds.sounds[size_t(index)].get();
}

bool Sound_Exists(int32_t index) { return Sound_Get(index) != nullptr; }

// A slot filled by sound_replace after sound_delete has a record but no name.
const std::string* NameOf(int32_t index) { return Sound_Exists(index) ? g_sounds.names[size_t(index)].get() : nullptr; }

const char* Sound_GetName(int32_t index) {
    const std::string* name = NameOf(index);
    return name ? name->c_str() : "<undefined>";
}

int32_t Sound_FindByName(const char* name) {
    if (!name) return -1;
    // Searches upwards, so among equal names the lowest index wins. Slots without a name are
    // passed over.
    for (int32_t i = 0; i < Sound_Count(); ++i) {
        const std::string* own = NameOf(i);
        if (own && *own == name) return i;
    }
    return -1;
}

int32_t Sound_Add(const char* path, int32_t kind, bool preload) {
    const int32_t index = Sound_Count();
    g_sounds.names.push_back(std::make_unique<std::string>(path ? path : ""));
    g_sounds.sounds.emplace_back();
    // A failed load still uses up its slot: with five sounds, a missing file returns -1 but takes
    // index 5, and the next sound added gets 6.
    return LoadInto(g_sounds.sounds.back(), path, kind, preload) ? index : -1;
}

bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload) {
    if (index < 0 || index >= Sound_Count()) return false;
    return LoadInto(g_sounds.sounds[size_t(index)], path, kind, preload);
}

bool Sound_Delete(int32_t index) {
    if (!Sound_Exists(index)) return false;
    g_sounds.sounds[size_t(index)].reset();
    g_sounds.names[size_t(index)].reset();
    return true;
}

bool Sound_PrepareAll() {
    for (const std::unique_ptr<CSound>& sound : g_sounds.sounds) {
        if (sound) sound->PrepareIfPreload();
    }
    return true;
}

// ---- the sound actions ----

void Sound_Play(int32_t index, bool loop) {
    CSound* sound = Sound_Get(index);
    // GetSoundId runs before the call, so a sound not yet prepared is loaded at this point. The
    // file name goes along because the list picks music by its ending.
    if (sound) Sound_Play(sound->fileName.c_str(), sound->GetSoundId(), loop);
}

void Sound_Stop(int32_t index) {
    CSound* sound = Sound_Get(index);
    if (sound) Sound_Stop(sound->fileName.c_str(), sound->GetSoundId());
}

bool Sound_IsPlaying(int32_t index) {
    CSound* sound = Sound_Get(index);
    return sound && Sound_IsPlaying(sound->fileName.c_str(), sound->GetSoundId());
}

bool Sound_ReplaceKeepingKind(int32_t index, const char* fileName) {
    const CSound* sound = Sound_Get(index);
    if (!sound) return false;
    // The kind and preload flag are passed by value, so they outlive the old record, which is
    // destroyed during the replacement.
    return Sound_Replace(index, fileName, sound->kind, sound->preload);
}
