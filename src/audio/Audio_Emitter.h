// Positional sound: script-made emitters that voices play on, the one OpenAL listener with the
// master gain, and the falloff model (OpenAL's global distance model). An emitter's position,
// velocity and falloff are copied to the sources of its voices, its gain and pitch multiply
// theirs. Position and velocity changes of emitters and the listener reach OpenAL at the next
// frame tick; falloff, pitch, master gain and the model apply at once.
#pragma once
#include <cstdint>
#include <vector>

struct AudioVoice;

struct AudioVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const AudioVector&) const = default;
};

struct AudioEmitter {
    explicit AudioEmitter(int32_t mask) : listenerMask(mask) {}
    // The defaults again, with an empty voice list.
    void Reset(int32_t mask);
    // The voice plays on this emitter: it takes the emitter and its listener mask, and the first
    // slot of the list that is empty or holds an idle voice.
    void AddVoice(AudioVoice& voice);
    // Empties the voice's slot (the list keeps its length) and clears the voice's link.
    void RemoveVoice(AudioVoice& voice);

    AudioVector position;
    AudioVector velocity;
    bool active = false;  // a script owns it
    float falloffReference = 100.0f;
    float falloffMax = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    int32_t listenerMask;
    std::vector<AudioVoice*> voices;  // may hold empty slots and idle voices
};

struct AudioListener {
    AudioVector position;
    AudioVector velocity;
    AudioVector lookAt{0.0f, 0.0f, -1.0f};
    AudioVector up{0.0f, 0.0f, 1.0f};
    float gain = 1.0f;  // the master gain

    // Position, velocity and orientation to OpenAL; nothing without a current context.
    void Apply() const;
    void SetGain(float value);
};

// Emitters, by their index in the emitter table.
int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t index);
bool Audio_EmitterExists(int32_t index);
void Audio_SetEmitterPosition(int32_t index, AudioVector position);
void Audio_SetEmitterVelocity(int32_t index, AudioVector velocity);
AudioVector Audio_GetEmitterPosition(int32_t index);
AudioVector Audio_GetEmitterVelocity(int32_t index);
void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor);
void Audio_SetEmitterGain(int32_t index, float gain);
void Audio_SetEmitterPitch(int32_t index, float pitch);
float Audio_GetEmitterGain(int32_t index);
float Audio_GetEmitterPitch(int32_t index);
int32_t Audio_GetEmitterListenerMask(int32_t index);
void Audio_SetEmitterListenerMask(int32_t index, int32_t mask);

// The listener: only index 0 exists, and only once the engine has started.
void Audio_SetListenerPosition(int32_t index, AudioVector position);
void Audio_SetListenerVelocity(int32_t index, AudioVector velocity);
void Audio_SetListenerOrientation(int32_t index, AudioVector lookAt, AudioVector up);
// A new ds map of the listener's fields, or -1.
int32_t Audio_GetListenerData(int32_t index);
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);
int32_t Audio_GetListenerMask();
void Audio_SetListenerMask(int32_t mask);
// A new ds map {"name", "mask", "index"} for listener 0, or -1.
int32_t Audio_GetListenerInfo(int32_t index);
int32_t Audio_GetListenerCount();
// 1 when the data image selected this engine, else 0.
int32_t Audio_GetSystem();

// 0 none, 1 inverse distance (the start-up model), 2 inverse clamped, 3 linear, 4 linear clamped,
// 5 exponent, 6 exponent clamped.
void Audio_SetFalloffModel(int32_t model);
