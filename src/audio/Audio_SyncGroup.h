// Sync groups: sounds of the streaming layer (Ogg data in memory or Ogg files) that play in step.
// Each group has a thread of its own ("OggSyncThread"), one OpenAL source and two buffers of
// 16 KB that take turns on it. Every 16 ms the thread refills the played buffers by mixing all
// members, each with a gain ramp from its last gain to its sound's gain, into one 16-bit stream of
// member 0's channel count and rate; members are added as they are, without converting formats,
// each at the group's position modulo its own length, so a shorter member starts over.
//
// The main thread adds members and posts start, stop, pause and resume requests under the group's
// lock "OggMutex"; the thread takes them, the members' sounds and the gains the main thread last
// saw at the start of each pass, and works outside the lock. The sound records themselves are only
// read by the thread for their data; their gains reach it through the posted copies. What the main
// thread reads back (playing, the positions, the fail count) is atomic or read under the lock.
//
// The groups live in the streaming layer's table (COggAudio, Audio_OggStream.h); this file holds the
// group record and what its thread does.
#pragma once
#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/Audio_OggDecode.h"
#include "core/Thread_Lock.h"

// Below this gain, before and now, a member is neither decoded nor moved.
inline constexpr float OGG_SYNC_SILENT_GAIN = 0.01f;

struct OggSyncMember {
    // The decoder and its sample memory belong to the thread; the pending sound and file are the
    // main thread's, handed over under the lock.
    SOggChannel channel;
    float postedGain = 0.0f;   // under the lock: the sound's gain as the main thread last saw it
    int64_t totalSamples = 0;  // under the lock: the stream's length in sample frames, read at each start
    // The thread's own.
    float gain = 0.0f;
    float previousGain = 0.0f;
};

struct OggSyncRequests {
    bool start = false;
    bool stop = false;
    bool pause = false;
    bool resume = false;
};

// The two halves the members are mixed into, each one OpenAL buffer's worth.
struct alignas(128) OggSyncMix {
    int16_t half[2][OGG_HALF_BYTES / 2];
};

struct OggSyncGroup {
    // `capacity` members, each with its sample memory, and the mix memory; no OpenAL names yet.
    OggSyncGroup(int32_t id, bool looping, int32_t capacity);
    // Deletes the OpenAL names; the thread must have ended.
    ~OggSyncGroup();
    OggSyncGroup(const OggSyncGroup&) = delete;
    OggSyncGroup& operator=(const OggSyncGroup&) = delete;

    // The group's source, at gain 0 until it plays, and its two buffers.
    void CreateAlNames();

    const int32_t id;
    const bool looping;
    const int32_t capacity;
    CMutex lock{"OggMutex"};
    OggLog log{lock};
    std::unique_ptr<OggSyncMember[]> members;
    int32_t memberCount = 0;  // the main thread's: members added, never above the capacity

    // Under the lock.
    OggSyncRequests requests;
    bool quit = false;         // the thread could not open its members; the frame pass destroys the group
    int64_t headPosition = 0;  // sample frames of the buffers taken off the source since the last start

    // Read by the main thread without the lock.
    std::atomic<bool> playing{false};
    std::atomic<int64_t> queuedPosition{0};  // sample frames queued on the source since the last start
    std::atomic<int32_t> fails{0};           // times the source ran dry and was restarted

    // The thread's own.
    int32_t mixing = 0;  // members mixed since the last start
    int32_t currentMix = 0;
    ALenum format = AL_FORMAT_STEREO16;  // member 0's, taken at the start
    ALsizei rate = 0;
    int32_t framesPerBuffer = 0;
    std::unique_ptr<OggSyncMix> mix;

    ALuint source = 0;
    ALuint buffers[2] = {0, 0};
    CThread thread;
};

// The group's thread, run by CThread with the group as its user data.
int32_t OggSyncThread(CThread* thread);

// Steps of the thread, here so that they can be tried without it.
//
// Opens members 0 .. mixing-1 at their start as looping streams, notes their lengths and member
// 0's format, and mixes the first buffer of each audible one into the current mix half. False
// ("failed to open stream file!" in the log) when one cannot be opened.
bool OggSync_OpenMembers(OggSyncGroup& group);
// Mixes every audible member into the current mix half at the group's queued position modulo its
// length; a member that reads nothing more is closed.
void OggSync_MixMembers(OggSyncGroup& group);
// Adds `samples` 16-bit samples, the gain going from `previous` towards `current` in equal steps
// (sample i at previous + (current - previous) i / samples), truncated towards zero and held to
// -32767 .. 32767.
void OggSync_MixWithRamp(int16_t* into, const uint8_t* from, int32_t samples, float previous, float current);
