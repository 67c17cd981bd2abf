/*
 * Hands out voices, starts sounds on them, and stops, pauses and queries them. A play call checks
 * the sound, takes a voice from Audio_AllocateVoice, stamps it in BeginPlay, sets up its OpenAL
 * source and ends in Audio_StartVoice, which marks the voice active. Stops meet in
 * Audio_StopVoice: a soft one is finished by a later Audio_Tick, a hard one resets the voice at
 * once or, for a stream, leaves that to the streaming layer. The shared state is the voice table
 * in g_Audio, where one id parameter can mean a sound or a single voice, told apart by
 * AUDIO_VOICE_BASE.
 */
#include "audio/Audio_Voice.h"

#include <optional>
#include <string>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Engine.h"
#include "audio/Audio_OggStream.h"
#include "core/Console.h"

namespace {

// Low enough that a voice fading out is the first choice of Steal for sounds of ordinary priority.
constexpr float kSoftStopPriority = -1000000000.0f;
// OpenAL sources keep their settings between plays, so a simple play has to replace the maximum
// distance an earlier positioned play may have left.
constexpr float kUnboundedDistance = 100000.0f;

// Every voice of a sound, or the one voice of a voice id, in table order.
template <typename Act>
void ForEachVoiceOf(int32_t id, Act act) {
    // A voice id that has ended or is being soft-stopped finds nothing, and act is not called. A
    // sound id also matches idle voices, because a reset leaves soundId in place, so act must
    // check the voice's state itself.
    if (id >= AUDIO_VOICE_BASE) {
        if (AudioVoice* voice = Audio_FindVoice(id)) act(*voice);
        return;
    }
    for (const auto& voice : g_Audio.voices)
        if (voice->soundId == id) act(*voice);
}

template <typename Test>
bool AnyVoiceOf(int32_t id, Test test) {
    bool any = false;
    // The walk goes to the end of the table, but the short circuit stops calling test after the
    // first success. With no matching voice the answer is false.
    ForEachVoiceOf(id, [&](AudioVoice& voice) { any = any || test(voice); });
    return any;
}

// Tells whether a voice can take a new sound. This is more than a test: a plain voice whose source
// has run out is reset on the way, which also takes it off its emitter.
bool Reusable(AudioVoice& voice, bool newStreamed) {
    if (Audio_IsQueueId(voice.soundId)) {
        ALint queued = 0;
        alGetSourcei(Audio_Source(voice), AL_BUFFERS_QUEUED, &queued);
        // A queue's voice that still holds buffers is kept even when inactive, since giving it
        // away would lose what is queued.
        if (queued > 0) return false;
    }
    if (!voice.active) return true;
    if (!voice.streamed) {
        const ALint state = Audio_SourceState(voice);
        if (state != AL_STOPPED && state != AL_INITIAL) return false;
        Audio_ResetVoice(voice);
        return true;
    }
    // An active streamed voice is not judged by its source state. It must have been hard-stopped,
    // have its countdown cleared, and go to another streamed sound, as the streaming layer has yet
    // to finish with it.
    return voice.ended && newStreamed && voice.stopCountdown == 0;
}

// The voice of lowest priority strictly below `priority`, the first in table order among equals;
// streamed voices only for sounds that stream too.
AudioVoice* Steal(float priority, bool newStreamed) {
    // With a new priority of 10 and voices at 12, 5, 3 and 3, best goes from 10 to 5 to 3 and the
    // first 3 is taken. A new sound of priority 3 would get none of them.
    float best = priority;
    AudioVoice* victim = nullptr;
    for (const auto& voice : g_Audio.voices) {
        if (best > voice->priority && (!voice->streamed || newStreamed)) {
            best = voice->priority;
            victim = voice.get();
        }
    }
    // The stop is hard so that a plain voice's source is free before the caller sets it up; a
    // streamed victim is only asked to stop.
    if (victim) Audio_StopVoice(victim, true);
    return victim;
}

// A voice for a new sound: a finished one, a new one while sources are left, or a stolen one.
AudioVoice* FindFreeVoice(float priority, bool newStreamed) {
    const size_t count = g_Audio.voices.size();
    for (size_t i = 0; i < count; ++i)
        if (Reusable(*g_Audio.voices[i], newStreamed)) return g_Audio.voices[i].get();
    if (int64_t(count) < g_Audio.voiceLimit) {
        auto voice = std::make_unique<AudioVoice>(g_Audio.defaultListenerMask);
        // The source index is the table position at creation, so entries must not be erased: with
        // one of 5 gone, the next new voice would get index 4, which the last voice already holds.
        voice->sourceIndex = int32_t(count);
        g_Audio.voices.push_back(std::move(voice));
        return g_Audio.voices.back().get();
    }
    return Steal(priority, newStreamed);
}

// What a play call gives for a sound that cannot play right now, or nothing when it may play.
std::optional<int32_t> Refusal(int32_t soundId, const AudioSound* sound, int32_t unloadedResult) {
    // A missing sound gives 0 from each play call, while an unloaded group gives the caller's
    // value: -1 from Audio_PlaySoundSimple, 0 from the other two.
    switch (Audio_CheckPlayable(soundId, sound)) {
        case AudioPlayable::NoSound: return 0;
        case AudioPlayable::GroupNotLoaded: return unloadedResult;
        case AudioPlayable::Yes: break;
    }
    return std::nullopt;
}

// A voice starts a new play: a new id, the sound, its own gain back at 1 with no fade.
void BeginPlay(AudioVoice& voice, int32_t soundId, int32_t loop, float priority) {
    // The fresh id makes ids from the voice's earlier plays stale, as Audio_FindVoice no longer
    // matches them. The active flag is left to Audio_StartVoice.
    voice.voiceId = g_Audio.nextVoiceId++;
    voice.soundId = soundId;
    voice.loop = loop > 0;
    voice.priority = priority;
    voice.gain = 1.0f;
    voice.gainFadeFrames = 0;
}

void SetSourceVector(ALuint source, ALenum parameter, AudioVector v) { alSource3f(source, parameter, v.x, v.y, v.z); }

}  // namespace

AudioPlayable Audio_CheckPlayable(int32_t soundId, const AudioSound* sound) {
    // The null test has to come first, because the group is read from the sound.
    if (!sound) {
        dbg_printf("Error: no sound exists for soundid %d\n", soundId);
        return AudioPlayable::NoSound;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        dbg_printf("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return AudioPlayable::GroupNotLoaded;
    }
    return AudioPlayable::Yes;
}

// A voice id stops resolving as soon as a soft stop begins, though the voice stays active until a
// later tick.
AudioVoice* Audio_FindVoice(int32_t voiceId) {
    for (const auto& voice : g_Audio.voices)
        if (voice->active && voice->stopCountdown == 0 && voice->voiceId == voiceId) return voice.get();
    return nullptr;
}

// Active is not asked for, so a play queue finds its own voice again even while that voice is
// idle.
AudioVoice* Audio_FindSoundVoice(int32_t soundId) {
    for (const auto& voice : g_Audio.voices)
        if (voice->stopCountdown == 0 && voice->soundId == soundId) return voice.get();
    return nullptr;
}

// Returns a voice that still carries its previous play's data, so the caller must run BeginPlay on
// it. Null means that audio is off or that no voice had a lower priority.
AudioVoice* Audio_AllocateVoice(int32_t soundId, float priority) {
    if (g_Audio.audioOff) return nullptr;
    const AudioSound* sound = Audio_GetSound(soundId);
    // A play queue goes on with its own voice.
    if (Audio_IsQueueId(soundId))
        if (AudioVoice* voice = Audio_FindSoundVoice(soundId)) return voice;
    AudioVoice* voice = FindFreeVoice(priority, sound && sound->Streaming());
    // A streamed voice that was stopped or stolen is still on its old emitter's list until the
    // streaming layer lets it go: the new sound must not follow, or be stopped with, that emitter.
    if (voice && voice->emitter) voice->emitter->RemoveVoice(*voice);
    return voice;
}



// Starts the source according to the kind of sound: a queue plays the buffers already on it, a
// stream goes to g_OggAudio, and any other sound needs its buffer attached. Gain, pitch and
// position must be set beforehand, since the sound can be heard from here on.
bool Audio_StartVoice(AudioSound& sound, AudioVoice& voice) {
    if (g_Audio.audioOff) return false;
    const ALuint source = Audio_Source(voice);
    bool started = false;
    if (sound.isQueue) {
        alSourcePlay(source);
        started = true;
    } else if (sound.Streaming()) {
        if (sound.streamed) Audio_FindStreamFile(sound);
        started = g_OggAudio.PlaySound(voice.sourceIndex, &sound, voice.loop, sound.startPosition, voice.listenerMask,
                                       -1) != -1;
    } else if (sound.HasBuffer()) {
        // The buffer goes on before the offset, because AL_SEC_OFFSET counts within what the
        // source holds; set before alSourcePlay, it takes effect when playing begins.
        alSourcei(source, AL_BUFFER, ALint(sound.alBuffer));
        Audio_ReportError("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
        if (sound.startPosition > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound.startPosition);
            Audio_CheckError("set track position offset failed");
        }
        alSourcePlay(source);
        started = true;
    }
    // A failed start leaves the flags alone, so a voice that was inactive stays free for the next
    // allocation.
    if (started) {
        voice.ended = false;
        voice.streamed = sound.Streaming();
        voice.active = true;
    }
    return started;
}

int32_t Audio_PlaySoundSimple(int32_t soundId, float priority, int32_t loop) {
    if (!Audio_EngineOn()) return -1;
    AudioSound* sound = Audio_GetSound(soundId);
    if (const auto refused = Refusal(soundId, sound, -1)) return *refused;
    AudioVoice* voice = Audio_AllocateVoice(soundId, priority);
    if (!voice) return -1;
    // Audio_AllocateVoice gives a queue its own running voice, and alSourcePlay on a playing
    // source would start it again from the beginning.
    if (Audio_IsQueueId(soundId) && Audio_SourceState(*voice) == AL_PLAYING) return -1;
    Audio_ReportError("Error before playing sample %d\n");
    BeginPlay(*voice, soundId, loop, priority);
    voice->listenerMask = g_Audio.defaultListenerMask;
    const ALuint source = Audio_Source(*voice);
    alSourcef(source, AL_MAX_DISTANCE, kUnboundedDistance);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    // Relative with a zero position keeps the sound on the listener wherever the listener goes.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    SetSourceVector(source, AL_POSITION, {});
    SetSourceVector(source, AL_VELOCITY, {});
    Audio_StartVoice(*sound, *voice);
    Audio_ReportError("Error playing simple sound %d\n");
    return voice->voiceId;
}

int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float falloffReference, float falloffMax,
                          float falloffFactor, int32_t loop, float priority) {
    if (!Audio_EngineOn()) return -1;
    AudioSound* sound = Audio_GetSound(soundId);
    if (const auto refused = Refusal(soundId, sound, 0)) return *refused;
    AudioVoice* voice = Audio_AllocateVoice(soundId, priority);
    if (!voice) return -1;
    BeginPlay(*voice, soundId, loop, priority);
    Audio_ReportError("Error prior to playing sample\n");
    const ALuint source = Audio_Source(*voice);
    // Undoes the relative flag that Audio_PlaySoundSimple may have left on this source.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    Audio_ReportError("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, falloffMax);
    Audio_ReportError("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, falloffFactor);
    SetSourceVector(source, AL_POSITION, {x, y, z});
    SetSourceVector(source, AL_VELOCITY, {});
    Audio_ReportError("Error updating sample position\n");
    Audio_StartVoice(*sound, *voice);
    return voice->voiceId;
}

int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, int32_t loop, float priority) {
    if (!Audio_EngineOn()) return -1;
    Audio_ReportError("Error prior to playing sample 2 %d\n");
    // The sign is tested before the cast, so a negative index never reaches the table.
    if (emitterIndex < 0 || size_t(emitterIndex) >= g_Audio.emitters.size()) return -1;
    AudioEmitter* emitter = g_Audio.emitters[size_t(emitterIndex)].get();
    if (!emitter || !emitter->active) {
        dbg_printf("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    AudioSound* sound = Audio_GetSound(soundId);
    if (const auto refused = Refusal(soundId, sound, 0)) return *refused;
    AudioVoice* voice = Audio_AllocateVoice(soundId, priority);
    if (!voice) return -1;
    BeginPlay(*voice, soundId, loop, priority);
    // Audio_AllocateVoice has already taken the voice off any former emitter, so it joins this
    // one's list alone. From then on FollowEmitters moves it and drops it when it ends.
    emitter->AddVoice(*voice);
    Audio_ReportError("Error prior to playing sample %d\n");
    const ALuint source = Audio_Source(*voice);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMax);
    // The emitter scales the sound: a sound gain of 0.8 on an emitter at 0.5 starts at 0.4. The
    // next tick replaces this with Audio_EffectiveGain.
    alSourcef(source, AL_GAIN, sound->gain * emitter->gain);
    alSourcef(source, AL_PITCH, emitter->pitch * sound->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    // Place and velocity are set now because the emitter step runs only once a frame, and the
    // sound would otherwise begin where the source was last.
    SetSourceVector(source, AL_POSITION, emitter->position);
    SetSourceVector(source, AL_VELOCITY, emitter->velocity);
    Audio_StartVoice(*sound, *voice);
    Audio_ReportError("Error playing sample %d\n");
    return voice->voiceId;
}

void Audio_StopVoice(AudioVoice* voice, bool hard) {
    if (g_Audio.audioOff || !voice) return;
    // A queue's voice is let through while inactive, since it may still hold buffers to hand back.
    if (!voice->active && !Audio_IsQueueId(voice->soundId)) return;
    const ALuint source = Audio_Source(*voice);
    if (!hard) {
        // A repeated soft stop must not set the countdown back, or calls in every frame would keep
        // putting off the hard stop.
        if (voice->stopCountdown != 0) return;
        // The voice falls silent now, while its source runs on until StepVoices raises the count
        // to 2 and calls back with hard set.
        voice->stopCountdown = 1;
        voice->gain = 0.0f;
        voice->priority = kSoftStopPriority;
        alSourcef(source, AL_GAIN, 0.0f);
        return;
    }
    // Set before the stream branch returns: it marks a streamed voice as waiting for its channel,
    // which Reusable and Audio_StopSound both look at.
    voice->ended = true;
    const AudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound && sound->Streaming()) {
        // The streaming layer's frame pass resets the voice once its channel has stopped.
        g_OggAudio.StopVoice(voice->sourceIndex);
        return;
    }
    alSourceStop(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) dbg_printf("Error stopping sound %d error code %d\n", voice->soundId, error);
    Audio_ResetVoice(*voice);
}

// Makes a voice free again. The source must no longer be playing or paused, since OpenAL refuses
// to change AL_BUFFER then. voiceId and soundId stay as they were.
void Audio_ResetVoice(AudioVoice& voice) {
    voice.active = false;
    voice.stopCountdown = 0;
    voice.ended = false;
    if (voice.emitter) voice.emitter->RemoveVoice(voice);
    // The queue's buffers are dealt with first, because setting AL_BUFFER to 0 takes every buffer
    // off the source.
    Audio_ProcessQueueBuffers(&voice, voice.soundId, true);
    alSourcei(Audio_Source(voice), AL_BUFFER, 0);
}

void Audio_StopSound(int32_t soundOrVoice) {
    if (!Audio_EngineOn()) return;
    ForEachVoiceOf(soundOrVoice, [soundOrVoice](AudioVoice& voice) {
        // By sound id, voices already hard-stopped and waiting for the streaming layer are passed
        // over; by voice id, the stop is made regardless.
        if (soundOrVoice >= AUDIO_VOICE_BASE || !voice.ended) Audio_StopVoice(&voice, false);
    });
}

void Audio_StopAll(bool hard) {
    if (!Audio_EngineOn()) return;
    // Idle voices need no test here, as Audio_StopVoice turns them away itself.
    for (const auto& voice : g_Audio.voices) Audio_StopVoice(voice.get(), hard);
}

namespace {

// Pausing and resuming share their shape: the streaming layer for streamed sounds, else the
// source when it is in the state the change starts from.
void ChangePause(AudioVoice* voice, bool pause) {
    if (g_Audio.audioOff || !voice || !voice->active) return;
    const AudioSound* sound = Audio_GetSound(voice->soundId);
    if (!sound) return;
    if (sound->Streaming()) {
        if (pause) g_OggAudio.PauseVoice(voice->sourceIndex);
        else g_OggAudio.ResumeVoice(voice->sourceIndex);
        return;
    }
    // Leaving on false also skips alGetError, so an older error is not reported as a failed pause
    // or resume.
    if (!Audio_SwitchPause(Audio_Source(*voice), pause)) return;
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        dbg_printf(pause ? "Error pausing sound %d error code %d\n" : "Error resuming sound %d error code %d\n",
                   voice->soundId, error);
}

void ChangePauseOf(int32_t id, bool pause) {
    if (!Audio_EngineOn()) return;
    ForEachVoiceOf(id, [pause](AudioVoice& voice) { ChangePause(&voice, pause); });
}

void ChangePauseAll(bool pause) {
    if (!Audio_EngineOn()) return;
    for (const auto& voice : g_Audio.voices)
        if (voice->active) ChangePause(voice.get(), pause);
}

}  // namespace

void Audio_PauseVoice(AudioVoice* voice) { ChangePause(voice, true); }
void Audio_ResumeVoice(AudioVoice* voice) { ChangePause(voice, false); }
void Audio_PauseSound(int32_t soundOrVoice) { ChangePauseOf(soundOrVoice, true); }
void Audio_ResumeSound(int32_t soundOrVoice) { ChangePauseOf(soundOrVoice, false); }
void Audio_PauseAll() { ChangePauseAll(true); }
void Audio_ResumeAll() { ChangePauseAll(false); }

// A paused voice counts as playing. A stream counts for as long as its voice is active, whatever
// its source state, so gaps between its buffers do not look like the end.
bool Audio_IsVoicePlaying(const AudioVoice* voice) {
    if (!voice || !voice->active) return false;
    const AudioSound* sound = Audio_GetSound(voice->soundId);
    if (!sound) return false;
    if (sound->Streaming()) return true;
    const ALint state = Audio_SourceState(*voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Streamed voices are judged by their source too, unlike in Audio_IsVoicePlaying. A paused voice
// gets true from both.
bool Audio_IsVoicePaused(const AudioVoice* voice) {
    return voice && voice->active && Audio_SourceState(*voice) == AL_PAUSED;
}

bool Audio_IsPlaying(int32_t soundOrVoice) {
    if (!Audio_EngineOn()) return false;
    return AnyVoiceOf(soundOrVoice, [](AudioVoice& voice) { return Audio_IsVoicePlaying(&voice); });
}

bool Audio_IsPaused(int32_t soundOrVoice) {
    if (!Audio_EngineOn()) return false;
    return AnyVoiceOf(soundOrVoice, [](AudioVoice& voice) { return Audio_IsVoicePaused(&voice); });
}

// A voice id exists while its voice plays or is paused. A sound id is looked up in the sounds
// table alone, so an id past its end gives false.
bool Audio_Exists(int32_t soundOrVoice) {
    if (g_Audio.audioOff) return false;
    if (soundOrVoice >= AUDIO_VOICE_BASE) return Audio_IsVoicePlaying(Audio_FindVoice(soundOrVoice));
    return soundOrVoice >= 0 && size_t(soundOrVoice) < g_Audio.sounds.size() && g_Audio.sounds[size_t(soundOrVoice)];
}

int32_t Audio_GetType(int32_t soundId) {
    const AudioSound* sound = g_Audio.audioOff ? nullptr : Audio_GetSound(soundId);
    if (!sound) return -1;
    // Goes by the streamed flag and not by Streaming(), which Audio_StartVoice uses to choose the
    // path. With audio off or no such sound the answer is -1.
    return sound->streamed ? 1 : 0;
}

int32_t Audio_GetVoiceListenerMask(int32_t voiceId) {
    // A sound id is refused here, and like an ended or soft-stopped voice it gives the mask 1.
    const AudioVoice* voice = Audio_EngineOn() && voiceId >= AUDIO_VOICE_BASE ? Audio_FindVoice(voiceId) : nullptr;
    return voice ? voice->listenerMask : 1;
}

void Audio_SetVoiceListenerMask(int32_t voiceId, int32_t mask) {
    AudioVoice* voice = Audio_EngineOn() && voiceId >= AUDIO_VOICE_BASE ? Audio_FindVoice(voiceId) : nullptr;
    // Only the voice's record changes; Audio_StartVoice hands the mask to the streaming layer when
    // a stream starts.
    if (voice) voice->listenerMask = mask;
}
