// Streams: Ogg files that scripts open from disk as sounds of their own (ids 300000 + slot), played
// like any other sound by the streaming layer. Also the switches that choose what the debug
// overlay shows of audio.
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

// The debug overlay's flag word: the audio view alone (on), or nothing.
void Audio_SetDebug(bool on);
