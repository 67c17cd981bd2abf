// Streams: Ogg files that scripts open from disk as sounds of their own (ids 300000 + slot), played
// like any other sound by the streaming layer. The engine's entry points of sync groups, which
// check the engine and the sound and leave the rest to the streaming layer (Audio_SyncGroup.h).
// And the switches that choose what the debug overlay shows of audio.
//
// A destroyed stream is only marked: its voices are stopped and its id resolves to nothing, but
// the record lives on, its slot taken, until the streaming layer's frame pass finds no channel
// and no sync group using it (the streaming threads read it while they play it). Main thread only.
#pragma once
#include <cstdint>

// Opens the file of that name, the save area's copy before the program folder's: the new stream's
// id, or -1 ("audio_create_stream : could not file file '%s'") when neither has it.
int32_t Audio_CreateStream(const char* name);
// 1, or -1 for an id that is not a stream's ("audio_destroy_stream : Invalid stream id: %d") or
// an empty slot.
int32_t Audio_DestroyStream(int32_t id);

// ---- sync groups; an id that names no group does nothing ----
int32_t Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int32_t group);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
// Seconds since the group's last start; -1 for no group.
double Audio_GetSyncGroupTrackPos(int32_t group);
// False also while the engine is off.
bool Audio_IsSyncGroupPlaying(int32_t group);
// Adds a sound of the streaming layer (Ogg data or an Ogg file) whose audio group is loaded: the
// member's slot (see COggAudio::PlaySound), or -1 with a console line for any other sound, and
// while the engine is off.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);

// The debug overlay's flag word: the audio view alone (on), or nothing.
void Audio_SetDebug(bool on);
// The flag word: the sync-group view alone, showing that group, or nothing for group -1.
void Audio_SetSyncGroupDebug(int32_t group);
