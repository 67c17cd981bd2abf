// Ogg Vorbis decoding through the integer decoder: the decoding channel that whole-sound decoding
// and streaming share, opening a decoder over a sound's bytes in memory or over its file, reading
// 16-bit samples as mono or stereo, decoding a whole sound into one OpenAL buffer, and reading a
// sound's length, rate, channel count and sample count.
//
// Streams of more than two channels are mixed down to stereo as they are read, so every sound
// reaches OpenAL as 16-bit mono or stereo.
#pragma once
#include <AL/al.h>
#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Thread_Lock.h"
#include "os/OS_Files.h"

struct AudioSound;

inline constexpr int32_t OGG_HALF_BYTES = 0x4000;  // one OpenAL buffer's worth of samples

enum OggChannelState : int32_t {
    OGG_IDLE = 0,     // no decoder open
    OGG_ONCE = 1,
    OGG_LOOPING = 2,
    OGG_ENDING = 3,   // the last data is queued
};

// Requests the main thread posts on a streaming channel.
enum OggCommand : uint8_t {
    OGG_CMD_PLAY = 1,
    OGG_CMD_LOOP = 2,   // with play
    OGG_CMD_STOP = 8,   // written alone
    OGG_CMD_SEEK = 16,  // the target in the seek seconds
};

// Messages of a streaming thread, waiting under their owner's lock until the main thread prints
// them.
struct OggLog {
    explicit OggLog(CMutex& ownerLock) : lock(ownerLock) {}
    // Formats at most 255 characters and appends what fits in 2047, under the lock.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prints the pending text on the console, after "(%d): " with `owner` when prefixed, then
    // empties it.
    void Flush(int32_t owner, bool prefixed = true);

    CMutex& lock;
    std::string text;
    bool hasText = false;
};

// Holds a lock for as long as it lives.
struct ScopedLock {
    explicit ScopedLock(CMutex& mutex) : m(mutex) { m.Lock(); }
    ~ScopedLock() { m.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    CMutex& m;
};

// ---- shared by the streaming threads ----
ALint Ogg_SourceInt(ALuint source, ALenum parameter);
// Takes every queued buffer off the source.
void Ogg_UnqueueAll(ALuint source);
// A streaming thread works in passes of 16 ms: sleeps what is left of the pass begun at
// `passStart` (Timing_Now's microseconds).
void Ogg_SleepRestOfPass(int64_t passStart);

// A vorbisfile decoder that knows whether it is open, and closes itself.
struct OggDecoder {
    OggDecoder() = default;
    ~OggDecoder() { Close(); }
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;
    void Close();

    OggVorbis_File file{};
    bool open = false;
};

// One decoding channel: a streaming channel serving one OpenAL source, or a short-lived one on
// the stack. The thread that uses the decoder owns everything but the fields marked shared.
struct SOggChannel {
    SOggChannel() = default;
    ~SOggChannel() { Release(); }
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    // Serves `source`: makes the two OpenAL buffers and the sample memory.
    void SetSource(ALuint name);
    // Closes the decoder, deletes the buffers and frees the sample memory.
    void Release();
    uint8_t* Half(int32_t half) { return sampleMemory.get() + half * OGG_HALF_BYTES; }
    // The stream's channel count as it is played: 1 or 2.
    int32_t PlayedChannels() const;

    OggDecoder decoder;
    vorbis_info* info = nullptr;  // of the open decoder
    std::unique_ptr<uint8_t[]> sampleMemory;  // two halves, each one buffer's worth
    int32_t currentHalf = 0;
    ALuint buffers[2] = {0, 0};
    bool buffersCreated = false;
    ALuint source = 0;
    int32_t sourceIndex = -1;
    AudioSound* sound = nullptr;
    OS_Fd file;                 // a streamed sound's file for the next start, from the main thread
    uint32_t readPosition = 0;  // into the sound's Ogg bytes in memory
    OggChannelState state = OGG_IDLE;
    int64_t seekMilliseconds = 0;

    // Shared with the main thread; read and written under the streaming block's lock.
    bool active = false;
    uint8_t commands = 0;
    // The main thread's last pause or resume; the thread honours it once it has started the
    // source, so that a pause that meets a starting stream is not lost.
    bool pauseWanted = false;
    AudioSound* pendingSound = nullptr;
    OS_Fd pendingFile;  // opened by the main thread, which resolves names (the file layer is its alone)
    int32_t listenerMask = 0;
    // Read by the main thread without the lock for the track position.
    std::atomic<int32_t> refillCount{0};
    std::atomic<float> seekSeconds{0.0f};
};

// The decoder's reads, seeks and tells over the channel's sound's Ogg bytes in memory: a seek
// outside the bytes leaves the position at their end and fails.
const ov_callbacks& Ogg_MemoryCallbacks();
// Opens the channel's decoder over its sound's Ogg bytes in memory. On failure writes
// "ov_open_callbacks error %d\n" to `log` when one is given.
bool Ogg_OpenMemory(SOggChannel& channel, OggLog* log);
// Opens the channel's decoder over an open file, which the decoder then owns; `name` is for the
// messages. On failure (an invalid file among them) writes "Could not open Ogg file %s\n" or
// "ov_open error %d\n" to `log` when one is given.
bool Ogg_OpenFile(OS_Fd file, const char* name, SOggChannel& channel, OggLog* log);

// Reads up to `bytes` bytes of 16-bit samples, mono for a mono stream and stereo otherwise, from
// the open decoder into `out`: the byte count, 0 at the end of the stream, or vorbisfile's
// negative error code.
long Ogg_ReadPcm(SOggChannel& channel, uint8_t* out, int32_t bytes);

// Decodes into the channel's current half until it is full, rewinding a looping stream at its end
// so that the loop goes on inside the same half. The bytes decoded: 0 when there were none or
// after a read error ("ov_read error: %d\n" in `log`; "ov_raw_seek error %d\n" when a rewind fails).
int32_t Ogg_DecodeHalf(SOggChannel& channel, OggLog& log, bool loop);

// A whole sound's samples, decoded. The block comes from the system allocator, so that a sound too
// large for the machine fails alone instead of ending the game.
struct OggPcm {
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], Free> data;
    size_t bytes = 0;     // decoded
    size_t expected = 0;  // what the stream's sample count promised
    int32_t channels = 1;
    int32_t rate = 0;
};
// Refuses streams that promise no samples or more than this many bytes of them.
inline constexpr uint64_t OGG_MAX_DECODED_BYTES = uint64_t(256) << 20;
// Decodes the sound's Ogg bytes in memory; false (with a console line, except for a sound
// without data) when nothing could be decoded.
bool Ogg_DecodeWhole(AudioSound& sound, OggPcm& pcm);
// A new OpenAL buffer holding the whole decoded sound; 0 when nothing was made.
ALuint DecompressOgg(AudioSound& sound);
