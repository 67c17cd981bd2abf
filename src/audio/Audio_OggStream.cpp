/*
 * Plays Ogg sounds by decoding them piece by piece on threads of their own, while the main thread
 * leaves requests for them. Post writes a request into a channel under the block's lock;
 * OggStreamThread copies the requests out at the start of a pass, then starts, seeks, stops or
 * refills the channels, mostly without the lock. A channel that ends is marked inactive, which
 * Update notices on the main thread and answers by resetting the voice. Update also frees
 * destroyed streams, once neither a channel nor a sync group needs them. Init must run before a
 * sound can be streamed.
 */
#include "audio/Audio_OggStream.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "audio/Audio_Engine.h"
#include "core/Console.h"
#include "core/Timing_Clock.h"

COggAudio g_OggAudio;

namespace {

// Blocks interleave the sources: source 10 belongs to block 10 % 4 = 2 and is its channel 10 / 4 =
// 2. The remainder indexes m_blocks, so Init must make at least this many blocks, or none.
constexpr int32_t kStride = 4;
// Seek targets beyond any stream; keeps the conversion to milliseconds defined.
constexpr double kLongestSeekMs = 1e15;

// ---- the block's thread: everything here runs on it ----

void SetInactive(OggStreamBlock& block, SOggChannel& channel) {
    ScopedLock hold(block.lock);
    channel.active = false;
}

// Stopping comes first because OpenAL unqueues only processed buffers, and a stop marks the whole
// queue as processed. `info` belongs to the decoder, so it goes when the decoder closes. The
// active flag is left alone: a channel about to be restarted must not look finished to Update, and
// the other callers use SetInactive themselves.
void StopChannel(SOggChannel& channel) {
    alSourceStop(channel.source);
    Ogg_UnqueueAll(channel.source);
    channel.decoder.Close();
    channel.info = nullptr;
    channel.state = OGG_IDLE;
    channel.refillCount = 0;
}

// One OpenAL buffer from the current half; the bytes handed to `buffer`, 0 when none.
int32_t Fill(OggStreamBlock& block, SOggChannel& channel, ALuint buffer, bool loop) {
    const int32_t filled = Ogg_DecodeHalf(channel, block.log, loop);
    // On an empty result the buffer keeps its old contents, so the caller must not queue it.
    if (filled > 0)
        alBufferData(buffer, channel.PlayedChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     channel.Half(channel.currentHalf), filled, ALsizei(channel.info->rate));
    // alBufferData has copied the samples by the time it returns, so the halves can alternate
    // without waiting for the source.
    channel.currentHalf ^= 1;
    return filled;
}

// Fills both buffers from the decoder's place, queues what they got and plays; false (the channel
// stopped and inactive) when there was nothing to play.
bool QueueAndPlay(OggStreamBlock& block, SOggChannel& channel) {
    const bool loop = channel.state == OGG_LOOPING;
    channel.currentHalf = 0;
    // Nothing comes out here when, for example, a sound that does not loop was sought to its very
    // end.
    if (Fill(block, channel, channel.buffers[0], loop) == 0) {
        StopChannel(channel);
        SetInactive(block, channel);
        return false;
    }
    // A sound of at most 16384 decoded bytes that does not loop fills only the first buffer. That
    // one is queued alone, and Refill finds the end later.
    const bool second = Fill(block, channel, channel.buffers[1], loop) > 0;
    alSourceQueueBuffers(channel.source, second ? 2 : 1, channel.buffers);
    alSourcePlay(channel.source);
    return true;
}

void ReportAlError(OggStreamBlock& block, const char* format) {
    // alGetError returns the stored error and clears it, so each check has to come right after the
    // call its message names.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) block.log.Printf(format, error);
}

// Expects an idle channel, which ServeChannel ensures by stopping it first. A streamed sound is
// read through the file the main thread opened, which moves into the decoder here; other sounds
// are read from memory. When opening fails the channel stays idle and is marked inactive, so that
// Update can reset its voice.
void StartChannel(OggStreamBlock& block, SOggChannel& channel, uint8_t command) {
    AudioSound* sound = channel.sound;
    const bool opened = sound && (sound->streamed
                                      ? Ogg_OpenFile(std::move(channel.file), sound->streamPath.c_str(), channel, &block.log)
                                      : Ogg_OpenMemory(channel, &block.log));
    if (!opened) {
        SetInactive(block, channel);
        return;
    }
    channel.state = command & OGG_CMD_LOOP ? OGG_LOOPING : OGG_ONCE;
    channel.refillCount = 0;
    // A source that still has a static buffer attached would refuse queued ones.
    alSourcei(channel.source, AL_BUFFER, 0);
    ReportAlError(block, "AL Error %x detaching buffer");
    // The decoder does the looping. A source looping by itself would repeat its queue and report
    // no buffer as processed, leaving Refill nothing to refill.
    alSourcei(channel.source, AL_LOOPING, AL_FALSE);
    ReportAlError(block, "AL Error %x set looping to false");
    // The seek goes before the first fill, so that nothing from the start of the sound gets
    // queued.
    if ((command & OGG_CMD_SEEK) && channel.seekMilliseconds > 0)
        ov_time_seek(&channel.decoder.file, channel.seekMilliseconds);
    if (!QueueAndPlay(block, channel)) return;
    // A voice paused before its stream started begins paused, so that resuming it plays.
    ScopedLock hold(block.lock);
    // The lock is held over the pause itself, so that ChangePause cannot resume in between and
    // have its resume undone here.
    if (channel.pauseWanted) alSourcePause(channel.source);
}

// Throws away what is queued and decodes anew from the target. The paused state has to be read
// before the stop, which would hide it. A failed seek is only logged, and playing goes on from
// wherever the decoder stands.
void SeekChannel(OggStreamBlock& block, SOggChannel& channel) {
    const bool paused = Ogg_SourceInt(channel.source, AL_SOURCE_STATE) == AL_PAUSED;
    alSourceStop(channel.source);
    Ogg_UnqueueAll(channel.source);
    channel.refillCount = 0;
    const int result = ov_time_seek(&channel.decoder.file, channel.seekMilliseconds);
    if (result != 0) block.log.Printf("ov_time_seek error %d\n", result);
    if (!QueueAndPlay(block, channel)) return;
    alSourcei(channel.source, AL_SAMPLE_OFFSET, 0);
    // QueueAndPlay has started the source, so a paused voice has to be paused again at its new
    // place.
    if (paused) alSourcePause(channel.source);
}

// Refills whatever the source has played since the last pass. At 44100 Hz stereo, 16384 bytes are
// 4096 frames or about 93 ms, so several passes of 16 ms fit into one buffer.
void Refill(OggStreamBlock& block, SOggChannel& channel) {
    for (ALint processed = Ogg_SourceInt(channel.source, AL_BUFFERS_PROCESSED); processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel.source, 1, &buffer);
        ++channel.refillCount;
        // When the decoder has no more, the buffer stays off the queue and the source plays out
        // what it still holds.
        if (Fill(block, channel, buffer, channel.state == OGG_LOOPING) > 0) alSourceQueueBuffers(channel.source, 1, &buffer);
        else channel.state = OGG_ENDING;
    }
    // A source stops by itself when its queue runs out. In OGG_ENDING that is the real end;
    // otherwise the thread came too late, and the source needs starting again on the buffers just
    // queued.
    if (Ogg_SourceInt(channel.source, AL_SOURCE_STATE) != AL_STOPPED) return;
    if (channel.state == OGG_ENDING) {
        StopChannel(channel);
        SetInactive(block, channel);
    } else {
        alSourcePlay(channel.source);  // it ran dry
    }
}

// Takes the posted requests: each channel's command byte into the snapshot, its pending sound and
// file, and its seek target.
void TakeRequests(OggStreamBlock& block) {
    ScopedLock hold(block.lock);
    for (int32_t i = 0; i < block.channelCount; ++i) {
        SOggChannel& channel = block.channels[size_t(i)];
        // Copied and cleared under one hold of the lock, so a request is taken once, and one
        // posted during the pass waits for the next.
        block.commandSnapshot[size_t(i)] = channel.commands;
        // pendingSound is not cleared, so a pass without a new play leaves `sound` as it was.
        channel.sound = channel.pendingSound;
        channel.file = std::move(channel.pendingFile);
        // 1.5 seconds become 1500 ms, and negative targets become 0. The clamp comes before the
        // cast because a double too large for int64_t has no defined conversion.
        const double ms = std::clamp(double(channel.seekSeconds.load()) * 1000.0, 0.0, kLongestSeekMs);
        channel.seekMilliseconds = int64_t(ms);
        channel.commands = 0;
    }
}

// A play replaces whatever is running, so the channel is stopped first but stays active. A looping
// play from 2.5 seconds arrives as 1 | 2 | 16 = 19, and StartChannel does its seek. A seek without
// a play moves a running stream and does nothing on an idle channel.
void ServeChannel(OggStreamBlock& block, SOggChannel& channel, uint8_t command) {
    if (command == 0 && channel.state == OGG_IDLE) return;
    if ((command & OGG_CMD_PLAY) || command == OGG_CMD_STOP) {
        if (channel.state != OGG_IDLE) StopChannel(channel);
        if (command == OGG_CMD_STOP) SetInactive(block, channel);
    }
    if (command & OGG_CMD_PLAY) StartChannel(block, channel, command);
    else if ((command & OGG_CMD_SEEK) && channel.state != OGG_IDLE) SeekChannel(block, channel);
    if (channel.state != OGG_IDLE) Refill(block, channel);
}

int32_t OggStreamThread(CThread* thread) {
    OggStreamBlock& block = *static_cast<OggStreamBlock*>(thread->UserData());
    for (;;) {
        const int64_t start = Timing_Now();
        TakeRequests(block);
        if (thread->IsStopRequested()) break;
        for (int32_t i = 0; i < block.channelCount; ++i)
            ServeChannel(block, block.channels[size_t(i)], block.commandSnapshot[size_t(i)]);
        Ogg_SleepRestOfPass(start);
    }
    // OpenAL does not delete buffers that are still queued on a source, so the queues are emptied
    // here, before StopBlock frees the channels.
    for (int32_t i = 0; i < block.channelCount; ++i) {
        SOggChannel& channel = block.channels[size_t(i)];
        if (channel.state != OGG_IDLE) StopChannel(channel);
        SetInactive(block, channel);
    }
    return 0;
}

}  // namespace

// ---- the main thread's side ----

void COggAudio::Init(int32_t blockCount, int32_t sourceCount) {
    m_blocks.clear();
    for (int32_t i = 0; i < blockCount; ++i) m_blocks.push_back(std::make_unique<OggStreamBlock>());
    m_sourceCount = std::max(sourceCount, 0);
    // Rounded down to a multiple of four: of 130 sources 128 are served, 32 by each block, and
    // Post refuses 128 and 129.
    m_sourcesInBlocks = kStride * (m_sourceCount / kStride);
}

void COggAudio::Shutdown() {
    for (const auto& block : m_blocks) StopBlock(*block);
    m_blocks.clear();
    for (size_t id = 0; id < m_syncGroups.size(); ++id) DestroySyncGroup(int32_t(id));
}

bool COggAudio::StartBlock(OggStreamBlock& block, int32_t number) {
    const int32_t count = m_sourcesInBlocks / kStride;
    // The last source of the block must exist. With 128 sources `count` is 32, and block 3 ends at
    // 3 + 4 * 31 = 127.
    if (count <= 0 || number + kStride * (count - 1) >= int32_t(g_Audio.sources.size())) return false;
    // The channels are set up before the thread starts, so no lock is needed here.
    block.channels = std::make_unique<SOggChannel[]>(size_t(count));
    block.channelCount = count;
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& channel = block.channels[size_t(i)];
        channel.sourceIndex = number + kStride * i;
        channel.SetSource(Audio_SourceAt(channel.sourceIndex));
    }
    block.log.text.clear();
    block.log.hasText = false;
    block.commandSnapshot.assign(size_t(count), 0);
    block.firstSourceIndex = number;
    if (!block.thread.Start(OggStreamThread, &block)) {
        dbg_printf("Error %d creating ogg thread\n", int32_t(block.thread.LastError()));
        // Back to the unstarted state, so that the next Post tries again.
        block.channels.reset();
        block.channelCount = 0;
        block.firstSourceIndex = -1;
        return false;
    }
    block.started = true;
    return true;
}

void COggAudio::StopBlock(OggStreamBlock& block) {
    if (!block.started) return;
    block.thread.RequestStop();
    // The thread uses the channels until it returns, so they may be freed only after the join.
    block.thread.Join();
    block.channels.reset();
    block.channelCount = 0;
    block.commandSnapshot.clear();
    block.started = false;
}

OggStreamBlock* COggAudio::StartedBlockOf(int32_t sourceIndex) {
    if (sourceIndex < 0 || sourceIndex >= m_sourcesInBlocks || m_blocks.empty()) return nullptr;
    OggStreamBlock* block = m_blocks[size_t(sourceIndex % kStride)].get();
    return block->started ? block : nullptr;
}

// `post` runs with the lock held and should do no more than set fields, since the block's thread
// waits for the same lock in TakeRequests.
template <typename Request>
bool COggAudio::Post(int32_t sourceIndex, Request post) {
    if (sourceIndex < 0 || sourceIndex >= m_sourcesInBlocks || m_blocks.empty()) return false;
    const int32_t number = sourceIndex % kStride;
    OggStreamBlock& block = *m_blocks[size_t(number)];
    if (!block.started && !StartBlock(block, number)) return false;
    ScopedLock hold(block.lock);
    post(block.channels[size_t(sourceIndex / kStride)]);
    return true;
}

int32_t COggAudio::PlaySound(int32_t sourceIndex, AudioSound* sound, bool loop, float startSeconds,
                             int32_t listenerMask, int32_t syncGroup) {
    if (sound->streamed && sound->streamPath.empty()) {
        dbg_printf("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->fileName.c_str());
        return -1;
    }
    if (syncGroup != -1) return AddToSyncGroup(syncGroup, sound, listenerMask);
    // Opened before the lock is taken, so that the block's thread does not wait for the file
    // system.
    OS_Fd file = sound->streamed ? Audio_OpenStreamFile(*sound) : OS_Fd();
    const bool posted = Post(sourceIndex, [&](SOggChannel& channel) {
        // Assigned, not or-ed, so a play replaces any request the thread has not taken yet.
        channel.commands = uint8_t(OGG_CMD_PLAY | (loop ? OGG_CMD_LOOP : 0) | (startSeconds > 0.0f ? OGG_CMD_SEEK : 0));
        channel.seekSeconds = startSeconds > 0.0f ? startSeconds : 0.0f;
        channel.pendingSound = sound;
        channel.pendingFile = std::move(file);
        channel.pauseWanted = false;
        channel.listenerMask = listenerMask;
        // Set here, not by the thread; otherwise Update could find the channel inactive before the
        // next pass and reset the voice just started.
        channel.active = true;
        channel.refillCount = 0;
    });
    return posted ? sourceIndex / kStride : -1;
}

void COggAudio::StopVoice(int32_t sourceIndex) {
    Post(sourceIndex, [](SOggChannel& channel) { channel.commands = OGG_CMD_STOP; });
}

int32_t COggAudio::SetVoicePosition(int32_t sourceIndex, float seconds) {
    Post(sourceIndex, [seconds](SOggChannel& channel) {
        // Or-ed in, so that a play not yet taken survives: 1 | 16 = 17 starts the sound at the new
        // position.
        channel.commands |= OGG_CMD_SEEK;
        channel.seekSeconds = seconds;
    });
    return 0;
}

void COggAudio::ChangePause(int32_t sourceIndex, bool pause) {
    const ALuint source = Audio_SourceAt(sourceIndex);
    OggStreamBlock* block = StartedBlockOf(sourceIndex);
    if (!block) {
        Audio_SwitchPause(source, pause);
        return;
    }
    // Under the lock the thread either has not started the source yet and will see the wish, or
    // has, and the source's state below is already playing.
    ScopedLock hold(block->lock);
    block->channels[size_t(sourceIndex / kStride)].pauseWanted = pause;
    Audio_SwitchPause(source, pause);
}

void COggAudio::PauseVoice(int32_t sourceIndex) { ChangePause(sourceIndex, true); }
void COggAudio::ResumeVoice(int32_t sourceIndex) { ChangePause(sourceIndex, false); }

SOggChannel* COggAudio::FindChannel(int32_t sourceIndex, int32_t syncGroup) {
    if (syncGroup != -1) return nullptr;
    OggStreamBlock* block = StartedBlockOf(sourceIndex);
    return block ? &block->channels[size_t(sourceIndex / kStride)] : nullptr;
}

bool COggAudio::AnyChannelPlays(const AudioSound* sound) {
    for (const auto& block : m_blocks) {
        if (!block->started) continue;
        ScopedLock hold(block->lock);
        for (int32_t i = 0; i < block->channelCount; ++i) {
            const SOggChannel& channel = block->channels[size_t(i)];
            if (channel.active && channel.sound == sound) return true;
        }
    }
    return false;
}

void COggAudio::Update(const std::vector<std::unique_ptr<AudioVoice>>& voices) {
    for (const auto& block : m_blocks) {
        if (!block->started) continue;
        block->log.Flush(block->firstSourceIndex);
        for (int32_t i = 0; i < block->channelCount; ++i) {
            const SOggChannel& channel = block->channels[size_t(i)];
            // Source indexes grow by four with `i`, so the channels after this one would be out of
            // range too.
            if (size_t(channel.sourceIndex) >= voices.size()) break;
            AudioVoice& voice = *voices[size_t(channel.sourceIndex)];
            if (!voice.active || !voice.streamed) continue;
            block->lock.Lock();
            const bool active = channel.active;
            block->lock.Unlock();
            if (!active) Audio_ResetVoice(voice);
        }
    }
    auto& streams = g_Audio.streams;
    for (size_t i = streams.size(); i-- > 0;) {
        AudioSound* stream = streams[i].get();
        // The block's thread reads a playing sound without the lock, so a destroyed stream is kept
        // until no channel uses it. Its entry is then emptied but not removed, which leaves the
        // other streams at their indexes.
        if (!stream || !stream->destroyed || AnyChannelPlays(stream) || AnySyncGroupHolds(stream)) continue;
        stream->Release();
        streams[i].reset();
    }
    UpdateSyncGroups();
}
