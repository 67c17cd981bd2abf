/*
 * Runs the engine's per-frame work from one constant table of named functions, which Audio_Tick
 * walks and Audio_TickSteps hands out for looking at or running steps singly. The steps pass
 * nothing to each other directly: they meet in g_Audio and g_OggAudio, so the table's order is
 * what ties them together. Sound fades move before StepVoices works out the voices' gains, and
 * StepVoices makes its hard stops before FollowEmitters looks for voices that no longer play.
 */
#include "audio/Audio_Tick.h"

#include <algorithm>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Engine.h"
#include "audio/Audio_Gain.h"
#include "audio/Audio_OggStream.h"

namespace {

// One frame of a fade on a sound or a voice, kept within 0..1.
template <typename Fading>
void StepFade(Fading& fading) {
    // With no frames left the gain stays as it is. A gain of 0.2 with step 0.1 and 3 frames goes
    // to 0.3, 0.4, 0.5 and then rests.
    if (fading.gainFadeFrames <= 0) return;
    fading.gain = std::clamp(fading.gain + fading.gainFadeStep, 0.0f, 1.0f);
    --fading.gainFadeFrames;
}

void ApplyListener() {
    if (g_Audio.listener) g_Audio.listener->Apply();
}

void ReportErrorAtStart() { Audio_CheckError("Audio_Tick Start"); }
void ReportErrorAtEnd() { Audio_CheckError("Audio_Tick End"); }

void UpdateStreams() { g_OggAudio.Update(g_Audio.voices); }

// Streams are not faded.
void StepSoundFades() {
    for (auto* table : {&g_Audio.sounds, &g_Audio.bufferSounds, &g_Audio.queues})
        for (const auto& sound : *table)
            if (sound) StepFade(*sound);
}

// A soft-stopped voice is hard-stopped at the tick after the stop; the countdown is cleared at the
// one after that, when a streamed voice is still waiting for its channel.
void StepVoices() {
    const size_t count = g_Audio.voices.size();
    // The count is taken once and voices are reached by index, so a voice appended meanwhile would
    // wait for the next tick.
    for (size_t i = 0; i < count; ++i) {
        AudioVoice& voice = *g_Audio.voices[i];
        if (!voice.active) continue;
        if (voice.stopCountdown != 0) {
            // A soft stop leaves 1, which becomes 2 here and brings the hard stop.
            // Audio_ResetVoice then zeroes it for a plain voice; a streamed one keeps 2, reaches 3
            // on the next tick and is cleared.
            if (++voice.stopCountdown > 2) voice.stopCountdown = 0;
            if (voice.stopCountdown == 2) Audio_StopVoice(&voice, true);
            continue;
        }
        StepFade(voice);
        if (voice.sourceIndex >= 0) alSourcef(Audio_Source(voice), AL_GAIN, Audio_EffectiveGain(voice));
    }
}

void FollowEmitters() {
    const size_t emitters = g_Audio.emitters.size();
    for (size_t e = 0; e < emitters; ++e) {
        AudioEmitter* emitter = g_Audio.emitters[e].get();
        if (!emitter || !emitter->active) continue;
        const size_t slots = emitter->voices.size();
        for (size_t s = 0; s < slots; ++s) {
            AudioVoice* voice = emitter->voices[s];
            if (!voice) continue;
            // Paused voices count as playing here, so they keep following their emitter.
            if (Audio_IsVoicePlaying(voice)) {
                const ALuint source = Audio_Source(*voice);
                alSource3f(source, AL_POSITION, emitter->position.x, emitter->position.y, emitter->position.z);
                alSource3f(source, AL_VELOCITY, emitter->velocity.x, emitter->velocity.y, emitter->velocity.z);
                Audio_ReportError("Error updating emitter\n");
                continue;
            }
            voice->active = false;
            voice->stopCountdown = 0;
            voice->ended = false;
            voice->emitter = nullptr;
            // The slot is emptied, not erased, so the indices of this loop stay valid.
            emitter->voices[s] = nullptr;
        }
    }
}

// Each queue's first voice that is not counting down hands back the buffers it has played.
void ProcessQueues() {
    for (size_t i = 0; i < g_Audio.queues.size(); ++i) {
        if (!g_Audio.queues[i]) continue;
        const int32_t queueId = AUDIO_QUEUE_BASE + int32_t(i);
        Audio_ProcessQueueBuffers(Audio_FindSoundVoice(queueId), queueId, false);
    }
}

constexpr AudioTickStep kSteps[] = {
    {"groups", AudioGroup_Update},
    {"listener", ApplyListener},
    {"error at start", ReportErrorAtStart},
    {"streams", UpdateStreams},
    {"sound fades", StepSoundFades},
    {"voices", StepVoices},
    {"emitters", FollowEmitters},
    {"recorders", Audio_TickRecorders},
    {"queues", ProcessQueues},
    {"error at end", ReportErrorAtEnd},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const AudioTickStep> Audio_TickSteps() { return kSteps; }

void Audio_Tick() {
    if (!g_Audio.newAudio) return;
    for (const AudioTickStep& step : kSteps) step.run();
}
