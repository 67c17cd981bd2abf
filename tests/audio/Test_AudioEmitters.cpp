// Emitters, the listener and the falloff models, read back from OpenAL.
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <algorithm>
#include <map>
#include <string>

#include "audio/Test_AudioSupport.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::kTone;
using qxtest::TwoTones;

namespace {


// Drives emitters, the listener and the falloff models through the engine's calls and compares the
// result with what OpenAL reports for the source or listener. Settings made on an emitter are
// copied to a voice when it starts, and later falloff and pitch changes reach voices already
// playing. The listener works differently: its position, velocity and orientation are held by the
// engine until Apply sends them. The tests share g_Audio, where emitters and voices point at each
// other, so several of them also check that those links are reused or cleared.
class AudioEmitters : public AudioTest {
protected:
    // The base set-up comes first, then the image is loaded. The tone's volume of 0.8 is the
    // factor behind the gains expected below, 0.8 alone or 0.8 * 0.5 on an emitter.
    void SetUp() override {
        AudioTest::SetUp();
        AudioImageParts parts = TwoTones();
        parts.sounds[kTone]->volume = 0.8f;
        Start(BuildAudioImage(parts));
    }

    // A map's entries, each as "key=value" with numbers in hundredths.
    static std::vector<std::string> MapEntries(int32_t index) {
        std::vector<std::string> entries;
        const CDS_Map* map = DS_GetMap(index);
        // A map that does not exist yields a null node at once, and so an empty list.
        for (const DS_MapNode* node = map ? map->First() : nullptr; node; node = map->Next(node)) {
            const DS_MapEntry& e = node->value;
            const char* text = e.value.GetText();
            // A value without text is taken as a number, so 1.0 becomes "100". The cast cuts off
            // anything finer than a hundredth.
            entries.push_back(std::string(e.key.GetText()) + "=" +
                              (text ? text : std::to_string(int(e.value.real * 100))));
        }
        return entries;
    }

    static std::vector<float> SourceVector(ALuint source, ALenum parameter) {
        // The start values of -1 keep a failed read from passing for a vector of zeros, as OpenAL
        // leaves them untouched on an error.
        float v[3] = {-1, -1, -1};
        alGetSource3f(source, parameter, &v[0], &v[1], &v[2]);
        return {v[0], v[1], v[2]};
    }
};

}  // namespace

TEST_F(AudioEmitters, AFreedEmitterIsTakenAgainWithItsSettingsAndTheTableGrowsByEight) {
    std::vector<int32_t> made;
    // Eight emitters fill the first block of slots and the ninth makes the table grow from 8 to
    // 16.
    for (int i = 0; i < 9; ++i) made.push_back(Audio_CreateEmitter());
    EXPECT_EQ(made, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(g_Audio.emitters.size(), 16u);
    EXPECT_FALSE(Audio_EmitterExists(9));  // a slot of the table without an emitter
    EXPECT_FALSE(Audio_EmitterExists(16));

    Audio_SetEmitterPosition(0, {1, 2, 3});
    Audio_SetEmitterGain(0, 0.5f);
    Audio_SetEmitterFalloff(0, 10, 50, 2);
    // Freeing marks the emitter as gone but keeps its object and settings. The next creation takes
    // this slot before the unused slot 9, and whoever gets it inherits the old position, gain and
    // falloff.
    Audio_FreeEmitter(0);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_EQ(Audio_CreateEmitter(), 0);
    EXPECT_EQ(Audio_GetEmitterPosition(0), (AudioVector{1, 2, 3}));
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(0), 0.5f);
    EXPECT_FLOAT_EQ(g_Audio.emitters[0]->falloffMax, 50.0f);
    // Slot 9 has never held an emitter, so this one starts from the defaults: gain 1 and reference
    // distance 100.
    EXPECT_EQ(Audio_CreateEmitter(), 9);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(9), 1.0f);
    EXPECT_FLOAT_EQ(g_Audio.emitters[9]->falloffReference, 100.0f);
}

TEST_F(AudioEmitters, InvalidEmittersGiveNeutralValues) {
    Audio_CreateEmitter();
    // One emitter gives a table of eight slots, so 1 is an empty slot inside the table and 8 is
    // the first index past it.
    for (int32_t index : {-1, 1, 8, 1000}) {
        Audio_SetEmitterPosition(index, {1, 1, 1});
        EXPECT_EQ(Audio_GetEmitterVelocity(index), AudioVector{});
        EXPECT_EQ(Audio_GetEmitterPosition(index), AudioVector{});
        EXPECT_FLOAT_EQ(Audio_GetEmitterGain(index), 0.0f);
        EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(index), 1.0f);
        EXPECT_EQ(Audio_GetEmitterListenerMask(index), 1);
        Audio_FreeEmitter(index);
        Audio_SetEmitterGain(index, 0.5f);
    }
    // Bad gains and pitches are ignored, not clamped, so the defaults of 1 remain. NaN needs its
    // own case because it compares false with everything and slips through a plain test for less
    // than zero.
    Audio_SetEmitterGain(0, -1.0f);
    Audio_SetEmitterGain(0, std::nanf(""));
    Audio_SetEmitterPitch(0, -2.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(0), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(0), 1.0f);
}

TEST_F(AudioEmitters, VoicesOnAnEmitterTakeItsPlaceFalloffGainAndPitch) {
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterPosition(e, {10, 20, 30});
    Audio_SetEmitterVelocity(e, {1, 2, 3});
    // The order is reference distance, maximum distance and rolloff factor, as the three reads
    // from the source below show.
    Audio_SetEmitterFalloff(e, 5, 500, 0.5f);
    Audio_SetEmitterGain(e, 0.5f);
    Audio_SetEmitterListenerMask(e, 4);
    g_Audio.sounds[kTone]->pitch = 1.5f;
    const int32_t voiceId = Audio_PlaySound(e, kTone, 1, 5);
    const ALuint source = SourceOfVoice(voiceId);
    ASSERT_NE(source, 0u);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_EQ(SourceVector(source, AL_POSITION), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(SourceVector(source, AL_VELOCITY), (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_REFERENCE_DISTANCE), 5.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_MAX_DISTANCE), 500.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_ROLLOFF_FACTOR), 0.5f);
    // The sound's volume times the emitter's gain: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 1.5f);
    const AudioVoice* voice = Audio_FindVoice(voiceId);
    // The voice holds a plain pointer to an emitter that the table owns, which is why it must be
    // cleared when the voice is taken off.
    EXPECT_EQ(voice->emitter, g_Audio.emitters[size_t(e)].get());
    EXPECT_EQ(voice->listenerMask, 4);

    // Falloff and pitch reach the playing voice at once.
    Audio_SetEmitterFalloff(e, 7, 70, 2);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_REFERENCE_DISTANCE), 7.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_MAX_DISTANCE), 70.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_ROLLOFF_FACTOR), 2.0f);
    Audio_SetEmitterPitch(e, 2);
    // The sound's own pitch stays a factor: 1.5 * 2 = 3.
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 3.0f);

    // Freeing the emitter soft-stops its voices; a hard stop takes the voice off the emitter.
    Audio_FreeEmitter(e);
    // A soft stop silences the source and the voice counts as stopped at once.
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.0f);
    EXPECT_FALSE(Audio_IsPlaying(voiceId));
    Audio_StopAll(true);
    EXPECT_EQ(g_Audio.voices[0]->emitter, nullptr);
    // The list keeps its slot and holds null in it, so code that walks an emitter's voices has to
    // skip null entries.
    EXPECT_EQ(g_Audio.emitters[size_t(e)]->voices, (std::vector<AudioVoice*>{nullptr}));
}

TEST_F(AudioEmitters, AnEmittersVoiceListReusesSlotsOfIdleVoices) {
    const int32_t e = Audio_CreateEmitter();
    const int32_t first = Audio_PlaySound(e, kTone, 1, 5);
    Audio_PlaySound(e, kTone, 1, 5);
    AudioEmitter& emitter = *g_Audio.emitters[size_t(e)];
    ASSERT_EQ(emitter.voices.size(), 2u);
    g_Audio.voices[0]->active = false;  // as the tick leaves a voice whose sound ended
    // Voice 0 is idle, so the engine reuses it under a new id. The emitter's list must refill slot
    // 0 as well; otherwise it would grow to three entries.
    Audio_PlaySound(e, kTone, 1, 5);
    EXPECT_EQ(emitter.voices.size(), 2u);
    EXPECT_EQ(emitter.voices[0], g_Audio.voices[0].get());
    EXPECT_NE(g_Audio.voices[0]->voiceId, first);
}

TEST_F(AudioEmitters, PlayingAtAPlaceSetsTheSourcesOwnFalloff) {
    // After the sound come the position 4, 5, 6, then reference distance 2, maximum distance 20
    // and factor 3. With no emitter involved, the gain further down is the sound's 0.8 alone.
    const int32_t voiceId = Audio_PlaySoundAt(kTone, 4, 5, 6, 2, 20, 3, 0, 5);
    const ALuint source = SourceOfVoice(voiceId);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_EQ(SourceVector(source, AL_POSITION), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(SourceVector(source, AL_VELOCITY), (std::vector<float>{0, 0, 0}));
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_REFERENCE_DISTANCE), 2.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_MAX_DISTANCE), 20.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_ROLLOFF_FACTOR), 3.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.8f);
    EXPECT_TRUE(Audio_IsPlaying(voiceId));
}

TEST_F(AudioEmitters, FalloffModelsMapToOpenAlsDistanceModels) {
    // The position in this array is the engine's model number, so the order matters: 0 is no
    // attenuation and 6 is the clamped exponent model.
    const ALenum models[] = {AL_NONE,
                             AL_INVERSE_DISTANCE,
                             AL_INVERSE_DISTANCE_CLAMPED,
                             AL_LINEAR_DISTANCE,
                             AL_LINEAR_DISTANCE_CLAMPED,
                             AL_EXPONENT_DISTANCE,
                             AL_EXPONENT_DISTANCE_CLAMPED};
    for (int32_t model = 0; model < 7; ++model) {
        Audio_SetFalloffModel(model);
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), models[model]) << model;
    }
    ConsoleCapture console;
    Audio_SetFalloffModel(7);
    Audio_SetFalloffModel(-1);
    // An unknown number prints one line and leaves the last valid model, 6, in force.
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_EXPONENT_DISTANCE_CLAMPED);
    EXPECT_EQ(console.Text(), "Attempting to set audio falloff to unknown model\n"
                              "Attempting to set audio falloff to unknown model\n");
}

TEST_F(AudioEmitters, TheListenerReachesOpenAlWhenApplied) {
    Audio_SetListenerPosition(0, {1, 2, 3});
    Audio_SetListenerVelocity(0, {4, 5, 6});
    Audio_SetListenerOrientation(0, {1, 0, 0}, {0, 0, 1});
    // There is only listener 0, so this call must not disturb the position set above.
    Audio_SetListenerPosition(1, {9, 9, 9});
    EXPECT_EQ(g_Audio.listener->position, (AudioVector{1, 2, 3}));
    float p[3], v[3], o[6];
    alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
    EXPECT_EQ(p[0], 0.0f);  // not before it is applied
    g_Audio.listener->Apply();
    alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
    alGetListener3f(AL_VELOCITY, &v[0], &v[1], &v[2]);
    alGetListenerfv(AL_ORIENTATION, o);
    EXPECT_EQ((std::vector<float>{p[0], p[1], p[2], v[0], v[1], v[2]}), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // OpenAL keeps the orientation as six floats, the look-at vector first and then the up vector.
    EXPECT_EQ((std::vector<float>(o, o + 6)), (std::vector<float>{1, 0, 0, 0, 0, 1}));
}

TEST_F(AudioEmitters, MasterGainListenerMapsAndCounts) {
    Audio_SetMasterGain(0, 0.25f);
    float gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    // Listener 1 does not exist: the call changes nothing, and its gain reads as 0.
    Audio_SetMasterGain(1, 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(1), 0.0f);
    // A negative master gain is clamped to 0, unlike an emitter's, which keeps its old value.
    Audio_SetMasterGain(0, -1);
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.0f);
    EXPECT_EQ(Audio_GetListenerCount(), 1);

    EXPECT_EQ(Audio_GetListenerData(1), -1);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    // Both calls return the index of a map, which MapEntries looks up with DS_GetMap. A listener
    // that does not exist gives -1.
    const int32_t data = Audio_GetListenerData(0);
    const int32_t info = Audio_GetListenerInfo(0);
    ASSERT_GE(data, 0);
    ASSERT_GE(info, 0);
    // Both sides are sorted as text, so the comparison does not depend on the order in which the
    // map walks its entries.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Values in hundredths: the listener as start-up left it.
    EXPECT_EQ(sorted(MapEntries(data)),
              sorted({"x=0", "y=0", "z=0", "vx=0", "vy=0", "vz=0", "lookat_x=0", "lookat_y=0", "lookat_z=100", "up_x=0",
                      "up_y=100", "up_z=0"}));
    // The name is text and appears as it is, while mask=100 stands for a mask of 1.
    EXPECT_EQ(sorted(MapEntries(info)), sorted({"name=default", "mask=100", "index=0"}));
}
