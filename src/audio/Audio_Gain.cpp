/*
 * Turns gain, pitch and track position requests into record changes and OpenAL calls, and answers
 * questions about them. An id from AUDIO_VOICE_BASE up names a live voice, a lower one a sound or
 * a queue. A timed gain change just stores a step and a frame count in the record, while an
 * immediate one stores the value, ends a running fade and pushes the combined gain to the sources
 * it touches. Lengths are worked out on demand and kept in the sound record. The place of a
 * streamed voice is rebuilt from the streaming channel's refill count, as its source knows about
 * the queued buffers alone.
 */
#include "audio/Audio_Gain.h"

#include <algorithm>
#include <cmath>

#include "audio/Audio_Engine.h"
#include "audio/Audio_OggStream.h"
#include "core/Console.h"
#include "core/Timing_Clock.h"
#include "image/Image_Data.h"

namespace {

constexpr int32_t kFramesWithoutRoom = 30;

// The fade's step and length on a sound or a voice.
template <typename Fading>
void StartFade(Fading& fading, float gain, int32_t milliseconds) {
    // The gain itself stays as it is here. Fading from 1.0 to 0.25 over 500 ms at 30 frames a
    // second gives 500 / 33 = 15 frames and a step of -0.75 / 15 = -0.05. The frame count is at
    // least 1, so the division holds.
    const int32_t frames = Audio_FadeFrames(milliseconds);
    fading.gainFadeStep = (gain - fading.gain) / float(frames);
    fading.gainFadeFrames = frames;
}

// A voice whose stop countdown is running does not count, so a gain change leaves its source
// alone. A negative source index means there is no source to address.
bool Sounding(const AudioVoice& voice) { return voice.active && voice.stopCountdown == 0 && voice.sourceIndex >= 0; }

float EmitterPitch(const AudioVoice& voice) { return voice.emitter ? voice.emitter->pitch : 1.0f; }

// A sound's value, or a live voice's own; `none` without one or with the engine not in use.
template <float AudioSound::*kSound, float AudioVoice::*kVoice>
float OwnValue(int32_t id, float none) {
    if (!g_Audio.newAudio) return none;
    if (id >= AUDIO_VOICE_BASE) {
        const AudioVoice* voice = Audio_FindVoice(id);
        return voice ? voice->*kVoice : none;
    }
    const AudioSound* sound = Audio_GetSound(id);
    return sound ? sound->*kSound : none;
}

}  // namespace

void Audio_SetRoomSpeedQuery(int32_t (*query)()) { g_Audio.roomSpeed = query; }

int32_t Audio_FrameRate() {
    if (Runner_Image().version2) return int32_t(g_GameTimer.GetRate());
    // Without an installed query the speed counts as -1, the same as being outside rooms. A speed
    // of 0 is passed on as it is, so callers must not divide by the result unchecked.
    const int32_t speed = g_Audio.roomSpeed ? g_Audio.roomSpeed() : -1;
    return speed < 0 ? kFramesWithoutRoom : speed;
}

int32_t Audio_FadeFrames(int32_t milliseconds) {
    // The inner limit keeps a rate of 0 from dividing by zero, the outer one keeps rates above
    // 1000 from giving 0 ms per frame. The division drops the fraction: at 60 frames a second a
    // frame counts as 16 ms, so a fade of 1000 ms takes 62 frames.
    const int32_t perFrame = std::max(1000 / std::max(Audio_FrameRate(), 1), 1);
    return std::max(milliseconds / perFrame, 1);
}

float Audio_EffectiveGain(const AudioVoice& voice) {
    const float emitter = voice.emitter ? voice.emitter->gain : 1.0f;
    // A missing sound record contributes a factor of 1, so the product then rests on voice and
    // emitter. For example 0.5 x 0.8 x 1 plays at 0.4.
    return voice.gain * Audio_GetSoundGain(voice.soundId) * emitter;
}

void Audio_SoundGain(int32_t id, float gain, int32_t milliseconds) {
    if (!Audio_EngineOn()) return;
    gain = std::max(gain, 0.0f);
    if (id >= AUDIO_VOICE_BASE) {
        if (AudioVoice* voice = Audio_FindVoice(id)) Audio_SetVoiceGain(*voice, gain, milliseconds);
        return;
    }
    AudioSound* sound = Audio_GetSound(id);
    if (!sound) return;
    if (milliseconds != 0) {
        StartFade(*sound, gain, milliseconds);
    } else if (gain != sound->gain || sound->gainFadeFrames > 0) {
        // A running fade counts as a change even when the gain already equals the target, or it
        // would carry on past the value just set. The record is written before the push because
        // the push recomputes the product from it.
        sound->gain = gain;
        sound->gainFadeFrames = 0;
        Audio_ApplySoundGain(id);
    }
}

void Audio_SetVoiceGain(AudioVoice& voice, float gain, int32_t milliseconds) {
    if (g_Audio.audioOff) return;
    gain = std::max(gain, 0.0f);
    if (milliseconds != 0) {
        StartFade(voice, gain, milliseconds);
    } else if (gain != voice.gain || voice.gainFadeFrames > 0) {
        voice.gain = gain;
        voice.gainFadeFrames = 0;
        Audio_ApplyVoiceGain(voice);
    }
}

void Audio_ApplyVoiceGain(const AudioVoice& voice) {
    if (Sounding(voice)) alSourcef(Audio_Source(voice), AL_GAIN, Audio_EffectiveGain(voice));
}

void Audio_ApplySoundGain(int32_t soundId) {
    for (const auto& voice : g_Audio.voices)
        if (voice->soundId == soundId) Audio_ApplyVoiceGain(*voice);
}

float Audio_GetSoundGain(int32_t soundId) {
    const AudioSound* sound = g_Audio.audioOff ? nullptr : Audio_GetSound(soundId);
    return sound ? sound->gain : 1.0f;
}

// An unknown id gives 0 here but 1 from Audio_GetSoundGain, so this result is no substitute for
// that one as a factor.
float Audio_GetGain(int32_t id) { return OwnValue<&AudioSound::gain, &AudioVoice::gain>(id, 0.0f); }

void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds) {
    // A sound's slot in the table is its id, which is why the index can be handed on. Empty slots
    // are skipped.
    for (size_t i = 0; i < g_Audio.sounds.size(); ++i)
        if (g_Audio.sounds[i] && g_Audio.sounds[i]->group == group) Audio_SoundGain(int32_t(i), gain, milliseconds);
}

void Audio_SetPitch(int32_t id, float pitch) {
    if (!Audio_EngineOn()) return;
    pitch = std::clamp(pitch, AUDIO_PITCH_MIN, AUDIO_PITCH_MAX);
    if (id >= AUDIO_VOICE_BASE) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        // A voice's own pitch reaches the source as given, without the sound's or the emitter's
        // factor.
        voice->pitch = pitch;
        if (voice->sourceIndex >= 0) alSourcef(Audio_Source(*voice), AL_PITCH, pitch);
        return;
    }
    if (AudioSound* sound = Audio_GetSound(id)) sound->pitch = pitch;
    // Voices already playing take the new pitch times their emitter's, which replaces at the
    // source any pitch set on the voice itself. The voice records keep their own value.
    for (const auto& voice : g_Audio.voices)
        if (voice->soundId == id && voice->active && voice->stopCountdown == 0)
            alSourcef(Audio_Source(*voice), AL_PITCH, pitch * EmitterPitch(*voice));
}

float Audio_GetPitch(int32_t id) { return OwnValue<&AudioSound::pitch, &AudioVoice::pitch>(id, 1.0f); }

namespace {

// The length of a sound's OpenAL buffer from its size and format; -1 when OpenAL cannot tell.
float BufferLength(ALuint buffer) {
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    // A query that fails leaves its zero in place, so this check catches it too. It also guards
    // the divisions below, since fewer than 8 bits would make bits / 8 zero.
    if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
    // With 176400 bytes, 2 channels and 16 bits this is 176400 / 2 / 2 = 44100 samples, or one
    // second at 44100 Hz.
    const ALint samples = size / channels / (bits / 8);
    return float(samples) / float(frequency);
}

// The sound a sound id or a live voice id names.
AudioSound* SoundOf(int32_t id) {
    if (id < AUDIO_VOICE_BASE) return Audio_GetSound(id);
    const AudioVoice* voice = Audio_FindVoice(id);
    return voice ? Audio_GetSound(voice->soundId) : nullptr;
}

// Where a streamed voice is: the buffers its channel has played since it started or seeked, what
// its source has played of the queued ones, and the place it started from.
float StreamedPosition(const AudioVoice& voice, AudioSound& sound) {
    if (voice.ended) return 0.0f;
    // The rate is read from the stream the first time it is needed. If that fails it stays at 0
    // and the position is given as 0.
    if (sound.sampleRate <= 0) COggAudio::GetSoundInfo(sound);
    ALint played = 0;
    alGetSourcei(Audio_Source(voice), AL_SAMPLE_OFFSET, &played);
    Audio_CheckError("Audio_GetTrackPos");
    const SOggChannel* channel = g_OggAudio.FindChannel(voice.sourceIndex, voice.syncGroup);
    if (!channel || sound.sampleRate <= 0) return 0.0f;
    // A stream of more than two channels plays as stereo.
    const int32_t frameBytes = std::min(sound.channels, 2) * 2;
    // Each refill stands for one half buffer of frames, at 2 bytes a frame for mono and 4 for
    // stereo.
    const double frames = double(OGG_HALF_BYTES / frameBytes) * channel->refillCount.load() + played;
    float position = float(frames / sound.sampleRate) + channel->seekSeconds.load();
    // A looping sound of 10 s at a computed 23 s is reported at 3 s, one that does not loop at its
    // full 10 s. A length of 0 means unknown and leaves the position as computed.
    if (position > sound.length && sound.length > 0.0f)
        position = voice.loop ? std::fmod(position, sound.length) : sound.length;
    return position;
}

}  // namespace

float Audio_GetSoundLength(int32_t id) {
    if (!Audio_EngineOn()) return -1.0f;
    AudioSound* sound = SoundOf(id);
    if (!sound) return -1.0f;
    if (sound->length >= 0.0f) return sound->length;
    if (sound->Streaming()) {
        COggAudio::GetSoundInfo(*sound);
        return sound->length;
    }
    if (sound->alBuffer == AUDIO_NO_BUFFER) return sound->length;
    const float length = BufferLength(sound->alBuffer);
    // A failed measurement is not stored, so the next call tries again.
    if (length >= 0.0f) sound->length = length;
    return length;
}

void Audio_SetTrackPos(int32_t id, float seconds) {
    seconds = std::max(seconds, 0.0f);
    if (Audio_IsQueueId(id)) {
        dbg_printf("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < AUDIO_VOICE_BASE) {
        AudioSound* sound = id >= 0 ? Audio_GetSound(id) : nullptr;
        // A start at or past the end is ignored rather than clamped, and so is one for a sound
        // whose length is unknown, because -1 fails the comparison.
        if (sound && seconds < Audio_GetSoundLength(id)) sound->startPosition = seconds;
        return;
    }
    AudioVoice* voice = Audio_FindVoice(id);
    const AudioSound* sound = voice ? Audio_GetSound(voice->soundId) : nullptr;
    if (!sound) return;
    if (sound->Streaming()) {
        g_OggAudio.SetVoicePosition(voice->sourceIndex, seconds);
    } else if (Audio_IsVoicePlaying(voice)) {
        alSourcef(Audio_Source(*voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
    }
}

float Audio_GetTrackPos(int32_t id) {
    if (id < 0) return 0.0f;
    const AudioVoice* voice = nullptr;
    if (id >= AUDIO_VOICE_BASE) {
        voice = Audio_FindVoice(id);
    } else if (Audio_IsQueueId(id)) {
        // A queue has no start position of its own, so the voice playing it is asked.
        voice = Audio_FindSoundVoice(id);
    } else {
        const AudioSound* sound = Audio_GetSound(id);
        return sound ? sound->startPosition : 0.0f;
    }
    AudioSound* sound = voice ? Audio_GetSound(voice->soundId) : nullptr;
    if (!sound) return 0.0f;
    if (sound->Streaming()) return StreamedPosition(*voice, *sound);
    float seconds = 0.0f;
    alGetSourcef(Audio_Source(*voice), AL_SEC_OFFSET, &seconds);
    return seconds;
}
