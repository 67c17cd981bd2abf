/*
 * Keeps the streams that scripts open in g_Audio.streams and passes sync-group calls on to
 * g_OggAudio. Creating a stream finds its file, then fills a slot with a record that carries the
 * path, without reading the file. Destroying one stops its voices and sets a mark, but leaves the
 * record in its slot. A sound bound for a sync group is checked here first, since the streaming
 * layer takes the bare record.
 */
#include "audio/Audio_Stream.h"

#include <memory>
#include <string>

#include "audio/Audio_Engine.h"
#include "audio/Audio_OggStream.h"
#include "core/Console.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"

namespace {

struct StreamFile {
    std::string path;
    bool inSaveArea = false;
};

// The save area's copy wins over the program folder's; an empty path when neither has the file.
StreamFile FindStreamFile(const char* name) {
    if (LoadSave_SaveFileExists(name)) return {LoadSave_MakeSavePath(name), true};
    if (LoadSave_BundleFileExists(name)) return {LoadSave_MakeBundlePath(name), false};
    return {};
}

// A destroyed stream keeps its slot until the streaming layer frees it.
size_t FreeStreamSlot() {
    auto& streams = g_Audio.streams;
    for (size_t i = 0; i < streams.size(); ++i)
        if (!streams[i]) return i;
    // The table grows only when no slot is empty. The new slot holds null until the caller fills
    // it.
    streams.emplace_back();
    return streams.size() - 1;
}

}  // namespace

int32_t Audio_CreateStream(const char* name) {
    if (!name) name = "";
    StreamFile file = FindStreamFile(name);
    if (file.path.empty()) {
        dbg_printf("audio_create_stream : could not file file '%s'\n", name);
        return -1;
    }
    const size_t slot = FreeStreamSlot();
    auto stream = std::make_unique<AudioSound>();
    // Copied before the next line moves the path away; in the other order the name would be lost.
    stream->fileName = file.path;
    stream->streamPath = std::move(file.path);
    stream->streamInSaveArea = file.inSaveArea;
    stream->streamed = true;
    stream->compressed = true;
    stream->audioIndex = -1;
    stream->length = 0.0f;  // until the streaming layer reads the file's information
    g_Audio.streams[slot] = std::move(stream);
    // Slot 3 becomes id 300003, and Audio_DestroyStream subtracts the same base to get back to it.
    const int32_t id = AUDIO_STREAM_BASE + int32_t(slot);
    dbg_printf("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    if (!Audio_IsStreamId(id)) {
        dbg_printf("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    const size_t slot = size_t(id - AUDIO_STREAM_BASE);
    // A stream already marked still has its record, so it passes this test until its slot is
    // freed.
    if (slot >= g_Audio.streams.size() || !g_Audio.streams[slot]) return -1;
    // Before the mark: a hard stop finds the stream's record to hand its voices to the streaming layer.
    for (const auto& voice : g_Audio.voices)
        if (voice->active && voice->soundId == id) Audio_StopVoice(voice.get(), true);
    g_Audio.streams[slot]->destroyed = true;
    return 1;
}

int32_t Audio_CreateSyncGroup(bool looping) {
    const int32_t id = g_OggAudio.CreateSyncGroup(looping);
    Audio_CheckError("Audio_CreateSyncGroup");
    return id;
}

void Audio_DestroySyncGroup(int32_t group) { g_OggAudio.DestroySyncGroup(group); }
void Audio_StartSyncGroup(int32_t group) { g_OggAudio.StartSyncGroup(group); }
void Audio_StopSyncGroup(int32_t group) { g_OggAudio.StopSyncGroup(group); }
void Audio_PauseSyncGroup(int32_t group) { g_OggAudio.PauseSyncGroup(group); }
void Audio_ResumeSyncGroup(int32_t group) { g_OggAudio.ResumeSyncGroup(group); }
double Audio_GetSyncGroupTrackPos(int32_t group) { return g_OggAudio.GetSyncGroupTrackPos(group); }
bool Audio_IsSyncGroupPlaying(int32_t group) { return Audio_EngineOn() && g_OggAudio.IsSyncGroupPlaying(group); }

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (!Audio_EngineOn()) return -1;
    AudioSound* sound = Audio_GetSound(soundId);
    // A null sound gets past this test, so Audio_CheckPlayable must refuse it: the lines after
    // that call dereference the pointer.
    if (sound && !sound->Streaming()) {
        dbg_printf("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (Audio_CheckPlayable(soundId, sound) != AudioPlayable::Yes) return -1;
    // Looked up only while no path is kept. A file that is not found leaves the path empty, and
    // the sound is handed on all the same.
    if (sound->streamPath.empty()) Audio_FindStreamFile(*sound);
    return g_OggAudio.PlaySound(-1, sound, false, 0.0f, 1, group);
}

void Audio_SetDebug(bool on) { g_Options.debugOverlayFlags = on ? DEBUG_OVERLAY_AUDIO : 0; }

void Audio_SetSyncGroupDebug(int32_t group) {
    g_Options.debugOverlayFlags = group == -1 ? 0 : DEBUG_OVERLAY_AUDIO_SYNC;
    g_OggAudio.SetDebugSyncGroup(group);
}
