// Streamed sounds on OpenAL Soft's null device: the game's Ogg files played from beside the
// program and Ogg bytes from the data image, served by the streaming blocks' threads; looping,
// pausing, resuming, seeking, stopping, their positions and lengths, and damaged files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "audio/Audio_Gain.h"
#include "audio/Audio_OggStream.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_Thread.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::OggFixture;
using qxtest::OggSound;
using qxtest::ReadBytes;
using qxtest::WaitFor;

namespace {

constexpr int32_t kIntro = 0;    // "snd_intro.ogg" beside the program: 20 seconds, mono, 22050 Hz
constexpr int32_t kTone = 1;     // "tone_mono.ogg" in the image: half a second
constexpr int32_t kStereo = 2;   // "tone_stereo.ogg" in the image: one second
constexpr int32_t kMissing = 3;  // "nowhere.ogg": no such file

class AudioStream : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        AudioImageParts parts;
        parts.sounds = {OggSound("snd_intro.ogg"), OggSound("tone_mono.ogg", 102, 0),
                        OggSound("tone_stereo.ogg", 102, 1), OggSound("nowhere.ogg")};
        parts.audio = {ReadBytes(OggFixture("tone_mono.ogg")), ReadBytes(OggFixture("tone_stereo.ogg"))};
        Start(BuildAudioImage(parts));
        LoadSave_SetBundleDirectory(qxtest::GameSoundsFolder());
    }
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_Reset();
    }

    static AudioVoice& VoiceOf(int32_t voiceId) {
        for (const auto& voice : g_Audio.voices)
            if (voice->voiceId == voiceId) return *voice;
        static AudioVoice none(0);
        ADD_FAILURE() << "no voice " << voiceId;
        return none;
    }
    static ALuint Source(int32_t voiceId) { return Audio_Source(VoiceOf(voiceId)); }
    // Until the voice's source plays its queued buffers.
    static bool WaitUntilSounding(int32_t voiceId) {
        return WaitFor([&] { return SourceInt(Source(voiceId), AL_SOURCE_STATE) == AL_PLAYING; });
    }
    // Frames go by until the streaming layer has let the voice go.
    static bool TickUntilIdle(int32_t voiceId) {
        AudioVoice& voice = VoiceOf(voiceId);
        return WaitFor([&] {
            Audio_Tick();
            return !voice.active;
        });
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

TEST_F(AudioStream, AGameSoundStreamsFromItsFileBesideTheProgram) {
    const int32_t voice = Audio_PlaySoundSimple(kIntro, 5, 0);
    ASSERT_EQ(voice, 400001);
    EXPECT_EQ(Audio_GetSound(kIntro)->streamPath, qxtest::GameSoundsFolder() + "/snd_intro.ogg");
    EXPECT_TRUE(Audio_IsPlaying(voice));
    EXPECT_TRUE(Audio_IsPlaying(kIntro));
    EXPECT_EQ(Audio_GetType(kIntro), 1);
    ASSERT_TRUE(WaitUntilSounding(voice));
    const ALuint source = Source(voice);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_FALSE);
    EXPECT_NEAR(Audio_GetSoundLength(kIntro), 20.0f, 0.01f);
    EXPECT_NEAR(Audio_GetSoundLength(voice), 20.0f, 0.01f);

    // Each buffer holds 8192 mono frames, 0.37 seconds: the thread refills as they play.
    Sleep(900);
    const SOggChannel* channel = g_OggAudio.FindChannel(0, -1);
    ASSERT_NE(channel, nullptr);
    EXPECT_GE(channel->refillCount.load(), 1);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 0.9f, 0.2f);
    Audio_Tick();
    EXPECT_TRUE(Audio_IsPlaying(voice));

    Audio_StopSound(voice);
    EXPECT_FALSE(Audio_IsPlaying(voice));  // counting down, no longer found by its id
    EXPECT_TRUE(Audio_IsPlaying(kIntro));  // until the streaming layer lets it go
    ASSERT_TRUE(TickUntilIdle(voice));
    EXPECT_FALSE(Audio_IsPlaying(kIntro));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
}

TEST_F(AudioStream, SourceNineIsServedByChannelTwoOfBlockOne) {
    std::vector<int32_t> voices;
    for (int i = 0; i < 10; ++i) voices.push_back(Audio_PlaySoundSimple(kTone, 5, 1));
    ASSERT_EQ(VoiceOf(voices[9]).sourceIndex, 9);
    ASSERT_EQ(g_OggAudio.BlockCount(), 4);
    const OggStreamBlock& block = *g_OggAudio.Block(1);
    EXPECT_TRUE(block.started);
    EXPECT_EQ(block.firstSourceIndex, 1);
    EXPECT_EQ(block.channelCount, 32);
    EXPECT_EQ(g_OggAudio.FindChannel(9, -1), &block.channels[2]);
    EXPECT_EQ(block.channels[2].sourceIndex, 9);
    EXPECT_EQ(block.channels[2].source, g_Audio.sources[9]);
    EXPECT_TRUE(WaitUntilSounding(voices[9]));
}

TEST_F(AudioStream, AVoiceStolenFromAStreamedSoundLeavesItsOldEmitter) {
    Audio_SetChannelCount(4);
    const int32_t thief = Audio_CreateEmitter();  // first, so that the tick places its voices first
    const int32_t owner = Audio_CreateEmitter();
    Audio_SetEmitterPosition(thief, {-10, 0, 0});
    Audio_SetEmitterPosition(owner, {10, 0, 0});
    for (int i = 0; i < 4; ++i) ASSERT_GT(Audio_PlaySound(owner, kTone, 1, 1), 0);
    const int32_t stolen = Audio_PlaySound(thief, kTone, 1, 5);
    ASSERT_GT(stolen, 0);
    AudioVoice& voice = VoiceOf(stolen);
    EXPECT_EQ(voice.sourceIndex, 0);
    EXPECT_EQ(voice.emitter, g_Audio.emitters[size_t(thief)].get());
    const std::vector<AudioVoice*>& ownerVoices = g_Audio.emitters[size_t(owner)]->voices;
    EXPECT_EQ(std::count(ownerVoices.begin(), ownerVoices.end(), &voice), 0);

    Audio_Tick();
    float x = 0, y = 0, z = 0;
    alGetSource3f(Source(stolen), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, -10.0f);
    Audio_FreeEmitter(owner);
    EXPECT_TRUE(Audio_IsPlaying(stolen));
    EXPECT_EQ(voice.stopCountdown, 0);
    EXPECT_FLOAT_EQ(voice.gain, 1.0f);
}

TEST_F(AudioStream, AStopRightAfterAPlayLeavesTheChannelIdleAndEndsTheVoice) {
    const int32_t voice = Audio_PlaySoundSimple(kTone, 5, 1);
    Audio_StopAll(true);
    EXPECT_TRUE(VoiceOf(voice).ended);
    ASSERT_TRUE(TickUntilIdle(voice));
    Sleep(50);
    const ALuint source = Source(voice);
    EXPECT_NE(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(g_OggAudio.FindChannel(0, -1)->state, OGG_IDLE);
}

TEST_F(AudioStream, ALoopingStreamGoesRoundWithoutStopping) {
    const int32_t once = Audio_PlaySoundSimple(kTone, 5, 0);
    const int32_t looped = Audio_PlaySoundSimple(kTone, 5, 1);
    ASSERT_TRUE(WaitUntilSounding(looped));
    // Half a second is 11025 frames: the first buffer holds 8192 and the rest of the sound, and a
    // looping stream carries on into the next round inside the same buffer.
    Sleep(1600);
    Audio_Tick();
    EXPECT_FALSE(Audio_IsPlaying(once));
    EXPECT_TRUE(Audio_IsPlaying(looped));
    EXPECT_EQ(SourceInt(Source(looped), AL_SOURCE_STATE), AL_PLAYING);
    const float position = Audio_GetTrackPos(looped);
    EXPECT_GE(position, 0.0f);
    EXPECT_LT(position, 0.5f);
    EXPECT_GE(g_OggAudio.FindChannel(1, -1)->refillCount.load(), 3);
}

TEST_F(AudioStream, PausingResumingAndSeekingAStreamedVoice) {
    const int32_t voice = Audio_PlaySoundSimple(kIntro, 5, 0);
    ASSERT_TRUE(WaitUntilSounding(voice));
    const ALuint source = Source(voice);
    Audio_PauseSound(voice);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);  // at once
    EXPECT_TRUE(Audio_IsPaused(voice));
    const float paused = Audio_GetTrackPos(voice);
    Sleep(200);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(voice), paused);

    // A seek on a paused voice leaves it paused at the new place.
    Audio_SetTrackPos(voice, 10.0f);
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_BUFFERS_QUEUED) == 2 && Audio_GetTrackPos(voice) > 9.9f; }));
    Sleep(100);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 10.0f, 0.01f);

    Audio_ResumeSound(voice);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    Audio_ResumeSound(voice);  // resuming a playing voice does nothing
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    Sleep(500);
    EXPECT_NEAR(Audio_GetTrackPos(voice), 10.5f, 0.2f);

    // A seek while playing goes on playing from there.
    Audio_SetTrackPos(voice, 2.0f);
    ASSERT_TRUE(WaitFor([&] { return Audio_GetTrackPos(voice) < 3.0f; }));
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioStream, AVoicePausedBeforeItsStreamStartedBeginsPaused) {
    const int32_t voice = Audio_PlaySoundSimple(kStereo, 5, 0);
    Audio_PauseSound(voice);
    const ALuint source = Source(voice);
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_SOURCE_STATE) == AL_PAUSED; }));
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    Audio_ResumeSound(voice);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioStream, NewVoicesOfAStreamedSoundStartAtItsStartPosition) {
    Audio_SetTrackPos(kIntro, 5.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(kIntro), 5.0f);
    Audio_SetTrackPos(kIntro, 25.0f);  // beyond its length: no change
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(kIntro), 5.0f);
    const int32_t voice = Audio_PlaySoundSimple(kIntro, 5, 0);
    ASSERT_TRUE(WaitUntilSounding(voice));
    EXPECT_NEAR(Audio_GetTrackPos(voice), 5.0f, 0.2f);
}

TEST_F(AudioTest, ADamagedStreamFailsThatSoundWithAConsoleLineAndNothingElse) {
    qxtest::TempDir dir;
    const std::vector<uint8_t> track = ReadBytes(qxtest::GameSoundsFolder() + "/track_win.ogg");
    std::string noise(5000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char(i * 2654435761u >> 11);
    std::string holed(track.begin(), track.end());
    for (size_t i = 8000; i < 11000; ++i) holed[i] = char(holed[i] ^ 0x33);  // its third page, a second in
    qxtest::WriteFile(dir.File("noise.ogg"), noise);
    qxtest::WriteFile(dir.File("holed.ogg"), holed);
    qxtest::WriteFile(dir.File("cut.ogg"), std::string(track.begin(), track.begin() + 2000));
    AudioImageParts parts;
    parts.sounds = {OggSound("noise.ogg"), OggSound("holed.ogg"), OggSound("cut.ogg"),
                    OggSound("tone_stereo.ogg", 102, 0)};
    parts.audio = {ReadBytes(OggFixture("tone_stereo.ogg"))};
    Start(BuildAudioImage(parts));
    LoadSave_SetBundleDirectory(dir.Path());
    const int32_t healthy = Audio_PlaySoundSimple(3, 5, 1);
    const auto idle = [](int32_t voiceId) {
        return WaitFor([&] {
            Audio_Tick();
            return !Audio_IsPlaying(voiceId);
        });
    };

    ConsoleCapture console;
    const int32_t noiseVoice = Audio_PlaySoundSimple(0, 5, 0);
    EXPECT_TRUE(Audio_IsPlaying(noiseVoice));
    ASSERT_TRUE(idle(noiseVoice));
    EXPECT_EQ(console.Text(), "(1): ov_open error -132\n");

    // Cut inside its headers.
    const int32_t cutVoice = Audio_PlaySoundSimple(2, 5, 0);
    ASSERT_TRUE(idle(cutVoice));
    EXPECT_EQ(console.Text(), "(1): ov_open error -132\n(1): ov_open error -132\n");

    // Damage in the middle: it plays up to there, then stops with the decoder's word.
    const int32_t holedVoice = Audio_PlaySoundSimple(1, 5, 0);
    ASSERT_TRUE(idle(holedVoice));
    EXPECT_NE(console.Text().find("): ov_read error: -3\n"), std::string::npos) << console.Text();

    EXPECT_TRUE(Audio_IsPlaying(healthy));
    const AudioVoice* voice = Audio_FindVoice(healthy);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(SourceInt(Audio_Source(*voice), AL_SOURCE_STATE), AL_PLAYING);
    LoadSave_Reset();
}

// A streamed sound plays the bundle's own regular file, found below the bundle without following
// links, and what a play decodes is the file opened when it was asked for: a link out of the
// bundle finds nothing, and a pipe or a link put in place of a file already found fails that play
// at once instead of holding its streaming thread.
TEST_F(AudioTest, AStreamedSoundPlaysOnlyTheBundlesOwnFile) {
    qxtest::TempDir outside, bundle;
    const std::string tone = qxtest::ReadFile(OggFixture("tone_mono.ogg"));
    qxtest::WriteFile(outside.File("tone.ogg"), tone);
    std::filesystem::create_symlink(outside.File("tone.ogg"), bundle.File("linked.ogg"));
    const std::string swapped = bundle.File("swapped.ogg");
    qxtest::WriteFile(swapped, tone);
    AudioImageParts parts;
    parts.sounds = {OggSound("linked.ogg"), OggSound("swapped.ogg")};
    Start(BuildAudioImage(parts));
    LoadSave_SetBundleDirectory(bundle.Path());
    const auto idle = [](int32_t voiceId) {
        return WaitFor([&] {
            Audio_Tick();
            return !Audio_IsPlaying(voiceId);
        });
    };
    const auto sounding = [](int32_t voiceId) {
        return WaitFor([&] {
            const AudioVoice* voice = Audio_FindVoice(voiceId);
            return voice && SourceInt(Audio_Source(*voice), AL_SOURCE_STATE) == AL_PLAYING;
        });
    };

    ConsoleCapture console;
    EXPECT_FALSE(Audio_IsPlaying(Audio_PlaySoundSimple(0, 5, 0)));
    EXPECT_EQ(console.Text(), "COggAudio::PlaySound- could not find audio file for sound linked.ogg\n");
    EXPECT_EQ(Audio_GetSound(0)->streamPath, "");

    const int32_t found = Audio_PlaySoundSimple(1, 5, 0);
    ASSERT_TRUE(sounding(found));
    Audio_StopSound(found);
    ASSERT_TRUE(idle(found));
    EXPECT_EQ(Audio_GetSound(1)->streamPath, swapped);

    // Taken away right after the play was asked for: the file opened then is still what plays.
    const int32_t opened = Audio_PlaySoundSimple(1, 5, 0);
    std::filesystem::rename(swapped, bundle.File("away.ogg"));
    qxtest::WriteFile(swapped, "not a sound");
    EXPECT_TRUE(sounding(opened));
    Audio_StopSound(opened);
    ASSERT_TRUE(idle(opened));

    const std::pair<const char*, void (*)(const std::string&, const qxtest::TempDir&)> swaps[] = {
        {"a pipe", [](const std::string& path, const qxtest::TempDir&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link out of the bundle",
         [](const std::string& path, const qxtest::TempDir& out) {
             std::filesystem::create_symlink(out.File("tone.ogg"), path);
         }},
    };
    for (const auto& [what, put] : swaps) {
        std::filesystem::remove(swapped);
        put(swapped, outside);
        const std::string before = console.Text();
        const int32_t voice = Audio_PlaySoundSimple(1, 5, 0);
        EXPECT_TRUE(idle(voice)) << what;
        EXPECT_NE(console.Text().find("Could not open Ogg file " + swapped + "\n", before.size()), std::string::npos)
            << what << ":\n" << console.Text();
        // A streaming thread caught on the pipe is let go, so that a failure here cannot hang the test.
        if (const int writer = open(swapped.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) close(writer);
    }
    LoadSave_Reset();
}

TEST_F(AudioStream, AFileThatCannotBeFoundRefusesToPlay) {
    ConsoleCapture console;
    const int32_t voice = Audio_PlaySoundSimple(kMissing, 5, 0);
    EXPECT_GE(voice, 400001);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_FALSE(VoiceOf(voice).active);
    EXPECT_EQ(console.Text(), "COggAudio::PlaySound- could not find audio file for sound nowhere.ogg\n");
    EXPECT_FLOAT_EQ(Audio_GetSoundLength(kMissing), -1.0f);
}

TEST_F(AudioStream, AStreamingThreadThatCannotStartRefusesThePlay) {
    ConsoleCapture console;
    OS_ThreadSetStartFailure(11);
    const int32_t refused = Audio_PlaySoundSimple(kTone, 5, 1);
    OS_ThreadSetStartFailure(0);
    EXPECT_EQ(console.Text(), "Error 11 creating ogg thread\n");
    EXPECT_FALSE(Audio_IsPlaying(refused));
    EXPECT_FALSE(g_OggAudio.Block(0)->started);
    Audio_Tick();
    EXPECT_FALSE(Audio_IsPlaying(kTone));
    // The block starts at its next use.
    const int32_t played = Audio_PlaySoundSimple(kTone, 5, 1);
    EXPECT_TRUE(Audio_IsPlaying(played));
    EXPECT_TRUE(WaitUntilSounding(played));
}
