// Gain fades counted in frames, pitch, lengths and track positions of buffered voices, soft stops
// completed by the frame tick, and the tick's steps in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/Audio_Gain.h"
#include "audio/Audio_OggStream.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::kTone;
using qxtest::kBlip;
using qxtest::TwoTones;

namespace {

constexpr int32_t kStreamed = 2;  // half a second of Ogg, streamed from memory

int32_t g_roomSpeed = -1;
int32_t RoomSpeed() { return g_roomSpeed; }

class AudioGain : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        AudioImageParts parts = TwoTones();
        parts.sounds.push_back(qxtest::OggSound("tone_mono.ogg", 102, 2));
        parts.audio.push_back(qxtest::ReadBytes(qxtest::OggFixture("tone_mono.ogg")));
        Start(BuildAudioImage(parts));
        InRoomOfSpeed(60);
    }
    static void InRoomOfSpeed(int32_t speed) {
        g_roomSpeed = speed;
        Audio_SetRoomSpeedQuery(RoomSpeed);
    }
    static float SourceGainOf(int32_t voiceId) { return SourceFloat(SourceOfVoice(voiceId), AL_GAIN); }
};

}  // namespace

TEST_F(AudioGain, AFadeTimeBecomesWholeFramesAtTheRoomsSpeed) {
    struct Case {
        int32_t speed, ms, frames;
    };
    const Case cases[] = {
        {60, 1000, 62},   // 16 whole milliseconds a frame
        {30, 100, 3},     // 33
        {-1, 1000, 30},   // outside rooms the game counts 30 frames a second
        {60, 10, 1},      // at least one frame
        {60, -500, 1},
        {2000, 50, 50},   // less than a millisecond a frame counts as one
        {0, 1000, 1},     // a room of speed 0 runs at one frame a second
    };
    for (const Case& c : cases) {
        InRoomOfSpeed(c.speed);
        EXPECT_EQ(Audio_FadeFrames(c.ms), c.frames) << c.speed << " " << c.ms;
    }
    Audio_SetRoomSpeedQuery(nullptr);
    EXPECT_EQ(Audio_FadeFrames(1000), 30);
}

TEST_F(AudioGain, ASoundsFadeStepsOncePerTickAndItsVoicesFollowInTheSameTick) {
    const int32_t a = Audio_PlaySoundSimple(kTone, 5, 1);
    const int32_t b = Audio_PlaySoundSimple(kTone, 5, 1);
    Audio_SoundGain(kTone, 0.0f, 1000);
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 1.0f);  // the first step comes with the next tick
    for (int frame = 1; frame <= 62; ++frame) {
        Sound_Tick();
        const float expected = 1.0f - float(frame) / 62.0f;
        ASSERT_NEAR(Audio_GetGain(kTone), expected, 1e-5) << frame;  // sums of float steps
        ASSERT_NEAR(SourceGainOf(a), expected, 1e-5) << frame;
        ASSERT_NEAR(SourceGainOf(b), expected, 1e-5) << frame;
    }
    const float last = Audio_GetGain(kTone);
    EXPECT_NEAR(last, 0.0f, 1e-5);
    Sound_Tick();
    EXPECT_EQ(Audio_GetGain(kTone), last);
    EXPECT_TRUE(Audio_IsPlaying(a));  // a fade to silence does not stop the voices
}

TEST_F(AudioGain, AFadeStopsAtOneWhileAGainSetAtOnceMayGoAbove) {
    InRoomOfSpeed(30);
    const int32_t voice = Audio_PlaySoundSimple(kTone, 5, 1);
    Audio_SoundGain(kTone, 2.0f, 100);
    for (int frame = 0; frame < 3; ++frame) Sound_Tick();
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 1.0f);
    Audio_SoundGain(kTone, 2.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 2.0f);
    EXPECT_FLOAT_EQ(SourceGainOf(voice), 2.0f);
    Audio_SoundGain(kTone, -3.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 0.0f);
}

TEST_F(AudioGain, AVoicesFadeMovesThatVoiceAlone) {
    InRoomOfSpeed(30);
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterGain(emitter, 0.5f);
    const int32_t faded = Audio_PlaySound(emitter, kTone, 1, 5);
    const int32_t other = Audio_PlaySoundSimple(kTone, 5, 1);
    Audio_SoundGain(faded, 0.4f, 100);  // three frames of -0.2
    const float expected[] = {0.8f, 0.6f, 0.4f, 0.4f};
    for (float gain : expected) {
        Sound_Tick();
        EXPECT_NEAR(Audio_GetGain(faded), gain, 1e-5);  // the voice's own gain
        EXPECT_NEAR(SourceGainOf(faded), gain * 0.5f, 1e-5);
        EXPECT_FLOAT_EQ(SourceGainOf(other), 1.0f);
    }
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 1.0f);
}

TEST_F(AudioGain, SettingTheGainAVoiceAlreadyHasChangesNothing) {
    const int32_t voice = Audio_PlaySoundSimple(kTone, 5, 1);
    Audio_SoundGain(voice, 0.5f, 0);
    EXPECT_FLOAT_EQ(SourceGainOf(voice), 0.5f);
    alSourcef(SourceOfVoice(voice), AL_GAIN, 0.25f);
    Audio_SoundGain(voice, 0.5f, 0);
    EXPECT_FLOAT_EQ(SourceGainOf(voice), 0.25f);
    // A call with no time cancels a running fade.
    Audio_SoundGain(voice, 0.0f, 1000);
    Sound_Tick();
    Audio_SoundGain(voice, 0.5f, 0);
    EXPECT_FLOAT_EQ(SourceGainOf(voice), 0.5f);
    Sound_Tick();
    EXPECT_FLOAT_EQ(Audio_GetGain(voice), 0.5f);
}

TEST_F(AudioGain, AGroupsGainFadesEverySoundOfTheGroup) {
    Audio_SetGroupGain(0, 0.5f, 100);
    for (int frame = 0; frame < 6; ++frame) Sound_Tick();
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetGain(kBlip), 0.5f);
    Audio_SetGroupGain(1, 0.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(kTone), 0.5f);
}

TEST_F(AudioGain, PitchStaysInItsRangeAndReachesTheSources) {
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterPitch(emitter, 2.0f);
    const int32_t onEmitter = Audio_PlaySound(emitter, kTone, 1, 5);
    const int32_t plain = Audio_PlaySoundSimple(kTone, 5, 1);
    const std::pair<float, float> cases[] = {{0.0f, AUDIO_PITCH_MIN}, {1000.0f, AUDIO_PITCH_MAX}, {1.5f, 1.5f},
                                             {-2.0f, AUDIO_PITCH_MIN}};
    for (const auto& [asked, kept] : cases) {
        Audio_SetPitch(kTone, asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(kTone), kept) << asked;
    }
    Audio_SetPitch(kTone, 1.5f);
    EXPECT_FLOAT_EQ(SourceFloat(SourceOfVoice(onEmitter), AL_PITCH), 3.0f);
    EXPECT_FLOAT_EQ(SourceFloat(SourceOfVoice(plain), AL_PITCH), 1.5f);
    // A voice's own pitch replaces the product on its source.
    Audio_SetPitch(onEmitter, 0.75f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(onEmitter), 0.75f);
    EXPECT_FLOAT_EQ(SourceFloat(SourceOfVoice(onEmitter), AL_PITCH), 0.75f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(plain), 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetPitch(12345), 1.0f);
}

TEST_F(AudioGain, LengthsAndTrackPositionsOfBufferedSounds) {
    EXPECT_NEAR(Audio_GetSoundLength(kTone), 2.0f, 1e-4);
    EXPECT_NEAR(Audio_GetSoundLength(kBlip), 0.03f, 1e-4);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(7), -1.0f);
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(400999), -1.0f);

    Audio_SetTrackPos(kTone, 2.5f);  // past the end: no change
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(kTone), 0.0f);
    Audio_SetTrackPos(kTone, 1.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(kTone), 1.0f);
    const int32_t voice = Audio_PlaySoundSimple(kTone, 5, 0);
    EXPECT_NEAR(Audio_GetSoundLength(voice), 2.0f, 1e-4);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 1.0f, 0.05f);
    Audio_SetTrackPos(voice, 0.25f);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.25f, 0.05f);
    Audio_SetTrackPos(voice, -4.0f);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.0f, 0.05f);

    ConsoleCapture console;
    Audio_SetTrackPos(200000, 1.0f);
    EXPECT_EQ(console.Text(), "Error: audio_sound_set_track_position not supported on sound queues.\n");
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(-5), 0.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(400999), 0.0f);
}

TEST_F(AudioGain, SoftStopsSilenceAtOnceAndEndAtTheNextTick) {
    const int32_t a = Audio_PlaySoundSimple(kTone, 5, 1);
    const int32_t b = Audio_PlaySoundSimple(kTone, 5, 1);
    const int32_t kept = Audio_PlaySoundSimple(kBlip, 5, 1);
    const ALuint sourceA = SourceOfVoice(a);
    Audio_StopSound(kTone);
    EXPECT_FLOAT_EQ(SourceFloat(sourceA, AL_GAIN), 0.0f);
    EXPECT_FALSE(Audio_IsPlaying(a));    // a voice counting down is not found by its id
    EXPECT_TRUE(Audio_IsPlaying(kTone));  // its sound still sounds until the tick
    Sound_Tick();
    EXPECT_FALSE(Audio_IsPlaying(kTone));
    EXPECT_FALSE(Audio_Exists(b));
    EXPECT_EQ(SourceInt(sourceA, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_TRUE(Audio_IsPlaying(kept));

    Audio_StopAll(false);
    EXPECT_FALSE(Audio_IsPlaying(kept));
    EXPECT_TRUE(Audio_IsPlaying(kBlip));
    Sound_Tick();
    EXPECT_FALSE(Audio_IsPlaying(kBlip));
    for (const auto& voice : g_Audio.voices) EXPECT_FALSE(voice->active);
}

// The tick's steps run one at a time, with what each must have done, and nothing more, checked
// after it. The two error reports are each given an error just before they run.
TEST_F(AudioGain, TheTickRunsItsStepsInOrder) {
    // A streamed voice whose channel has stopped, a voice on an emitter that has ended, a soft
    // stop, a fade, a moved listener and emitter, and an OpenAL error left over from the frame.
    const int32_t streamed = Audio_PlaySoundSimple(kStreamed, 5, 0);
    AudioVoice* streamedVoice = Audio_FindVoice(streamed);
    Audio_StopVoice(streamedVoice, true);
    ASSERT_TRUE(qxtest::WaitFor([] { return !g_OggAudio.FindChannel(0, -1)->active; }));
    const int32_t stopped = Audio_PlaySoundSimple(kTone, 5, 1);
    AudioVoice* stoppedVoice = Audio_FindVoice(stopped);
    const int32_t faded = Audio_PlaySoundSimple(kBlip, 5, 1);
    const int32_t emitter = Audio_CreateEmitter();
    const int32_t ended = Audio_PlaySound(emitter, kBlip, 0, 5);
    const int32_t moving = Audio_PlaySound(emitter, kTone, 1, 5);
    AudioVoice* endedVoice = Audio_FindVoice(ended);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Audio_SourceState(*endedVoice) == AL_STOPPED; }));
    Audio_StopSound(stopped);
    Audio_SoundGain(kBlip, 0.0f, 1000);
    Audio_SetListenerPosition(0, {1, 2, 3});
    Audio_SetEmitterPosition(emitter, {7, 8, 9});

    ConsoleCapture console;
    const auto listenerX = [] {
        float x = 0, y = 0, z = 0;
        alGetListener3f(AL_POSITION, &x, &y, &z);
        return x;
    };
    const auto emitterZ = [&] {
        float x = 0, y = 0, z = 0;
        alGetSource3f(SourceOfVoice(moving), AL_POSITION, &x, &y, &z);
        return z;
    };
    std::vector<std::string> names;
    for (const AudioTickStep& step : Audio_TickSteps()) {
        const std::string name = step.name;
        names.push_back(name);
        if (name == "error at start" || name == "error at end") alSourcei(0xDEAD, AL_LOOPING, 1);
        step.run();
        SCOPED_TRACE(name);
        const bool listener = names.size() >= 2, start = names.size() >= 3, streams = names.size() >= 4,
                   fades = names.size() >= 5, voices = names.size() >= 6, emitters = names.size() >= 7,
                   end = names.size() >= 10;
        EXPECT_EQ(listenerX() == 1.0f, listener);
        EXPECT_EQ(console.Text().find("OpenAL error: 40961 (Audio_Tick Start)\n") != std::string::npos, start);
        EXPECT_EQ(streamedVoice->active, !streams);
        EXPECT_EQ(Audio_GetGain(kBlip) < 1.0f, fades);
        EXPECT_EQ(SourceGainOf(faded) < 1.0f, voices);
        EXPECT_EQ(stoppedVoice->active, !voices);
        EXPECT_EQ(endedVoice->active, !emitters);
        EXPECT_EQ(emitterZ() == 9.0f, emitters);
        EXPECT_EQ(console.Text().find("OpenAL error: 40961 (Audio_Tick End)\n") != std::string::npos, end);
    }
    const std::vector<std::string> order = {"groups",  "listener", "error at start", "streams", "sound fades",
                                            "voices",  "emitters", "recorders",      "queues",  "error at end"};
    EXPECT_EQ(names, order);
    EXPECT_EQ(g_Audio.emitters[size_t(emitter)]->voices[0], nullptr);
}
