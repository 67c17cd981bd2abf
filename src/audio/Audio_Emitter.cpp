/*
 * Keeps the script-made emitters and the single listener in g_Audio, and forwards to OpenAL the
 * settings that apply at once. Script calls go through small lookup helpers that turn a handle
 * into a pointer or null, and a null ends the call with a neutral result. Emitters and voices
 * point at each other: AddVoice and RemoveVoice maintain both ends. Freeing an emitter only marks
 * it inactive, so its object and address remain for voices that still refer to it.
 */
#include "audio/Audio_Emitter.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "audio/Audio_Engine.h"
#include "core/Console.h"
#include "data/DS_Map.h"

namespace {

constexpr size_t kEmitterGrowth = 8;

// Indexed directly by the script's model number, so the order is part of the script interface.
constexpr ALenum kDistanceModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

// The emitter of a script's handle: inside the table and constructed.
AudioEmitter* EmitterOf(int32_t index) {
    return index >= 0 && size_t(index) < g_Audio.emitters.size() ? g_Audio.emitters[size_t(index)].get() : nullptr;
}

// Setters need the new-audio switch and an emitter at the index.
AudioEmitter* EmitterToChange(int32_t index) { return g_Audio.newAudio ? EmitterOf(index) : nullptr; }

// Gain and pitch need the engine on and a value that is a number and not negative.
AudioEmitter* EmitterToScale(int32_t index, float value) {
    // Stricter than EmitterToChange, as audioOff refuses too. Zero passes.
    return Audio_EngineOn() && !std::isnan(value) && value >= 0.0f ? EmitterOf(index) : nullptr;
}

AudioListener* ListenerOf(int32_t index) { return index == 0 ? g_Audio.listener.get() : nullptr; }

// `failure` is a printf format: Audio_ReportError fills its %d with the OpenAL error code.
void ApplyVector(ALenum parameter, AudioVector v, const char* failure) {
    alListener3f(parameter, v.x, v.y, v.z);
    Audio_ReportError(failure);
}

// A voice on the emitter that still has a sound on its source.
bool Audible(const AudioVoice* voice) {
    // A voice whose stop countdown is running counts as already stopping, and a negative
    // sourceIndex means it has no source to act on.
    return voice && voice->active && voice->stopCountdown == 0 && voice->sourceIndex >= 0;
}

}  // namespace

// The assignment also clears `active`. Voices in the old list are not visited, so their own
// emitter links stay as they were.
void AudioEmitter::Reset(int32_t mask) {
    *this = AudioEmitter(mask);
}

// The mask is copied once, here: a later Audio_SetEmitterListenerMask changes only the emitter's
// own field.
void AudioEmitter::AddVoice(AudioVoice& voice) {
    voice.emitter = this;
    voice.listenerMask = listenerMask;
    // Reusing slots keeps the list from growing with every sound played. In {playing, empty, idle}
    // the new voice takes slot 1; only a list full of active voices is extended.
    const auto slot = std::find_if(voices.begin(), voices.end(), [](const AudioVoice* v) { return !v || !v->active; });
    if (slot != voices.end()) *slot = &voice;
    else voices.push_back(&voice);
}

void AudioEmitter::RemoveVoice(AudioVoice& voice) {
    const auto slot = std::find(voices.begin(), voices.end(), &voice);
    // The slot is nulled, not erased, so loops that go by index stay valid. A voice whose slot
    // AddVoice has since given to another is not found, and then only its link is cleared.
    if (slot != voices.end()) *slot = nullptr;
    voice.emitter = nullptr;
}

void AudioListener::Apply() const {
    if (!alcGetCurrentContext()) return;
    ApplyVector(AL_POSITION, position, "Error setting listener position %d\n");
    ApplyVector(AL_VELOCITY, velocity, "Error setting listener velocity %d\n");
    // OpenAL takes the orientation as six floats, the "at" vector first and then "up".
    const float orientation[6] = {lookAt.x, lookAt.y, lookAt.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_ReportError("Error setting listener orientation %d\n");
}

void AudioListener::SetGain(float value) {
    gain = value;
    alListenerf(AL_GAIN, value);
}

// Takes the lowest slot that is null or inactive. From an empty table the first call grows it to 8
// slots and returns 0, the second constructs slot 1, and the ninth, if none was freed, grows it to
// 16 and returns 8.
int32_t Audio_CreateEmitter() {
    if (!g_Audio.newAudio) return -1;
    const int32_t mask = g_Audio.defaultListenerMask;
    for (size_t i = 0; i < g_Audio.emitters.size(); ++i) {
        auto& slot = g_Audio.emitters[i];
        if (!slot) slot = std::make_unique<AudioEmitter>(mask);
        // A freed emitter is taken again as it was left.
        if (!slot->active) {
            slot->active = true;
            return int32_t(i);
        }
    }
    const size_t index = g_Audio.emitters.size();
    // Growing moves only the owning pointers; the emitters stay at their addresses, so the voices'
    // emitter links remain valid. The other new slots stay null until a later call needs them.
    g_Audio.emitters.resize(index + kEmitterGrowth);
    g_Audio.emitters[index] = std::make_unique<AudioEmitter>(mask);
    g_Audio.emitters[index]->active = true;
    return int32_t(index);
}

void Audio_FreeEmitter(int32_t index) {
    AudioEmitter* emitter = EmitterToChange(index);
    if (!emitter) return;
    const size_t count = emitter->voices.size();
    // Goes by index with the count taken beforehand, so a slot emptied or a list extended while a
    // voice is being stopped does not upset the loop.
    for (size_t i = 0; i < count; ++i) {
        const AudioVoice* voice = emitter->voices[i];
        if (Audible(voice)) Audio_StopSound(voice->voiceId);
    }
    emitter->active = false;
}

// The check on `active` matters here: the setters and getters do not make it and still accept a
// freed emitter.
bool Audio_EmitterExists(int32_t index) {
    const AudioEmitter* emitter = g_Audio.audioOff ? nullptr : EmitterOf(index);
    return emitter && emitter->active;
}

void Audio_SetEmitterPosition(int32_t index, AudioVector position) {
    if (AudioEmitter* emitter = EmitterToChange(index)) emitter->position = position;
}

void Audio_SetEmitterVelocity(int32_t index, AudioVector velocity) {
    if (AudioEmitter* emitter = EmitterToChange(index)) emitter->velocity = velocity;
}

// Uses the setters' lookup, so a bad handle or a clear new-audio switch reads as the zero vector.
AudioVector Audio_GetEmitterPosition(int32_t index) {
    const AudioEmitter* emitter = EmitterToChange(index);
    return emitter ? emitter->position : AudioVector{};
}

AudioVector Audio_GetEmitterVelocity(int32_t index) {
    const AudioEmitter* emitter = EmitterToChange(index);
    return emitter ? emitter->velocity : AudioVector{};
}

void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor) {
    AudioEmitter* emitter = EmitterToChange(index);
    if (!emitter) return;
    emitter->falloffReference = reference;
    emitter->falloffMax = maximum;
    emitter->falloffFactor = factor;
    // The fields above serve voices that start later; sources already playing need the new values
    // pushed to them.
    for (const AudioVoice* voice : emitter->voices) {
        if (!Audio_IsVoicePlaying(voice)) continue;
        const ALuint source = Audio_Source(*voice);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        // One check covers the three calls, since OpenAL holds the first error until it is read.
        Audio_ReportError("Error updating emitter\n");
    }
}

void Audio_SetEmitterGain(int32_t index, float gain) {
    // The tick multiplies it into its voices' gains.
    if (AudioEmitter* emitter = EmitterToScale(index, gain)) emitter->gain = gain;
}

void Audio_SetEmitterPitch(int32_t index, float pitch) {
    AudioEmitter* emitter = EmitterToScale(index, pitch);
    if (!emitter) return;
    emitter->pitch = pitch;
    for (const AudioVoice* voice : emitter->voices) {
        const AudioSound* sound = Audible(voice) ? Audio_GetSound(voice->soundId) : nullptr;
        // Computed from the sound's own pitch, not the source's current one, so repeated calls do
        // not build up: a sound at 1.5 on an emitter at 2 plays at 3 however often this is set.
        if (sound) alSourcef(Audio_Source(*voice), AL_PITCH, sound->pitch * pitch);
    }
}

float Audio_GetEmitterGain(int32_t index) {
    const AudioEmitter* emitter = EmitterToChange(index);
    return emitter ? emitter->gain : 0.0f;
}

// The fallback is 1, the factor that leaves a pitch unchanged.
float Audio_GetEmitterPitch(int32_t index) {
    const AudioEmitter* emitter = EmitterToChange(index);
    return emitter ? emitter->pitch : 1.0f;
}

int32_t Audio_GetEmitterListenerMask(int32_t index) {
    const AudioEmitter* emitter = EmitterToChange(index);
    return emitter ? emitter->listenerMask : 1;
}

void Audio_SetEmitterListenerMask(int32_t index, int32_t mask) {
    if (AudioEmitter* emitter = EmitterToChange(index)) emitter->listenerMask = mask;
}

void Audio_SetListenerPosition(int32_t index, AudioVector position) {
    if (AudioListener* listener = ListenerOf(index)) listener->position = position;
}

void Audio_SetListenerVelocity(int32_t index, AudioVector velocity) {
    if (AudioListener* listener = ListenerOf(index)) listener->velocity = velocity;
}

// The vectors need not be normalised, but OpenAL leaves the result undefined when they are
// parallel, and they are stored here unchecked.
void Audio_SetListenerOrientation(int32_t index, AudioVector lookAt, AudioVector up) {
    if (AudioListener* listener = ListenerOf(index)) {
        listener->lookAt = lookAt;
        listener->up = up;
    }
}

int32_t Audio_GetListenerData(int32_t index) {
    const AudioListener* l = ListenerOf(index);
    if (!l) return -1;
    // Each item is a key, a number and a text; the text is null for numeric values.
    return DS_CreateMapFromPairs({{"x", l->position.x, nullptr},
                                  {"y", l->position.y, nullptr},
                                  {"z", l->position.z, nullptr},
                                  {"vx", l->velocity.x, nullptr},
                                  {"vy", l->velocity.y, nullptr},
                                  {"vz", l->velocity.z, nullptr},
                                  {"lookat_x", l->lookAt.x, nullptr},
                                  {"lookat_y", l->lookAt.y, nullptr},
                                  {"lookat_z", l->lookAt.z, nullptr},
                                  {"up_x", l->up.x, nullptr},
                                  {"up_y", l->up.y, nullptr},
                                  {"up_z", l->up.z, nullptr}});
}

void Audio_SetMasterGain(int32_t index, float gain) {
    AudioListener* listener = Audio_EngineOn() ? ListenerOf(index) : nullptr;
    // Testing for > 0 also catches NaN, which fails every comparison; a test for < 0 would let it
    // through.
    if (listener) listener->SetGain(gain > 0.0f ? gain : 0.0f);  // negative (or not a number): 0
}

// Returns the stored value without asking OpenAL; before the listener exists it is 0, not the
// field's default of 1.
float Audio_GetMasterGain(int32_t index) {
    const AudioListener* listener = ListenerOf(index);
    return listener ? listener->gain : 0.0f;
}

int32_t Audio_GetListenerMask() { return g_Audio.defaultListenerMask; }
// Affects emitters constructed afterwards; existing ones, including freed ones taken again, keep
// their mask.
void Audio_SetListenerMask(int32_t mask) { g_Audio.defaultListenerMask = mask; }

// Fixed values that need no listener object, so unlike Audio_GetListenerData this also answers
// before the engine has started.
int32_t Audio_GetListenerInfo(int32_t index) {
    if (index != 0) return -1;
    return DS_CreateMapFromPairs({{"name", 0.0, "default"}, {"mask", 1.0, nullptr}, {"index", 0.0, nullptr}});
}

int32_t Audio_GetListenerCount() { return 1; }

// Audio_Init clears newAudio when audio is off, so the answer is then 0 whatever the image chose.
int32_t Audio_GetSystem() { return g_Audio.newAudio ? 1 : 0; }

void Audio_SetFalloffModel(int32_t model) {
    if (g_Audio.audioOff) return;
    // Guards the array index: with seven models, 0 to 6 pass, and any other number leaves the
    // current model in force.
    if (model < 0 || model >= int32_t(std::size(kDistanceModels))) {
        dbg_printf("Attempting to set audio falloff to unknown model\n");
        return;
    }
    // The model belongs to the context, so it changes the falloff of every source, not just one
    // emitter's.
    alDistanceModel(kDistanceModels[model]);
}
