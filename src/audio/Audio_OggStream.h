// The streaming layer: compressed and streamed sounds are never decoded whole but 16 KB at a time
// into two OpenAL buffers that take turns on the voice's source. Four streaming blocks split the
// engine's sources between them (block k serves sources k, k + 4, k + 8, ...; source s is
// channel s / 4 of block s mod 4), each with a thread of its own that wakes every 16
// milliseconds. The main thread never decodes: it posts play, stop and seek requests into a
// channel's command byte under the block's lock "OggMutex", and the block's thread acts on them
// in its next pass. A block and its thread start when one of its channels is first used.
//
// What the two sides share is read and written under the block's lock, except the refill count
// and the seek seconds, which the track position reads without it (they are atomic).
//
// The same object keeps the table of sync groups (Audio_SyncGroup.h). A group's id is its slot;
// an id names a group while 0 <= id < the slots ever used and the slot is set. A group whose
// thread could not start keeps its slot with nothing in it, and every operation on its id does
// nothing, as for an id that names no group.
#pragma once
#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/Audio_OggDecode.h"
#include "audio/Audio_SyncGroup.h"
#include "core/Thread_Lock.h"

struct AudioSound;
struct AudioVoice;

// What the sync-group debug view shows of one group.
struct OggSyncMemberView {
    AudioSound* sound = nullptr;
    int64_t totalSamples = 0;  // read at the last start; 0 before
};
struct OggSyncGroupView {
    int32_t id = -1;
    int32_t fails = 0;
    bool looping = false;
    ALuint source = 0;
    int64_t queuedPosition = 0;
    std::vector<OggSyncMemberView> members;
};

struct OggStreamBlock {
    OggStreamBlock() : log(lock) {}

    CMutex lock{"OggMutex"};
    OggLog log;  // under the lock
    bool started = false;
    std::unique_ptr<SOggChannel[]> channels;  // channel i serves source first + 4 i
    int32_t channelCount = 0;
    int32_t firstSourceIndex = -1;  // the block's number once started
    std::vector<uint8_t> commandSnapshot;  // the thread's copy of each channel's commands
    CThread thread;
};

class COggAudio {
public:
    // Four blocks over `sourceCount` sources, none started yet.
    void Init(int32_t blockCount, int32_t sourceCount);
    // Stops every block's thread and frees the blocks, then destroys every sync group; safe at any
    // time.
    void Shutdown();

    // Posts a play request on the channel of the source (starting its block): the channel's
    // index, or -1 when the sound's file was not found or the block's thread could not start.
    // With a sync group, adds the sound to that group instead: the member's slot; the capacity
    // ("Too many sounds added to sync group, not adding this one.") when the group is full; 0 for
    // an id that names no group; -1 for a sound without samples, which has no place to be at.
    int32_t PlaySound(int32_t sourceIndex, AudioSound* sound, bool loop, float startSeconds, int32_t listenerMask,
                      int32_t syncGroup);
    void StopVoice(int32_t sourceIndex);
    int32_t SetVoicePosition(int32_t sourceIndex, float seconds);
    // A playing source is paused or resumed at once; a play request still pending carries it.
    void PauseVoice(int32_t sourceIndex);
    void ResumeVoice(int32_t sourceIndex);
    // The channel serving the source, when its block has started.
    SOggChannel* FindChannel(int32_t sourceIndex, int32_t syncGroup);

    // Once a frame: prints the blocks' logs, resets every streamed voice whose channel has
    // stopped, and frees the destroyed streams that no channel plays and no sync group holds. Then
    // for each sync group: prints its log, hands its thread the members' gains, and destroys it
    // when its thread gave up.
    void Update(const std::vector<std::unique_ptr<AudioVoice>>& voices);

    // Fills the sound's length, sample rate, channel count and sample count; a streamed sound's
    // file is looked for first. Nothing changes when the data cannot be opened.
    static void GetSoundInfo(AudioSound& sound);

    // ---- sync groups ----
    // A new group with a member slot for every four sources of the blocks, its thread started:
    // its id, also when the thread could not start ("Error %d creating ogg thread").
    int32_t CreateSyncGroup(bool looping);
    // Ends the group's thread and frees the group and its slot.
    void DestroySyncGroup(int32_t id);
    // A group with members starts (again) from the beginning and counts as playing; without
    // members nothing happens.
    void StartSyncGroup(int32_t id);
    void StopSyncGroup(int32_t id);
    void PauseSyncGroup(int32_t id);
    void ResumeSyncGroup(int32_t id);
    bool IsSyncGroupPlaying(int32_t id);
    // Seconds played since the group's last start, at member 0's rate (44100 without members);
    // -1 for an id that names no group.
    double GetSyncGroupTrackPos(int32_t id);
    void SetDebugSyncGroup(int32_t id) { m_debugSyncGroup = id; }
    int32_t DebugSyncGroup() const { return m_debugSyncGroup; }
    // Slots ever used.
    int32_t SyncGroupCount() const { return int32_t(m_syncGroups.size()); }
    // False for an id that names no group.
    bool DescribeSyncGroup(int32_t id, OggSyncGroupView& view);

    int32_t BlockCount() const { return int32_t(m_blocks.size()); }
    const OggStreamBlock* Block(int32_t index) const { return m_blocks[size_t(index)].get(); }

private:
    OggStreamBlock* StartedBlockOf(int32_t sourceIndex);
    bool StartBlock(OggStreamBlock& block, int32_t number);
    void StopBlock(OggStreamBlock& block);
    // Runs `post` on the source's channel under its block's lock (starting the block); false when
    // the block cannot start.
    template <typename Request>
    bool Post(int32_t sourceIndex, Request post);
    bool AnyChannelPlays(const AudioSound* sound);
    void ChangePause(int32_t sourceIndex, bool pause);
    OggSyncGroup* SyncGroup(int32_t id);
    int32_t AddToSyncGroup(int32_t id, AudioSound* sound, int32_t listenerMask);
    bool AnySyncGroupHolds(const AudioSound* sound);
    void PostSyncRequest(int32_t id, bool OggSyncRequests::*request);
    void UpdateSyncGroups();

    std::vector<std::unique_ptr<OggStreamBlock>> m_blocks;
    int32_t m_sourceCount = 0;
    int32_t m_sourcesInBlocks = 0;
    // A slot that is used but empty holds a group whose thread could not start.
    struct SyncSlot {
        bool used = false;
        std::unique_ptr<OggSyncGroup> group;
    };
    std::vector<SyncSlot> m_syncGroups;
    int32_t m_debugSyncGroup = -1;
};
extern COggAudio g_OggAudio;
