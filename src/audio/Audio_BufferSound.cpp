/*
 * Turns ranges of a byte buffer into OpenAL buffers and feeds them one after another to a play
 * queue's source. An id is a base plus a slot in one of two tables in g_Audio, and a freed slot is
 * used again. Audio_QueueBufferSound makes the buffer sound, finds or takes the queue's voice and
 * queues the buffer on its source; Audio_ProcessQueueBuffers or Audio_FreePlayQueue later unqueues
 * it, frees it and posts an event if a poster is installed. Creating a buffer sound raises the
 * byte buffer's use count and freeing it lowers it, so the two must stay paired.
 */
#include "audio/Audio_BufferSound.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "audio/Audio_Engine.h"
#include "core/Async_EventKind.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"

namespace {

AudioEventPoster g_eventPoster = nullptr;

// The buffer-sound table grows by this many slots when it is full.
constexpr size_t kBufferSoundGrowth = 16;

bool KnownDataType(int32_t type) { return type == AUDIO_DATA_U8 || type == AUDIO_DATA_S16; }
bool KnownChannelKind(int32_t kind) { return kind == AUDIO_MONO || kind == AUDIO_STEREO || kind == AUDIO_3D; }

// Callers check both arguments first, as any type but u8 falls through to 16 bits and any kind but
// stereo to mono. 3D sounds need mono data, since OpenAL does not position stereo buffers.
ALenum FormatOf(int32_t type, int32_t channelKind) {
    const bool stereo = channelKind == AUDIO_STEREO;
    if (type == AUDIO_DATA_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The first empty slot, the table grown by `growth` slots when there is none.
size_t FreeSlot(std::vector<std::unique_ptr<AudioSound>>& table, size_t growth) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return i;
    const size_t slot = table.size();
    // Only the owning pointers move when the table grows, so an AudioSound* held elsewhere stays
    // good. A full table of 16 grown by 16 gives slot 16.
    table.resize(slot + growth);
    return slot;
}

template <typename Table>
AudioSound* RecordAt(Table& table, int64_t slot) {
    // The slot comes in as 64 bits, so an id below the base gives a negative number and not a
    // wrapped one: id 5 less 100000 is -99995, and the answer is null.
    return slot >= 0 && slot < int64_t(table.size()) ? table[size_t(slot)].get() : nullptr;
}

// The byte range to upload: offset and length within the used bytes, computed wide so that no
// sum wraps; false (said on the console) when the range is negative or reaches past them.
bool ResolveRange(int32_t usedSize, int32_t& offset, int32_t& length) {
    offset = std::max(offset, 0);
    if (length < 0 || int64_t(offset) + int64_t(length) > int64_t(usedSize)) {
        dbg_printf("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                   offset, length);
        return false;
    }
    // With 1000 used bytes, an offset of 100 and a length of 0 become a length of 900.
    if (length == 0) length = usedSize - offset;
    return true;
}

void PostPlayback(int32_t queueId, int32_t bufferId, bool shuttingDown) {
    // No map is made without a poster, as nobody would then take it over and free it.
    if (!Audio_HasEventPoster()) return;
    const int32_t map = DS_CreateMapFromPairs({{"queue_id", double(queueId), nullptr},
                                               {"buffer_id", double(bufferId), nullptr},
                                               {"queue_shutdown", shuttingDown ? 1.0 : 0.0, nullptr}});
    // The byte buffer is named only inside the map; passed as the argument it would belong to the
    // event and be freed with it.
    Audio_PostEvent(map, -1, ASYNC_AUDIO_PLAYBACK);
}

// The buffer sound that holds an OpenAL buffer, freed: its byte buffer's index, or -1.
int32_t FreeBufferSoundOf(ALuint name) {
    for (size_t i = 0; i < g_Audio.bufferSounds.size(); ++i) {
        const AudioSound* sound = g_Audio.bufferSounds[i].get();
        if (!sound || sound->alBuffer != name) continue;
        // Copied out first, since the free below destroys the record.
        const int32_t bufferIndex = sound->bufferIndex;
        Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + int32_t(i));
        return bufferIndex;
    }
    return -1;
}

// Unqueues `count` buffers of the voice's source, freeing their buffer sounds and reporting them
// when the voice plays a queue.
void UnqueueBuffers(const AudioVoice& voice, ALint count, int32_t queueId, bool shuttingDown) {
    const ALuint source = Audio_Source(voice);
    for (ALint i = 0; i < count; ++i) {
        ALuint name = 0;
        // The oldest buffer comes off first, so events are posted in playing order. It must leave
        // the source before its buffer sound is freed, because OpenAL does not delete a buffer
        // that is still queued.
        alSourceUnqueueBuffers(source, 1, &name);
        const int32_t bufferId = FreeBufferSoundOf(name);
        if (Audio_IsQueueId(voice.soundId)) PostPlayback(queueId, bufferId, shuttingDown);
    }
}

ALint ProcessedBuffers(const AudioVoice& voice) {
    ALint processed = 0;
    alGetSourcei(Audio_Source(voice), AL_BUFFERS_PROCESSED, &processed);
    return processed;
}

// The queue's voice, set up as a plain, non-positional voice of the queue.
AudioVoice* TakeQueueVoice(AudioSound& queue, int32_t queueId) {
    AudioVoice* voice = Audio_AllocateVoice(queueId, 10.0f);
    if (!voice) return nullptr;
    voice->voiceId = g_Audio.nextVoiceId++;
    voice->soundId = queueId;
    voice->gain = 1.0f;
    voice->gainFadeFrames = 0;
    voice->listenerMask = g_Audio.defaultListenerMask;
    voice->loop = false;
    voice->priority = 10.0f;
    const ALuint source = Audio_Source(*voice);
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    alSourcef(source, AL_GAIN, queue.gain);
    alSourcef(source, AL_PITCH, queue.pitch);
    // Relative to the listener and at distance 0, so the queue sounds the same wherever the
    // listener is.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    queue.queueVoice = voice;
    return voice;
}

// The queue's voice while it still serves the queue: a voice taken over by another sound is not.
AudioVoice* CurrentQueueVoice(const AudioSound& queue, int32_t queueId) {
    // Nothing here clears queueVoice when the voice goes to another sound; comparing soundId is
    // what notices it. The voice object itself must still exist.
    AudioVoice* voice = queue.queueVoice;
    return voice && voice->soundId == queueId ? voice : nullptr;
}

}  // namespace

AudioEventPoster Audio_SetEventPoster(AudioEventPoster poster) { return std::exchange(g_eventPoster, poster); }
bool Audio_HasEventPoster() { return g_eventPoster != nullptr; }
void Audio_PostEvent(int32_t mapIndex, int32_t bufferIndex, int32_t kind) {
    if (g_eventPoster) g_eventPoster(mapIndex, bufferIndex, kind);
}

int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t dataType, int32_t rate, int32_t offset, int32_t length,
                                int32_t channelKind) {
    if (!KnownDataType(dataType)) {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (!buffer) {
        dbg_printf("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    if (buffer->m_usedSize <= 0) {
        dbg_printf("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferIndex);
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (!KnownChannelKind(channelKind)) {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (!ResolveRange(buffer->m_usedSize, offset, length)) return -1;
    // Taken only after the checks have passed, so a refused call does not grow the table.
    const size_t slot = FreeSlot(g_Audio.bufferSounds, kBufferSoundGrowth);
    auto sound = std::make_unique<AudioSound>();
    ALuint name = 0;
    alGenBuffers(1, &name);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    // OpenAL copies the bytes during this call, so later writes to the byte buffer do not change
    // the sound.
    alBufferData(name, FormatOf(dataType, channelKind), buffer->GetData() + offset, length, rate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound->alBuffer = name;
    sound->channels = channelKind == AUDIO_STEREO ? 2 : 1;
    const int32_t bytesPerSample = dataType == AUDIO_DATA_S16 ? 2 : 1;
    // Seconds: bytes over bytes per frame over rate. 88200 bytes of 16-bit stereo at 22050 give
    // 88200 / 4 / 22050 = 1.
    sound->length = float(double(length) / double(sound->channels * bytesPerSample) / double(rate));
    sound->bufferIndex = bufferIndex;
    g_Audio.bufferSounds[slot] = std::move(sound);
    ++buffer->m_useCount;
    return AUDIO_BUFFER_SOUND_BASE + int32_t(slot);
}

int32_t Audio_FreeBufferSound(int32_t id) {
    const int64_t slot = int64_t(id) - AUDIO_BUFFER_SOUND_BASE;
    AudioSound* sound = RecordAt(g_Audio.bufferSounds, slot);
    if (!sound) return 0;
    // A queue's voice carries the queue's id, not this one, so freeing a played buffer does not
    // stop the queue.
    for (const auto& voice : g_Audio.voices)
        if (voice->active && voice->soundId == id) Audio_StopVoice(voice.get(), true);
    // The byte buffer may be gone by now, and its count must not drop below 0.
    if (IBuffer* buffer = Buffer_Get(sound->bufferIndex); buffer && buffer->m_useCount > 0) --buffer->m_useCount;
    sound->Release();
    g_Audio.bufferSounds[size_t(slot)].reset();
    return 1;
}

int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t rate, int32_t channelKind) {
    if (!KnownChannelKind(channelKind)) {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    rate = std::clamp(rate, 1000, 48000);
    if (!KnownDataType(dataType)) {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    const size_t slot = FreeSlot(g_Audio.queues, 1);
    auto queue = std::make_unique<AudioSound>();
    // A queue has no OpenAL buffer of its own; the fields below keep the format in which its
    // buffer sounds are made later.
    queue->alBuffer = 0;
    queue->length = 0.0f;
    queue->sampleRate = rate;
    queue->queueFormat = dataType;
    queue->queueChannels = channelKind;
    queue->isQueue = true;
    g_Audio.queues[slot] = std::move(queue);
    const int32_t id = AUDIO_QUEUE_BASE + int32_t(slot);
    dbg_printf("create queue %d\n", id);
    return id;
}

int32_t Audio_QueueBufferSound(int32_t queueId, int32_t bufferIndex, int32_t offset, int32_t length) {
    if (!Audio_EngineOn()) return -1;
    AudioSound* queue = RecordAt(g_Audio.queues, int64_t(queueId) - AUDIO_QUEUE_BASE);
    if (!queue) {
        dbg_printf("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Making each range in the queue's own format keeps one format on the source, which OpenAL
    // requires of queued buffers.
    const int32_t id = Audio_CreateBufferSound(bufferIndex, queue->queueFormat, queue->sampleRate, offset, length,
                                               queue->queueChannels);
    const AudioSound* sound = Audio_GetSound(id);
    if (!sound) {
        dbg_printf("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", id);
        return -1;
    }
    AudioVoice* voice = CurrentQueueVoice(*queue, queueId);
    if (!voice) voice = TakeQueueVoice(*queue, queueId);
    if (!voice) {
        // Every source is busy at a higher or equal priority: nothing would ever unqueue the buffer.
        dbg_printf("audio_queue_buffer_sound : no voice free for queue %d\n", queueId);
        // This also gives back the hold on the byte buffer.
        Audio_FreeBufferSound(id);
        return -1;
    }
    if (sound->alBuffer != 0) {
        const ALuint source = Audio_Source(*voice);
        ALuint name = sound->alBuffer;
        alSourceQueueBuffers(source, 1, &name);
        Audio_ReportError("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // A looping source does not count its buffers as processed, so they would never be
        // unqueued and freed.
        alSourcei(source, AL_LOOPING, AL_FALSE);
    }
    Audio_ReportError("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return voice->voiceId;
}

int32_t Audio_FreePlayQueue(int32_t id) {
    const int64_t slot = int64_t(id) - AUDIO_QUEUE_BASE;
    AudioSound* queue = RecordAt(g_Audio.queues, slot);
    if (!queue) return 0;
    // If the voice now serves another sound, its source is left alone and no events are posted.
    if (AudioVoice* voice = CurrentQueueVoice(*queue, id)) {
        // Played and stopped, every queued buffer counts as processed.
        const ALuint source = Audio_Source(*voice);
        alSourcePlay(source);
        alSourceStop(source);
        // Done before the voice is given up, since events are posted only for a voice that carries
        // a queue's id.
        UnqueueBuffers(*voice, ProcessedBuffers(*voice), id, true);
        Audio_StopVoice(voice, true);
    }
    queue->Release();
    g_Audio.queues[size_t(slot)].reset();
    return 1;
}

void Audio_ProcessQueueBuffers(AudioVoice* voice, int32_t queueId, bool shuttingDown) {
    if (!voice) return;
    // Buffers still waiting or playing stay queued. Two finished ones on a queue's voice give two
    // events with the same queue_shutdown value.
    const ALint processed = ProcessedBuffers(*voice);
    if (processed > 0) UnqueueBuffers(*voice, processed, queueId, shuttingDown);
}
