// Voices: one playing instance of a sound on one OpenAL source; voice i always uses source i.
// A voice is found for a new sound by reusing a finished one, by adding one while there are
// fewer voices than sources, or by stealing the voice of lowest priority strictly below the new
// sound's. Scripts name a whole sound (an id below 400000) or one voice (its voice id, handed out
// from 400001 upward and never reused); operations on a sound act on every voice playing it.
//
// A soft stop silences a voice at once and leaves it counting down; the frame tick hard-stops it
// one frame later. A hard stop ends it at once (a streamed voice ends when the streaming layer
// says its channel stopped).
#pragma once
#include <cstdint>

struct AudioEmitter;
struct AudioSound;

struct AudioVoice {
    explicit AudioVoice(int32_t mask) : listenerMask(mask) {}

    bool loop = false;
    bool active = false;        // holds a started sound
    int32_t stopCountdown = 0;  // 1 after a soft stop; the tick hard-stops at 2
    bool streamed = false;      // its sound is played by the streaming layer
    bool ended = false;         // hard-stopped, not yet reset
    int32_t sourceIndex = -1;   // also its index in the voice table
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float gainFadeStep = 0.0f;
    int32_t gainFadeFrames = 0;
    int32_t syncGroup = -1;  // voices of the engine are never in a sync group
    int32_t listenerMask;
    AudioEmitter* emitter = nullptr;
};

// Whether a sound may play now: it has a record and its audio group is loaded. A refusal is said
// on the console ("Error: no sound exists for soundid %d", "%s: Audio Group %d is not loaded").
enum class AudioPlayable { Yes, NoSound, GroupNotLoaded };
AudioPlayable Audio_CheckPlayable(int32_t soundId, const AudioSound* sound);

AudioVoice* Audio_AllocateVoice(int32_t soundId, float priority);
bool Audio_StartVoice(AudioSound& sound, AudioVoice& voice);

// The play paths: the voice id, also when the sound could not start (its voice then stays
// inactive); -1 when the engine is off or no voice can be had; 0 when the id names no sound. A
// sound of an audio group that is not loaded gives -1 here and 0 from the other two.
int32_t Audio_PlaySoundSimple(int32_t soundId, float priority, int32_t loop);
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float falloffReference, float falloffMax,
                          float falloffFactor, int32_t loop, float priority);
int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, int32_t loop, float priority);

// The active voice of that id that is not counting down.
AudioVoice* Audio_FindVoice(int32_t voiceId);
// The first voice of the sound that is not counting down, active or not.
AudioVoice* Audio_FindSoundVoice(int32_t soundId);

void Audio_StopVoice(AudioVoice* voice, bool hard);
void Audio_ResetVoice(AudioVoice& voice);
// Soft stops, of every voice of a sound or of one voice.
void Audio_StopSound(int32_t soundOrVoice);
void Audio_StopAll(bool hard);

void Audio_PauseVoice(AudioVoice* voice);
void Audio_ResumeVoice(AudioVoice* voice);
void Audio_PauseSound(int32_t soundOrVoice);
void Audio_ResumeSound(int32_t soundOrVoice);
void Audio_PauseAll();
void Audio_ResumeAll();

bool Audio_IsVoicePlaying(const AudioVoice* voice);
bool Audio_IsVoicePaused(const AudioVoice* voice);
bool Audio_IsPlaying(int32_t soundOrVoice);
bool Audio_IsPaused(int32_t soundOrVoice);
// A sound asset with a record, or a voice that plays.
bool Audio_Exists(int32_t soundOrVoice);
// 1 streamed, 0 not, -1 no sound.
int32_t Audio_GetType(int32_t soundId);
int32_t Audio_GetVoiceListenerMask(int32_t voiceId);
void Audio_SetVoiceListenerMask(int32_t voiceId, int32_t mask);
