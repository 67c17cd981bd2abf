// Sounds that scripts make from raw PCM bytes in a byte buffer (buffer sounds, ids 100000 + slot)
// and play queues (ids 200000 + slot): a sound whose voice's source is fed one buffer sound after
// another, each freed and reported to the game once OpenAL has played it. A byte buffer that
// backs a buffer sound is held (its use count raised) until the buffer sound is freed.
//
// The game hears of played queue buffers through the event poster, which the runner installs;
// without one (the module's own tests may install theirs) nothing is posted. Recording and the
// group loader post through it too. Main thread only.
#pragma once
#include <cstdint>

struct AudioVoice;

// Buffer data types: buffer_u8 and buffer_s16.
inline constexpr int32_t AUDIO_DATA_U8 = 1;
inline constexpr int32_t AUDIO_DATA_S16 = 4;
// Channel kinds: audio_mono, audio_stereo, audio_3d (played as mono).
inline constexpr int32_t AUDIO_MONO = 0;
inline constexpr int32_t AUDIO_STEREO = 1;
inline constexpr int32_t AUDIO_3D = 2;

// Takes a new ds map's index, a byte buffer's index (-1 for none) and an asynchronous event kind;
// the map and the buffer then belong to the event, which frees them after it is performed.
using AudioEventPoster = void (*)(int32_t mapIndex, int32_t bufferIndex, int32_t kind);
// Installs the poster; the previous one.
AudioEventPoster Audio_SetEventPoster(AudioEventPoster poster);
bool Audio_HasEventPoster();
// Hands the map and buffer to the poster; the caller makes them only while one is installed.
void Audio_PostEvent(int32_t mapIndex, int32_t bufferIndex, int32_t kind);

// The new buffer sound's id, or -1 with a console line or an error report. The rate is clamped to
// 1000..48000; a negative offset counts as 0 and a length of 0 takes the rest of the used bytes;
// a range that is negative or reaches past the used bytes is refused.
int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t dataType, int32_t rate, int32_t offset, int32_t length,
                                int32_t channelKind);
// 1, or 0 when the id names no buffer sound.
int32_t Audio_FreeBufferSound(int32_t id);

// The new play queue's id, or -1 with an error report.
int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t rate, int32_t channelKind);
// Makes a buffer sound of the range in the queue's format and queues it on the queue's voice: the
// voice's id, or -1. A queue that can get no voice frees the buffer sound it made.
int32_t Audio_QueueBufferSound(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length);
// Reports every buffer still queued (queue_shutdown 1), stops its voice and frees it: 1, or 0
// when the id names no queue.
int32_t Audio_FreePlayQueue(int32_t id);
// Unqueues and frees the buffers the voice's source has processed, posting one playback event
// each when the voice plays a queue.
void Audio_ProcessQueueBuffers(AudioVoice* voice, int32_t queueId, bool shuttingDown);
