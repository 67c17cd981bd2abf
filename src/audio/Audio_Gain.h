// Gain, pitch, length and track position of whole sounds and of single voices. A sound's values
// hold for every later voice of it; a voice's own die with it. What a source plays at is
//   gain  = the voice's gain x the sound's gain x the emitter's gain (when on an emitter),
//   pitch = the sound's pitch x the emitter's pitch, or a pitch set on the voice itself.
// A fade moves a gain once per frame tick over a whole number of frames: a time in milliseconds
// becomes frames at the game's current frame rate. Fades stay within 0..1; a gain set at once may
// go above 1.
//
// Main thread only. The streamed voices' positions come from the streaming threads' refill counts,
// which are read without a lock.
#pragma once
#include <cstdint>

struct AudioVoice;

// Pitches are kept within this range.
inline constexpr float AUDIO_PITCH_MIN = 0.0039f;
inline constexpr float AUDIO_PITCH_MAX = 256.0f;

// The speed of the room the game is in, or -1 outside rooms; the runner installs it. Without it
// fades run as if there were no room.
void Audio_SetRoomSpeedQuery(int32_t (*query)());
// The frame rate fades count in: the game-speed timer's for newer images, else the room's speed,
// else 30.
int32_t Audio_FrameRate();
// The frames a fade of `milliseconds` takes: the frame rate (the game-speed timer's for newer
// images, else the room's speed, else 30) as whole milliseconds per frame, at least one frame.
int32_t Audio_FadeFrames(int32_t milliseconds);

// The gain the voice's source plays at.
float Audio_EffectiveGain(const AudioVoice& voice);

// Fades a sound's or a voice's gain to `gain` over `milliseconds`, or sets it at once for 0.
void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds);
void Audio_SetVoiceGain(AudioVoice& voice, float gain, int32_t milliseconds);
// Pushes the effective gain to a sounding voice's source; to every voice of a sound.
void Audio_ApplyVoiceGain(const AudioVoice& voice);
void Audio_ApplySoundGain(int32_t soundId);
// A sound's own gain; 1 without a record or with audio off.
float Audio_GetSoundGain(int32_t soundId);
// A sound's gain, or a voice's own; 0 for none or with the engine not in use.
float Audio_GetGain(int32_t id);
// Fades the gain of every sound of an audio group.
void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds);

void Audio_SetPitch(int32_t id, float pitch);
// A sound's pitch, or a voice's own; 1 for none or with the engine not in use.
float Audio_GetPitch(int32_t id);

// Seconds; -1 for none, with the engine off, or when OpenAL cannot tell.
float Audio_GetSoundLength(int32_t id);
// A sound's start position for new voices, or where a playing voice is moved to.
void Audio_SetTrackPos(int32_t id, float seconds);
// Seconds: a voice's place in its sound, or a sound's start position; 0 for none.
float Audio_GetTrackPos(int32_t id);
