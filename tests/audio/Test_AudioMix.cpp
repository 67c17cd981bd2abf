// What reaches the mix, heard through OpenAL Soft's wave writer in a child process: a played
// sound at the time it was played, and the loudness each falloff model gives a distant emitter.
// Also a machine without an audio device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "audio/Audio_Gain.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"

using qxtest::AudioChildFolder;
using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ChannelRms;
using qxtest::InAudioChild;
using qxtest::MixMilliseconds;
using qxtest::ReadWaveFile;
using qxtest::RunInChild;
using qxtest::TempDir;
using qxtest::WaveFile;

namespace {

class AudioMix : public AudioTest {
protected:
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // The child's notes for the parent, one number a line.
    static void WriteNotes(const std::vector<double>& notes) {
        std::string text;
        for (double n : notes) text += std::to_string(n) + "\n";
        qxtest::WriteFile(AudioChildFolder() + "/notes.txt", text);
    }
    static std::vector<double> ReadNotes(const std::string& folder) {
        std::vector<double> notes;
        FILE* file = std::fopen((folder + "/notes.txt").c_str(), "r");
        double n = 0;
        while (file && std::fscanf(file, "%lf", &n) == 1) notes.push_back(n);
        if (file) std::fclose(file);
        return notes;
    }

    // The child's start: one sound, a tone of `ms` milliseconds, ready to play.
    void StartWithTone(int ms) {
        AudioImageParts parts;
        parts.sounds = {qxtest::WavSound("tone", 0)};
        parts.audio = {qxtest::ToneWav(ms)};
        EXPECT_TRUE(LoadAndRun(BuildAudioImage(parts)));
        Sound_InitHardware();
        Audio_PrepareSounds();
    }

    struct Heard {
        WaveFile wave;
        std::vector<double> notes;
    };
    // The parent's half: this test again in a child whose mix goes to a wave file; the file and
    // the child's notes, or nothing (with a failure).
    static std::optional<Heard> HearChild(size_t noteCount) {
        TempDir dir;
        const std::string wavePath = dir.File("mix.wav");
        if (!RunInChild(dir.Path(), qxtest::WaveWriterEnvironment(dir.Path(), wavePath))) return std::nullopt;
        std::optional<WaveFile> wave = ReadWaveFile(wavePath);
        std::vector<double> notes = ReadNotes(dir.Path());
        EXPECT_TRUE(wave) << "no 16-bit wave file at " << wavePath;
        EXPECT_EQ(notes.size(), noteCount);
        if (!wave || notes.size() != noteCount) return std::nullopt;
        EXPECT_EQ(wave->rate, 44100u);
        EXPECT_EQ(wave->channels, 2);
        return Heard{std::move(*wave), std::move(notes)};
    }
};

// The first 10-millisecond window of channel 0 whose loudness passes `threshold`; -1 when none.
double FirstLoudMs(const WaveFile& wave, double threshold) {
    const double total = 1000.0 * double(wave.samples.size() / wave.channels) / wave.rate;
    for (double at = 0; at + 10 <= total; at += 10)
        if (ChannelRms(wave, at, at + 10) > threshold) return at;
    return -1;
}

double LoudMs(const WaveFile& wave, double threshold) {
    const double total = 1000.0 * double(wave.samples.size() / wave.channels) / wave.rate;
    double loud = 0;
    for (double at = 0; at + 10 <= total; at += 10)
        if (ChannelRms(wave, at, at + 10) > threshold) loud += 10;
    return loud;
}

}  // namespace

TEST_F(AudioMix, APlayedSoundReachesTheMixWhenItWasPlayed) {
    constexpr int kQuietMs = 400;
    constexpr int kToneMs = 300;
    if (InAudioChild()) {
        StartWithTone(kToneMs);
        Sleep(kQuietMs);
        const double playedAt = MixMilliseconds();
        ASSERT_GT(Audio_PlaySoundSimple(0, 5, 0), 0);
        Sleep(kToneMs + 400);
        Sound_Shutdown();
        WriteNotes({playedAt});
        return;
    }
    const std::optional<Heard> heard = HearChild(1);
    ASSERT_TRUE(heard);
    const WaveFile& wave = heard->wave;
    const double playedAt = heard->notes[0];
    // The tone (amplitude 16000, about 11300 RMS) panned to the middle of two channels. The note is
    // in the mix's own time: the tone begins within the mixer's period after it.
    const double threshold = 1000;
    const double onset = FirstLoudMs(wave, threshold);
    EXPECT_NEAR(onset, playedAt, 150);
    EXPECT_NEAR(LoudMs(wave, threshold), kToneMs, 40);
    EXPECT_LT(ChannelRms(wave, 0, onset - 10), 1.0);
    EXPECT_GT(ChannelRms(wave, onset + 50, onset + 250), 5000);
}

TEST_F(AudioMix, EachFalloffModelAttenuatesADistantEmitterAsOpenAlDefinesIt) {
    // Reference 10, maximum 50, factor 0.5, the emitter 60 away: past the maximum, so the clamped
    // and unclamped models differ.
    constexpr float kReference = 10, kMaximum = 50, kFactor = 0.5f, kDistance = 60;
    constexpr int kSegmentMs = 400;
    const double expected[7] = {
        1.0,                                                   // none
        kReference / (kReference + kFactor * (kDistance - kReference)),  // inverse
        kReference / (kReference + kFactor * (kMaximum - kReference)),   // inverse, clamped
        1.0 - kFactor * (kDistance - kReference) / (kMaximum - kReference),  // linear
        1.0 - kFactor * (kMaximum - kReference) / (kMaximum - kReference),   // linear, clamped
        std::pow(kDistance / kReference, -kFactor),            // exponent
        std::pow(kMaximum / kReference, -kFactor),             // exponent, clamped
    };
    if (InAudioChild()) {
        StartWithTone(1000);
        g_Audio.listener->Apply();
        const int32_t emitter = Audio_CreateEmitter();
        Audio_SetEmitterPosition(emitter, {0, 0, kDistance});
        Audio_SetEmitterFalloff(emitter, kReference, kMaximum, kFactor);
        ASSERT_GT(Audio_PlaySound(emitter, 0, 1, 5), 0);
        std::vector<double> switches;
        for (int32_t model = 0; model < 7; ++model) {
            switches.push_back(MixMilliseconds());
            Audio_SetFalloffModel(model);
            Sleep(kSegmentMs);
        }
        Sound_Shutdown();
        WriteNotes(switches);
        return;
    }
    const std::optional<Heard> heard = HearChild(7);
    ASSERT_TRUE(heard);
    // The middle of each segment, away from the change, the mixer's period and its catching up.
    const std::vector<double>& switches = heard->notes;
    const auto loudness = [&](int model) { return ChannelRms(heard->wave, switches[model] + 150, switches[model] + 300); };
    const double none = loudness(0);
    ASSERT_GT(none, 3000);
    for (int model = 1; model < 7; ++model)
        EXPECT_NEAR(loudness(model) / none, expected[model], 0.02) << "model " << model;
}

TEST_F(AudioMix, ASoundPlayedAfterAskingForMoreChannelsThanTheDeviceGivesIsHeard) {
    constexpr int kToneMs = 300;
    if (InAudioChild()) {
        StartWithTone(kToneMs);
        Audio_SetChannelCount(INT32_MAX);
        const double sources = double(g_Audio.sources.size());
        ASSERT_GT(Audio_PlaySoundSimple(0, 5, 0), 0);
        Sleep(kToneMs + 400);
        Sound_Shutdown();
        WriteNotes({sources});
        return;
    }
    const std::optional<Heard> heard = HearChild(1);
    ASSERT_TRUE(heard);
    EXPECT_GT(heard->notes[0], 128);
    EXPECT_NEAR(LoudMs(heard->wave, 1000), kToneMs, 40);
}

int32_t RoomOfSpeed60() { return 60; }

TEST_F(AudioMix, AFadeLowersTheMixFrameByFrameOverItsTime) {
    constexpr int32_t kFrames = 62;  // one second at a room speed of 60
    if (InAudioChild()) {
        StartWithTone(1000);
        Audio_SetRoomSpeedQuery(RoomOfSpeed60);
        ASSERT_GT(Audio_PlaySoundSimple(0, 5, 1), 0);
        Sleep(400);
        Audio_SoundGain(0, 0.0f, 1000);
        std::vector<double> ticks;
        for (int32_t frame = 0; frame < kFrames + 10; ++frame) {
            Sleep(16);
            Sound_Tick();
            ticks.push_back(MixMilliseconds());
        }
        Sleep(300);
        Sound_Shutdown();
        WriteNotes({ticks.front(), ticks[kFrames - 1]});
        return;
    }
    const std::optional<Heard> heard = HearChild(2);
    ASSERT_TRUE(heard);
    const WaveFile& wave = heard->wave;
    const double fadeMs = heard->notes[1] - heard->notes[0];
    const double onset = FirstLoudMs(wave, 1000);
    ASSERT_GE(onset, 0);
    const double full = ChannelRms(wave, onset + 100, onset + 300);
    ASSERT_GT(full, 5000);
    // Where the mix first falls below a level: the fade's start and end, read from the mix itself
    // so that the wave writer's pace does not matter.
    const auto firstBelow = [&](double level) {
        for (double at = onset + 100; at + 20 < 5000; at += 5)
            if (ChannelRms(wave, at, at + 20) < level * full) return at;
        return -1.0;
    };
    const double start = firstBelow(0.97);
    const double end = firstBelow(0.02);
    ASSERT_GT(start, 0);
    ASSERT_GT(end, start);
    EXPECT_NEAR(end - start, fadeMs, 80);
    // The gain falls in equal steps: half-way through, half the level.
    const double middle = start + (end - start) / 2;
    EXPECT_NEAR(ChannelRms(wave, middle - 10, middle + 10) / full, 0.5, 0.08);
    EXPECT_LT(ChannelRms(wave, end + 50, end + 250), 0.01 * full);
}

TEST_F(AudioMix, ALoopingStreamGoesRoundWithoutAGap) {
    constexpr int kPlayMs = 1800;
    if (InAudioChild()) {
        AudioImageParts parts;
        parts.sounds = {qxtest::OggSound("tone_mono.ogg", 102, 0)};
        parts.audio = {qxtest::ReadBytes(qxtest::OggFixture("tone_mono.ogg"))};
        EXPECT_TRUE(LoadAndRun(BuildAudioImage(parts)));
        Sound_InitHardware();
        Audio_PrepareSounds();
        ASSERT_GT(Audio_PlaySoundSimple(0, 5, 1), 0);
        for (int ms = 0; ms < kPlayMs; ms += 16) {
            Sleep(16);
            Sound_Tick();
        }
        Sound_Shutdown();
        WriteNotes({});
        return;
    }
    const std::optional<Heard> heard = HearChild(0);
    ASSERT_TRUE(heard);
    const WaveFile& wave = heard->wave;
    const double onset = FirstLoudMs(wave, 1000);
    ASSERT_GE(onset, 0);
    // Three and a half rounds of half a second: every stretch of 10 ms stays near the tone's level.
    const double steady = ChannelRms(wave, onset + 50, onset + 450);
    ASSERT_GT(steady, 3000);
    for (double at = onset + 20; at + 10 < onset + kPlayMs - 300; at += 5)
        ASSERT_GT(ChannelRms(wave, at, at + 10), 0.7 * steady) << "a dip at " << at - onset << " ms";
}

TEST_F(AudioMix, WithoutAnAudioDeviceTheGamePlaysSilently) {
    if (InAudioChild()) {
        qxtest::ConsoleCapture console;
        Start(BuildAudioImage(qxtest::TwoTones()));
        EXPECT_TRUE(Audio_IsOff());
        EXPECT_FALSE(Sound_HardwareInitialised());
        EXPECT_EQ(Audio_GetSystem(), 0);
        EXPECT_EQ(Audio_PlaySoundSimple(0, 5, 0), -1);
        EXPECT_EQ(Audio_CreateEmitter(), -1);
        EXPECT_FALSE(Audio_IsPlaying(0));
        Sound_Tick();
        EXPECT_TRUE(Sound_Shutdown());
        EXPECT_NE(console.Text().find("No audio device could be opened: audio is off\n"), std::string::npos)
            << console.Text();
        return;
    }
    TempDir dir;
    RunInChild(dir.Path(), {{"ALSOFT_DRIVERS", "no-such-driver"}});
}
