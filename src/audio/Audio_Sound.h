// Everything the audio engine can play is an AudioSound: the sound assets of the data image, and
// the buffer sounds, play queues and streams that scripts make. This file holds the record, the
// preparation that makes an asset playable (an OpenAL buffer from a WAV image, Ogg bytes for the
// streaming layer, or a file to stream), lookups by id and by name, and the few operations on
// all sounds of one audio group.
//
// Ids: 0 .. count-1 sound assets, 100000 + slot buffer sounds, 200000 + slot play queues,
// 300000 + slot streams; 400000 and above name voices (Audio_Voice.h), never sounds.
#pragma once
#include <AL/al.h>

#include <cstdint>
#include <functional>
#include <string>

#include "os/OS_Files.h"

class ImageReader;
struct AudioVoice;

inline constexpr int32_t AUDIO_BUFFER_SOUND_BASE = 100000;
inline constexpr int32_t AUDIO_QUEUE_BASE = 200000;
inline constexpr int32_t AUDIO_STREAM_BASE = 300000;
inline constexpr int32_t AUDIO_VOICE_BASE = 400000;

// OpenAL buffer names are small positive numbers; a record without a buffer holds 0 (read from
// the image) or this (made at run time).
inline constexpr ALuint AUDIO_NO_BUFFER = ALuint(-1);

struct AudioSound {
    std::string fileName;  // for a stream, the full path of its file
    float gain = 1.0f;
    float pitch = 1.0f;
    // The sound's bytes inside the data image or a group file, checked against their chunk when
    // attached; null when there are none.
    const uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    int32_t bufferIndex = 0;  // buffer sounds: the byte buffer the data came from
    int32_t audioIndex = 0;   // entry of the "AUDO" table; -1 for streamed sounds
    ALuint alBuffer = AUDIO_NO_BUFFER;
    float gainFadeStep = 0.0f;
    int32_t gainFadeFrames = 0;
    bool streamed = false;          // played by the streaming layer from a file
    bool compressed = false;        // Ogg data played by the streaming layer
    bool decompressAtLoad = false;  // Ogg data decoded into an OpenAL buffer at preparation
    bool destroyed = false;         // streams: waiting to be freed
    const uint8_t* compressedData = nullptr;
    uint32_t compressedLength = 0;
    std::string streamPath;  // empty until the file is found at the first play
    bool streamInSaveArea = false;  // the stream path is the save area's, not the program's folder's
    float length = 0.0f;     // seconds; negative until computed
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float startPosition = 0.0f;  // seconds; where new voices begin
    int32_t group = 0;
    int32_t queueFormat = 0;    // play queues: 1 unsigned 8-bit, 4 signed 16-bit
    int32_t queueChannels = 0;  // play queues: 0 mono, 1 stereo, 2 three-dimensional
    AudioVoice* queueVoice = nullptr;
    bool isQueue = false;

    // Fills the record from a 36-byte "SOND" entry (all but the name, which the table keeps).
    void LoadFromEntry(ImageReader& entry);
    bool HasBuffer() const { return int32_t(alBuffer) > 0; }
    // Played by the streaming layer rather than from an OpenAL buffer.
    bool Streaming() const { return compressed || streamed; }
    // Deletes the OpenAL buffer when it is one (the field becomes AUDIO_NO_BUFFER).
    void DeleteBuffer();
    // Frees the names and the buffer and forgets the queue's voice; the table then deletes it.
    void Release();
};

// The asset, buffer sound, play queue or stream of `id`; null for none, for a destroyed stream
// and for every voice id.
AudioSound* Audio_GetSound(int32_t id);
int32_t Audio_GetSoundCount();
// The name of an asset index below the count; null for an empty slot.
const char* Audio_GetSoundName(int32_t index);
// The asset name of a sound index or of the sound a live voice plays; "<undefined>" otherwise
// and while the engine is not in use.
const char* Audio_GetName(int32_t id);
// The last asset whose name equals `name` exactly; -1 when none.
int32_t Audio_FindSoundByName(const char* name);

// Game preparation, right after the engine started: the sounds of group 0 become playable.
void Audio_PrepareSounds();
// A group's sounds, on its loader thread; `prepared` runs after each of them (also after one
// without data, which is skipped).
void Audio_PrepareGroupSounds(int32_t group, const std::function<void()>& prepared);
void Audio_PrepareSound(AudioSound& sound, int32_t group);

// True when a sound file image (RIFF WAVE or Sun AU) holds every header its own headers promise.
// freealut reads each header field as if the bytes were there and takes an AU image of unknown
// length as a huge allocation, so only images that pass go to it.
bool Audio_FileImageIsWhole(const uint8_t* bytes, uint32_t length);

// A streamed sound's file beside the program: kept as its stream path when found and none is
// kept yet. The path looked at; empty when the name maps nowhere. A file is found the way the
// file layer finds one in the bundle: below the bundle's folder without following links, and only
// as a regular file.
std::string Audio_FindStreamFile(AudioSound& sound);
// The file at a streamed sound's stream path, found the same way below the save area or the
// program's folder and opened for its decoder, so that what is decoded is the file that was
// looked at; invalid when there is none (any more).
OS_Fd Audio_OpenStreamFile(const AudioSound& sound);

// False as soon as an active voice plays a sound of the group.
bool Audio_GroupHasNoVoices(int32_t group);
// Soft-stops every active voice of the group's sounds.
void Audio_StopGroup(int32_t group);
