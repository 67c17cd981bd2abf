/*
 * Plays several Ogg sounds in step through one OpenAL source per group, mixing them on a thread of
 * the group's own. The main thread posts sounds, files, gains and request flags under the group's
 * lock; each pass of OggSyncThread takes them together, then starts, stops or refills the source.
 * Members are decoded at the group's queued position modulo their own length, which keeps them
 * aligned. When a start fails the thread raises `quit`, and UpdateSyncGroups destroys the group,
 * joining the thread before the record is freed.
 */
#include "audio/Audio_SyncGroup.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/Audio_Engine.h"
#include "audio/Audio_OggStream.h"
#include "core/Console.h"
#include "core/Timing_Clock.h"

namespace {

constexpr int32_t kMembersPerSources = 4;
constexpr int32_t kDefaultRate = 44100;
// Used for both signs, so the mix never produces -32768.
constexpr float kSampleLimit = 32767.0f;

// Both gains must be low: a member going from 0.5 to 0 is mixed once more so that its ramp reaches
// 0, and skipped from the next buffer on.
bool Silent(const OggSyncMember& member) {
    return member.previousGain < OGG_SYNC_SILENT_GAIN && member.gain < OGG_SYNC_SILENT_GAIN;
}

// ---- the group's thread: everything here runs on it ----

void CloseMember(OggSyncMember& member) {
    SOggChannel& channel = member.channel;
    channel.decoder.Close();
    channel.info = nullptr;
    // Idle is what OggSync_MixMembers tests before it touches the decoder, so a closed member
    // stays silent until a start opens it again.
    channel.state = OGG_IDLE;
    channel.refillCount = 0;
}

bool OpenDecoder(SOggChannel& channel) {
    const AudioSound* sound = channel.sound;
    if (!sound) return false;
    if (!sound->streamed) return Ogg_OpenMemory(channel, nullptr);
    // The file is moved out, so it serves one start; StartSyncGroup has to post a new one for the
    // next.
    return Ogg_OpenFile(std::move(channel.file), sound->streamPath.c_str(), channel, nullptr);
}

// One buffer of the member decoded and mixed into the group's current half: the bytes decoded.
int32_t DecodeAndMix(OggSyncGroup& group, OggSyncMember& member, bool loop) {
    SOggChannel& channel = member.channel;
    const int32_t filled = Ogg_DecodeHalf(channel, group.log, loop);
    if (filled <= 0) return 0;
    // Two bytes make a sample: 4096 bytes decoded are 2048 samples. The half is flipped only after
    // this, since the mix reads the one just filled.
    OggSync_MixWithRamp(group.mix->half[group.currentMix], channel.Half(channel.currentHalf), filled / 2,
                        member.previousGain, member.gain);
    channel.currentHalf ^= 1;
    // The next buffer's ramp begins where this one was heading, so a gain change makes no step.
    member.previousGain = member.gain;
    return filled;
}

// The requests, the members' sounds and files and their gains, as the main thread left them.
OggSyncRequests TakeRequests(OggSyncGroup& group, bool& quit) {
    ScopedLock hold(group.lock);
    // Emptied as they are taken, so one request acts in one pass only.
    const OggSyncRequests requests = std::exchange(group.requests, {});
    quit = group.quit;
    for (int32_t i = 0; i < group.capacity; ++i) {
        OggSyncMember& member = group.members[size_t(i)];
        // Copied out under the lock so that the rest of the pass can use the sound, file and gain
        // without holding it.
        member.channel.sound = member.channel.pendingSound;
        member.channel.file = std::move(member.channel.pendingFile);
        member.gain = member.postedGain;
    }
    return requests;
}

void SetQuit(OggSyncGroup& group) {
    ScopedLock hold(group.lock);
    group.quit = true;
}

void ClearMix(OggSyncGroup& group, int32_t half) {
    std::memset(group.mix->half[half], 0, sizeof group.mix->half[half]);
}

void BufferFromMix(OggSyncGroup& group, ALuint buffer) {
    // The whole half is handed over however little the members filled; the rest is the silence
    // that ClearMix left. Format and rate must have been set by OggSync_OpenMembers.
    alBufferData(buffer, group.format, group.mix->half[group.currentMix], OGG_HALF_BYTES, group.rate);
}

// Every member opened at its start and the first two buffers queued and playing; false when a
// member could not be opened.
bool StartPlaying(OggSyncGroup& group) {
    ClearMix(group, 0);
    ClearMix(group, 1);
    group.queuedPosition = 0;
    {
        ScopedLock hold(group.lock);
        group.headPosition = 0;
    }
    // Becomes one more than the highest slot with a sound: slots 0, 1 and 2 give 3. It is counted
    // only here, so a sound added while the group plays is first heard after the next start.
    group.mixing = 0;
    for (int32_t i = 0; i < group.capacity; ++i)
        if (group.members[size_t(i)].channel.sound) group.mixing = i + 1;
    group.currentMix = 0;
    // Also mixes each audible member's first buffer into half 0 and sets the format, rate and
    // framesPerBuffer that the lines below use.
    if (!OggSync_OpenMembers(group)) return false;
    BufferFromMix(group, group.buffers[0]);
    group.currentMix = 1;
    // Advanced before the second mix, so that the members are decoded from where the first buffer
    // ends.
    group.queuedPosition += group.framesPerBuffer;
    OggSync_MixMembers(group);
    BufferFromMix(group, group.buffers[1]);
    group.queuedPosition += group.framesPerBuffer;
    alSourceQueueBuffers(group.source, 2, group.buffers);
    alSourcePlay(group.source);
    // CreateAlNames left the source at gain 0. The members' own gains are already in the mixed
    // samples.
    alSourcef(group.source, AL_GAIN, 1.0f);
    group.currentMix = 0;
    return true;
}

void StopPlaying(OggSyncGroup& group) {
    alSourceStop(group.source);
    Ogg_UnqueueAll(group.source);
    // Without this the thread would take the stopped source for one that ran dry and start it
    // again.
    group.mixing = 0;
}

// Each played buffer is mixed anew and queued again; a source that ran dry is started again.
void Refill(OggSyncGroup& group, bool restart) {
    for (ALint processed = Ogg_SourceInt(group.source, AL_BUFFERS_PROCESSED); processed > 0; --processed) {
        ALuint buffer = 0;
        {
            // The track position adds the source's offset, which counts from the first buffer
            // still queued, to the head: both change together.
            ScopedLock hold(group.lock);
            alSourceUnqueueBuffers(group.source, 1, &buffer);
            group.headPosition += group.framesPerBuffer;
        }
        // Mixing adds to what the half holds, so the previous contents must go first.
        ClearMix(group, group.currentMix);
        OggSync_MixMembers(group);
        BufferFromMix(group, buffer);
        group.currentMix ^= 1;
        group.queuedPosition += group.framesPerBuffer;
        alSourceQueueBuffers(group.source, 1, &buffer);
    }
    // A source that ran dry has played its queued buffers; they are filled and queued again by
    // now, so it carries on from there. `fails` counts how often that happened.
    if (!restart) return;
    alSourcePlay(group.source);
    ++group.fails;
}

void EndThread(OggSyncGroup& group) {
    alSourceStop(group.source);
    Ogg_UnqueueAll(group.source);
    // Closed on this thread, which is the one that used the decoders, before Join lets the main
    // thread free them.
    for (int32_t i = 0; i < group.capacity; ++i) CloseMember(group.members[size_t(i)]);
}

}  // namespace

// ---- the group record ----

OggSyncGroup::OggSyncGroup(int32_t groupId, bool loops, int32_t memberCapacity)
    : id(groupId), looping(loops), capacity(std::max(memberCapacity, 0)) {
    members = std::make_unique<OggSyncMember[]>(size_t(capacity));
    for (int32_t i = 0; i < capacity; ++i)
        members[size_t(i)].channel.sampleMemory = std::make_unique_for_overwrite<uint8_t[]>(2 * OGG_HALF_BYTES);
    mix = std::make_unique<OggSyncMix>();
}

OggSyncGroup::~OggSyncGroup() {
    // The source goes first, as OpenAL refuses to delete a buffer that is still queued on one.
    if (source != 0) alDeleteSources(1, &source);
    if (buffers[0] != 0) alDeleteBuffers(2, buffers);
}

void OggSyncGroup::CreateAlNames() {
    alGenSources(1, &source);
    alSourcef(source, AL_GAIN, 0.0f);
    alGenBuffers(2, buffers);
}

int32_t OggSyncThread(CThread* thread) {
    OggSyncGroup& group = *static_cast<OggSyncGroup*>(thread->UserData());
    for (;;) {
        // Taken before the work, so the sleep at the end covers only what the pass has left over.
        const int64_t passStart = Timing_Now();
        bool quit = false;
        const OggSyncRequests requests = TakeRequests(group, quit);
        if (quit || thread->IsStopRequested()) break;
        ALint state = Ogg_SourceInt(group.source, AL_SOURCE_STATE);
        if (requests.start) {
            if (state == AL_PLAYING) {
                group.log.Printf("OggSyncThread already playing, ignoring new play request\n");
                continue;
            }
            if (!StartPlaying(group)) {
                // The next pass reads this flag back and leaves the loop through EndThread, while
                // UpdateSyncGroups sees it from the main thread.
                SetQuit(group);
                continue;
            }
            // What follows in this pass sees the source as the start left it.
            state = AL_PLAYING;
        }
        // A stop wins over refilling, also right after a start in the same pass. A paused source
        // matches none of the three branches and keeps its queue as it is.
        if (requests.stop) StopPlaying(group);
        else if (state == AL_PLAYING) Refill(group, false);
        else if (state == AL_STOPPED && group.mixing > 0) Refill(group, true);
        // After a stop in the same pass this has no effect, as OpenAL pauses only a source that is
        // playing.
        if (requests.pause && state == AL_PLAYING) alSourcePause(group.source);
        if (requests.resume && state == AL_PAUSED) alSourcePlay(group.source);
        Ogg_SleepRestOfPass(passStart);
    }
    EndThread(group);
    return 0;
}

bool OggSync_OpenMembers(OggSyncGroup& group) {
    // With no sound in the group the start fails, which ends the group's thread.
    if (group.mixing <= 0) return false;
    for (int32_t i = 0; i < group.mixing; ++i) {
        OggSyncMember& member = group.members[size_t(i)];
        SOggChannel& channel = member.channel;
        // Equal gains make the first buffer start at full level instead of ramping from an old
        // value.
        member.previousGain = member.gain;
        CloseMember(member);
        if (!OpenDecoder(channel)) {
            group.log.Printf("failed to open stream file!\n");
            return false;
        }
        channel.state = OGG_LOOPING;
        channel.refillCount = 0;
        // ov_pcm_total gives a negative code when the length cannot be told; that is treated as no
        // length.
        const int64_t total = std::max<int64_t>(ov_pcm_total(&channel.decoder.file, -1), 0);
        {
            ScopedLock hold(group.lock);
            member.totalSamples = total;
        }
        // The first member decides for the whole group. This must come before the member can be
        // closed below, which clears `channel.info`. A stereo frame takes 4 bytes, so a half of
        // 16384 bytes would hold 4096 frames.
        if (i == 0) {
            const int32_t channels = channel.PlayedChannels();
            group.format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            group.rate = ALsizei(channel.info->rate);
            group.framesPerBuffer = OGG_HALF_BYTES / (channels * 2);
        }
        // A stream of no length has no place to be at.
        if (total == 0) CloseMember(member);
        // A silent member stays open without being decoded; OggSync_MixMembers seeks it to the
        // right place once it becomes audible.
        if (channel.state == OGG_IDLE || member.gain < OGG_SYNC_SILENT_GAIN) continue;
        channel.currentHalf = 0;
        if (DecodeAndMix(group, member, true) == 0) CloseMember(member);
    }
    return true;
}

void OggSync_MixMembers(OggSyncGroup& group) {
    const int64_t position = group.queuedPosition;
    for (int32_t i = 0; i < group.mixing; ++i) {
        OggSyncMember& member = group.members[size_t(i)];
        SOggChannel& channel = member.channel;
        if (channel.state == OGG_IDLE || Silent(member)) continue;
        ++channel.refillCount;
        // At position 100000 a member of 48000 samples is at 4000. The divisor is not 0, as
        // members without length were closed at the start and are skipped above.
        const int64_t target = position % member.totalSamples;
        // The seek is left out when the decoder already stands there, as it does after an unbroken
        // run of buffers. It is needed after a silent stretch.
        if (ov_pcm_tell(&channel.decoder.file) != target) ov_pcm_seek(&channel.decoder.file, target);
        if (DecodeAndMix(group, member, group.looping) == 0) CloseMember(member);
    }
}

// Adds `samples` samples to `into` while the gain moves in a straight line: from 0 to 1 over 4
// samples the gains are 0, 0.25, 0.5 and 0.75, and 1 comes with the next buffer.
void OggSync_MixWithRamp(int16_t* into, const uint8_t* from, int32_t samples, float previous, float current) {
    const float step = current - previous;
    for (int32_t i = 0; i < samples; ++i) {
        int16_t sample = 0;
        // Copied bytewise because `from` is a byte pointer that promises no alignment for 16-bit
        // reads.
        std::memcpy(&sample, from + size_t(i) * sizeof sample, sizeof sample);
        const float gain = previous + step * float(i) / float(samples);
        // The sum can leave the 16-bit range: 30000 + 0.5 * 10000 is 35000, held at 32767 below.
        const float mixed = float(into[i]) + gain * float(sample);
        // Held before the conversion, which is then defined; held or not, the truncation is the same.
        into[i] = int16_t(std::clamp(mixed, -kSampleLimit, kSampleLimit));
    }
}

// ---- the table, on the main thread ----

OggSyncGroup* COggAudio::SyncGroup(int32_t id) {
    // Null for an id out of range, for a destroyed group and for one whose thread did not start.
    return id >= 0 && size_t(id) < m_syncGroups.size() ? m_syncGroups[size_t(id)].group.get() : nullptr;
}

int32_t COggAudio::CreateSyncGroup(bool looping) {
    const auto free = std::find_if(m_syncGroups.begin(), m_syncGroups.end(), [](const SyncSlot& s) { return !s.used; });
    // Taken before the table grows, which can invalidate `free`. At the end of the table it equals
    // the old size, the index of the slot about to be added.
    const int32_t id = int32_t(free - m_syncGroups.begin());
    if (free == m_syncGroups.end()) m_syncGroups.emplace_back();
    SyncSlot& slot = m_syncGroups[size_t(id)];
    slot.used = true;
    // The pool's size sets the limit: with 128 sources a group takes 32 members.
    auto group = std::make_unique<OggSyncGroup>(id, looping, m_sourcesInBlocks / kMembersPerSources);
    // The names must exist before the thread starts, since it asks for the source's state in its
    // first pass.
    group->CreateAlNames();
    if (!group->thread.Start(OggSyncThread, group.get())) {
        // The id stays taken, with nothing behind it.
        dbg_printf("Error %d creating ogg thread\n", int32_t(group->thread.LastError()));
        return id;
    }
    slot.group = std::move(group);
    return id;
}

void COggAudio::DestroySyncGroup(int32_t id) {
    if (id < 0 || size_t(id) >= m_syncGroups.size()) return;
    SyncSlot& slot = m_syncGroups[size_t(id)];
    if (OggSyncGroup* group = slot.group.get()) {
        group->thread.RequestStop();
        // The record may be freed only after this, because the thread works on it through a bare
        // pointer. Resetting the slot below then frees the id for reuse.
        group->thread.Join();
        group->log.Flush(id, false);
    }
    slot = SyncSlot{};
}

void COggAudio::StartSyncGroup(int32_t id) {
    OggSyncGroup* group = SyncGroup(id);
    if (!group || group->memberCount == 0) return;
    // Every start opens the members anew; the files are found here, where names are resolved.
    std::vector<OS_Fd> files(size_t(group->memberCount));
    // Done before the lock is taken, so that the thread does not wait while files are opened.
    for (int32_t i = 0; i < group->memberCount; ++i) {
        const AudioSound* sound = group->members[size_t(i)].channel.pendingSound;
        if (sound->streamed) files[size_t(i)] = Audio_OpenStreamFile(*sound);
    }
    ScopedLock hold(group->lock);
    for (int32_t i = 0; i < group->memberCount; ++i) {
        OggSyncMember& member = group->members[size_t(i)];
        member.channel.pendingFile = std::move(files[size_t(i)]);
        member.postedGain = member.channel.pendingSound->gain;
    }
    // Set under the same hold as the files and gains, so the pass that sees the start also has
    // them.
    group->requests.start = true;
    group->playing = true;
}

void COggAudio::PostSyncRequest(int32_t id, bool OggSyncRequests::*request) {
    OggSyncGroup* group = SyncGroup(id);
    if (!group) return;
    ScopedLock hold(group->lock);
    // A flag, not a queue: two equal requests before the thread's next pass count as one.
    group->requests.*request = true;
}

void COggAudio::StopSyncGroup(int32_t id) {
    PostSyncRequest(id, &OggSyncRequests::stop);
    if (OggSyncGroup* group = SyncGroup(id)) group->playing = false;
}

void COggAudio::PauseSyncGroup(int32_t id) { PostSyncRequest(id, &OggSyncRequests::pause); }
void COggAudio::ResumeSyncGroup(int32_t id) { PostSyncRequest(id, &OggSyncRequests::resume); }

bool COggAudio::IsSyncGroupPlaying(int32_t id) {
    const OggSyncGroup* group = SyncGroup(id);
    // Tells what was last asked for, not what the source does: a paused group, or one whose
    // members have ended, still counts as playing.
    return group && group->playing;
}

double COggAudio::GetSyncGroupTrackPos(int32_t id) {
    OggSyncGroup* group = SyncGroup(id);
    if (!group) return -1.0;
    ALint offset = 0;
    int64_t head = 0;
    {
        ScopedLock hold(group->lock);
        alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
        head = group->headPosition;
    }
    int32_t rate = kDefaultRate;
    if (group->memberCount > 0) {
        AudioSound& first = *group->members[0].channel.pendingSound;
        if (first.sampleRate <= 0) GetSoundInfo(first);
        if (first.sampleRate > 0) rate = first.sampleRate;
    }
    // With 88200 samples played out, an offset of 22050 and a rate of 44100 this is 2.5 seconds.
    return double(float(double(head + offset) / rate));
}

int32_t COggAudio::AddToSyncGroup(int32_t id, AudioSound* sound, int32_t listenerMask) {
    OggSyncGroup* group = SyncGroup(id);
    if (!group) return 0;
    if (group->memberCount >= group->capacity) {
        dbg_printf("Too many sounds added to sync group, not adding this one.\n");
        // One past the last slot, so it cannot be mistaken for a member.
        return group->capacity;
    }
    // Members play at the group's position modulo their length, which must be known and not 0.
    if (sound->sampleRate <= 0) GetSoundInfo(*sound);
    if (sound->totalSamples <= 0) {
        dbg_printf("Error: sound %s has no samples, not adding it to sync group %d\n", sound->fileName.c_str(), id);
        return -1;
    }
    // Raised without the lock, as the thread goes by the capacity and not by this count.
    const int32_t slot = group->memberCount++;
    OggSyncMember& member = group->members[size_t(slot)];
    ScopedLock hold(group->lock);
    // The group keeps a bare pointer, so the record must outlive its membership; AnySyncGroupHolds
    // is how to ask.
    member.channel.pendingSound = sound;
    member.channel.listenerMask = listenerMask;
    member.channel.refillCount = 0;
    member.postedGain = sound->gain;
    return slot;
}

// Only the main thread writes the members' pending sounds: it reads them without the lock.
bool COggAudio::AnySyncGroupHolds(const AudioSound* sound) {
    for (const SyncSlot& slot : m_syncGroups) {
        const OggSyncGroup* group = slot.group.get();
        for (int32_t i = 0; group && i < group->memberCount; ++i)
            if (group->members[size_t(i)].channel.pendingSound == sound) return true;
    }
    return false;
}

void COggAudio::UpdateSyncGroups() {
    for (size_t id = 0; id < m_syncGroups.size(); ++id) {
        OggSyncGroup* group = m_syncGroups[id].group.get();
        if (!group) continue;
        group->log.Flush(int32_t(id));
        bool quit = false;
        {
            ScopedLock hold(group->lock);
            quit = group->quit;
            for (int32_t i = 0; i < group->memberCount; ++i) {
                OggSyncMember& member = group->members[size_t(i)];
                // Passes on gain changes made since the last call; the thread ramps to them over
                // one buffer.
                member.postedGain = member.channel.pendingSound->gain;
            }
        }
        // Outside the lock's scope, since destroying waits for the thread, which may want the
        // lock, and then frees the lock itself. The table does not shrink, so the loop can go on.
        if (quit) DestroySyncGroup(int32_t(id));
    }
}

bool COggAudio::DescribeSyncGroup(int32_t id, OggSyncGroupView& view) {
    OggSyncGroup* group = SyncGroup(id);
    if (!group) return false;
    view.id = id;
    view.fails = group->fails;
    view.looping = group->looping;
    view.source = group->source;
    view.queuedPosition = group->queuedPosition;
    // The caller may pass the same view again, so old entries go first.
    view.members.clear();
    ScopedLock hold(group->lock);
    for (int32_t i = 0; i < group->memberCount; ++i) {
        const OggSyncMember& member = group->members[size_t(i)];
        view.members.push_back({member.channel.pendingSound, member.totalSamples});
    }
    return true;
}
