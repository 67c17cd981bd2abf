#include "audio/Audio_Engine.h"

#include <AL/alc.h>

#include <algorithm>

#include "audio/Audio_OggStream.h"
#include "core/Console.h"
#include "image/Image_OptionsChunk.h"

AudioEngine g_Audio;

namespace {

constexpr int32_t kStreamingBlocks = 4;

// Detaches every buffer, then deletes the sources.
void DeleteSources() {
    if (g_Audio.sources.empty()) return;
    for (ALuint source : g_Audio.sources) alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(ALsizei(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
}

// The most sources the device gives, in whole rows of the streaming blocks; the engine's own
// ceiling when there is no device to ask or it does not say.
int32_t DeviceSourceLimit() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    ALCint mono = 0, stereo = 0;
    if (device) {
        alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
        alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    }
    const int64_t total = int64_t(std::max(mono, 0)) + std::max(stereo, 0);
    if (total == 0) return AUDIO_MAX_SOURCES;
    return int32_t(std::min<int64_t>(total, AUDIO_MAX_SOURCES)) / kStreamingBlocks * kStreamingBlocks;
}

// Makes `count` sources; on failure the OpenAL error, and no names are kept: a failed call makes
// no source, whatever it left in the array.
ALenum GenerateSources(int32_t count) {
    g_Audio.sources.assign(size_t(count), 0);
    alGenSources(ALsizei(count), g_Audio.sources.data());
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_Audio.sources.clear();
    return error;
}

// The voices are about to go: no emitter may point at them. The lists keep their length.
void ForgetEmitterVoices() {
    for (const auto& emitter : g_Audio.emitters)
        if (emitter) std::fill(emitter->voices.begin(), emitter->voices.end(), nullptr);
}

}  // namespace

bool Audio_ImageSelectsEngine() { return (Options().bits & kOptionNewAudio) != 0; }

void Audio_SetAudioOff(bool off) { g_Audio.audioOff = off; }

void Audio_Init() {
    if (g_Audio.audioOff) {
        g_Audio.newAudio = false;
        return;
    }
    g_Audio.newAudio = Audio_ImageSelectsEngine();
    if (!g_Audio.newAudio) return;
    if (!g_Audio.listener) g_Audio.listener = std::make_unique<AudioListener>();
    Audio_CreateSources(AUDIO_START_SOURCES);
    alDistanceModel(AL_INVERSE_DISTANCE);
    // These reach OpenAL at the first tick.
    AudioListener& listener = *g_Audio.listener;
    listener.position = {0.0f, 0.0f, 0.0f};
    listener.lookAt = {0.0f, 0.0f, 1.0f};
    listener.up = {0.0f, 1.0f, 0.0f};
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t count) {
    count = std::max(count, 0);
    alGetError();  // an error someone else left is not a failure to create
    if (const ALenum error = GenerateSources(count); error != AL_NO_ERROR) {
        dbg_printf("Error creating audio sources %d\n", error);
        // Other sources may hold some of what the device gives: the largest count that works.
        count = (count - 1) / kStreamingBlocks * kStreamingBlocks;
        while (count > 0 && GenerateSources(count) != AL_NO_ERROR) count -= kStreamingBlocks;
        dbg_printf("Audio falling back to %d channels\n", count);
    }
    g_OggAudio.Init(kStreamingBlocks, count);
    g_Audio.voiceLimit = count;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t count) {
    if (!g_Audio.newAudio) return;
    // The streaming blocks need a multiple of 4 so that every source has a channel.
    count = std::clamp(count, 2, AUDIO_MAX_SOURCES);
    count = (count + 3) / 4 * 4;
    // Asking the device for more than it gives would fail and leave the game silent.
    count = std::min(count, DeviceSourceLimit());
    if (size_t(count) == g_Audio.sources.size()) return;
    dbg_printf("Audio setting channel count to %d\n", count);
    Audio_StopAll(true);
    g_OggAudio.Shutdown();
    DeleteSources();
    ForgetEmitterVoices();
    g_Audio.voices.clear();
    Audio_CreateSources(count);
}

void Audio_Shutdown() {
    if (!g_Audio.newAudio) {
        // Sync groups can be made while the engine is off: their threads end before the device closes.
        g_OggAudio.Shutdown();
        return;
    }
    Audio_StopAll(true);
    g_OggAudio.Shutdown();
    AudioGroup_DestroyAll();
    ForgetEmitterVoices();
    DeleteSources();
    Audio_FreeSoundTable(g_Audio.sounds);
    g_Audio.voices.clear();
    g_Audio.soundNames.clear();
    Audio_FreeSoundTable(g_Audio.bufferSounds);
    Audio_FreeSoundTable(g_Audio.queues);
    Audio_FreeSoundTable(g_Audio.streams);
}

void Audio_CheckError(const char* context) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    if (context) dbg_printf("OpenAL error: %d (%s)\n", error, context);
    else dbg_printf("OpenAL error: %d\n", error);
}

bool Audio_ReportError(const char* format) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    dbg_printf(format, error);
    return true;
}

void Audio_FreeSoundTable(std::vector<std::unique_ptr<AudioSound>>& table) {
    for (const auto& sound : table)
        if (sound) sound->Release();
    table.clear();
}

bool Audio_IsQueueId(int32_t id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }
bool Audio_IsStreamId(int32_t id) { return id >= AUDIO_STREAM_BASE && id < AUDIO_VOICE_BASE; }

ALuint Audio_Source(const AudioVoice& voice) { return Audio_SourceAt(voice.sourceIndex); }

ALuint Audio_SourceAt(int32_t index) {
    return index >= 0 && size_t(index) < g_Audio.sources.size() ? g_Audio.sources[size_t(index)] : 0;
}

ALint Audio_SourceState(const AudioVoice& voice) {
    ALint state = AL_INITIAL;
    alGetSourcei(Audio_Source(voice), AL_SOURCE_STATE, &state);
    return state;
}

bool Audio_SwitchPause(ALuint source, bool pause) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != (pause ? AL_PLAYING : AL_PAUSED)) return false;
    if (pause) alSourcePause(source);
    else alSourcePlay(source);
    return true;
}

void Audio_ResetState() {
    // Loader threads prepare sounds of the table: they end before it goes.
    AudioGroup_DestroyAll();
    g_OggAudio.Shutdown();
    g_OggAudio = COggAudio{};
    g_Audio = AudioEngine{};
}
