// Start-up, the source table, channel-count changes, shut-down and audio switched off.
#include <gtest/gtest.h>

#include <AL/alc.h>

#include "audio/Test_AudioSupport.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::TwoTones;

namespace {

// Checks the engine's life cycle: opening the device, building and resizing the table of OpenAL
// sources, shutting down, and running with audio off. Start loads an image and brings the engine
// up, after which the tests compare g_Audio with what OpenAL itself reports. Changing the channel
// count replaces the source table and drops every voice, so emitters must let go of their voices
// too. Console output is compared as well, because messages are how a fallback or an OpenAL error
// shows itself.
class AudioEngineTest : public AudioTest {};

// An empty table passes too, so the number of sources needs a check of its own.
bool AllSourcesExist() {
    for (ALuint source : g_Audio.sources)
        if (!alIsSource(source)) return false;
    return true;
}

// What the device offers: its mono and stereo sources together.
size_t DeviceSources() {
    // Needs a current context, so this can be asked only after Start has opened the device.
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    return size_t(mono + stereo);
}

}  // namespace

TEST_F(AudioEngineTest, StartUpOpensTheDeviceWith128SourcesAndTheInverseDistanceModel) {
    AudioImageParts parts = TwoTones();
    qxwriter::SoundInfo streamed = qxtest::WavSound("music", -1);
    // Kind 100 is a streamed sound, which gets no buffer at start-up.
    streamed.kind = 100;
    parts.sounds.push_back(streamed);
    Start(BuildAudioImage(parts));
    ASSERT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_TRUE(Sound_HardwareInitialised());
    EXPECT_EQ(Audio_GetSystem(), 1);
    ASSERT_EQ(g_Audio.sources.size(), 128u);
    EXPECT_TRUE(AllSourcesExist());
    EXPECT_EQ(g_Audio.voiceLimit, 128);
    // OpenAL's own default is the clamped inverse model, so this value shows that start-up sets
    // the model itself.
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE);
    ASSERT_NE(g_Audio.listener, nullptr);
    const AudioListener& l = *g_Audio.listener;
    EXPECT_EQ(l.position, (AudioVector{0, 0, 0}));
    EXPECT_EQ(l.lookAt, (AudioVector{0, 0, 1}));
    EXPECT_EQ(l.up, (AudioVector{0, 1, 0}));
    EXPECT_FLOAT_EQ(l.gain, 1.0f);

    // The WAV sounds became buffers; the streamed one waits for its first play.
    for (int32_t id : {0, 1}) EXPECT_TRUE(Audio_GetSound(id)->HasBuffer() && alIsBuffer(Audio_GetSound(id)->alBuffer));
    EXPECT_FALSE(Audio_GetSound(2)->HasBuffer());
}

TEST_F(AudioEngineTest, ShutDownFreesSourcesAndSoundsAndClosesTheDevice) {
    Start(BuildAudioImage(TwoTones()));
    // The buffer's name is read now because the sound table is emptied by the shut-down.
    const ALuint buffer = Audio_GetSound(0)->alBuffer;
    // A voice is left playing and an emitter is left in place, so the shut-down has to deal with
    // both.
    ASSERT_GT(Audio_PlaySoundSimple(0, 1, 0), 0);
    ASSERT_TRUE(Audio_CreateEmitter() == 0);
    EXPECT_TRUE(Sound_Shutdown());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(Sound_HardwareInitialised());
    EXPECT_TRUE(g_Audio.sources.empty());
    EXPECT_TRUE(g_Audio.voices.empty());
    EXPECT_EQ(Audio_GetSoundCount(), 0);
    EXPECT_NE(buffer, 0u);
    // The listener and the emitters stay.
    EXPECT_NE(g_Audio.listener, nullptr);
    // The table still has the eight slots that the first emitter brought.
    EXPECT_EQ(g_Audio.emitters.size(), 8u);
    EXPECT_TRUE(Sound_Shutdown());  // a second shut-down does nothing
}

TEST_F(AudioEngineTest, WithAudioOffNothingOpensAndEveryOperationIsNeutral) {
    // Must be set before Start, which decides whether a device is opened.
    g_Options.noAudio = true;
    ConsoleCapture console;
    Start(BuildAudioImage(TwoTones()));
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The hardware object exists even with audio off; only its initialised state tells the two
    // cases apart.
    EXPECT_NE(Sound_Hardware(), nullptr);
    EXPECT_FALSE(Sound_HardwareInitialised());
    EXPECT_TRUE(g_Audio.sources.empty());
    EXPECT_EQ(g_Audio.listener, nullptr);
    EXPECT_FALSE(Audio_GetSound(0)->HasBuffer());
    EXPECT_EQ(Audio_GetSystem(), 0);
    EXPECT_EQ(Audio_PlaySoundSimple(0, 5, 0), -1);
    EXPECT_EQ(Audio_PlaySoundAt(0, 1, 2, 3, 100, 1000, 1, 0, 5), -1);
    EXPECT_EQ(Audio_PlaySound(0, 0, 0, 5), -1);
    EXPECT_EQ(Audio_CreateEmitter(), -1);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_FALSE(Audio_IsPlaying(0));
    EXPECT_FALSE(Audio_Exists(0));
    EXPECT_EQ(Audio_GetType(0), -1);
    EXPECT_STREQ(Audio_GetName(0), "<undefined>");
    EXPECT_EQ(Audio_GetListenerData(0), -1);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0.0f);
    // These calls return nothing, so the checks are that they run without a device, create no
    // sources and print no error.
    Audio_SetChannelCount(8);
    Audio_SetFalloffModel(3);
    Audio_StopAll(false);
    Audio_PauseAll();
    Sound_Tick();
    EXPECT_TRUE(g_Audio.sources.empty());
    EXPECT_TRUE(Sound_Shutdown());
    EXPECT_EQ(console.Text().find("Error"), std::string::npos) << console.Text();
}

TEST_F(AudioEngineTest, ChannelCountsRoundUpToMultiplesOfFourAndStopAtWhatTheDeviceGives) {
    Start(BuildAudioImage(TwoTones()));
    // The integer division rounds down to a multiple of four: 255 sources would give 63 * 4 = 252.
    const size_t most = DeviceSources() / 4 * 4;
    ASSERT_GE(most, 128u);
    const int32_t over = int32_t(most) + 1;
    // Pairs of the count asked for and the count made: 5 rounds up to 8, and -7 ends at the
    // smallest table, 4. INT32_MAX checks that rounding up does not overflow, and most + 1 rounds
    // past the device and is cut back to most. Large and small counts alternate, so the table both
    // grows and shrinks.
    const std::pair<int32_t, size_t> cases[] = {
        {1, 4},           {3, 4}, {-7, 4},      {5, 8},   {9, 12},              {12, 12}, {128, 128},
        {INT32_MAX, most}, {8, 8}, {over, most}, {12, 12}, {int32_t(most), most},
    };
    for (const auto& [asked, made] : cases) {
        ConsoleCapture console;
        Audio_SetChannelCount(asked);
        EXPECT_EQ(g_Audio.sources.size(), made) << asked;
        EXPECT_EQ(g_Audio.voiceLimit, int32_t(made)) << asked;
        EXPECT_TRUE(AllSourcesExist()) << asked;
        EXPECT_EQ(console.Text().find("Error"), std::string::npos) << console.Text();
    }
    // Every source of the largest table plays.
    for (size_t i = 0; i < most; ++i) ASSERT_GT(Audio_PlaySoundSimple(qxtest::kTone, 5, 1), 0) << i;
    for (ALuint source : g_Audio.sources) EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    Audio_SetChannelCount(128);
    ConsoleCapture console;
    // 128 is already the current count and 126 rounds up to it. Neither changes the table, so not
    // even the usual message is printed.
    Audio_SetChannelCount(128);
    Audio_SetChannelCount(126);
    EXPECT_EQ(console.Text(), "");
    EXPECT_TRUE(AllSourcesExist());
}

TEST_F(AudioEngineTest, SourcesHeldElsewhereMakeTheTableFallBackToTheLargestCountThatWorks) {
    Start(BuildAudioImage(TwoTones()));
    const size_t most = DeviceSources() / 4 * 4;
    // Sources made outside the engine, leaving room for fewer than the device's count.
    std::vector<ALuint> held(103);
    // 103 is not a multiple of four, so the remainder must be rounded down as well: of 256 sources
    // 153 would be left, which makes 152.
    alGenSources(ALsizei(held.size()), held.data());
    ASSERT_EQ(alGetError(), AL_NO_ERROR);
    const size_t left = (DeviceSources() - held.size()) / 4 * 4;
    ConsoleCapture console;
    // The expected count leaves out only the held sources and not the engine's own 128, because
    // the old table has to be released before the new one is created.
    Audio_SetChannelCount(int32_t(most));
    // 40965 is AL_OUT_OF_MEMORY. It is printed once, however many counts are tried before one
    // works.
    EXPECT_EQ(console.Text(), "Audio setting channel count to " + std::to_string(most) +
                                  "\nError creating audio sources 40965\nAudio falling back to " +
                                  std::to_string(left) + " channels\n");
    EXPECT_EQ(g_Audio.sources.size(), left);
    EXPECT_EQ(g_Audio.voiceLimit, int32_t(left));
    EXPECT_TRUE(AllSourcesExist());
    const int32_t voice = Audio_PlaySoundSimple(qxtest::kTone, 5, 1);
    EXPECT_EQ(SourceInt(SourceOfVoice(voice), AL_SOURCE_STATE), AL_PLAYING);
    alDeleteSources(ALsizei(held.size()), held.data());
}

TEST_F(AudioEngineTest, AnErrorLeftPendingIsNotTakenForAFailureToCreate) {
    Start(BuildAudioImage(TwoTones()));
    // 0xDEAD names no source, so this raises an error that OpenAL keeps until it is read. If the
    // engine did not clear it before creating sources, it would take it for a failure and fall
    // back to fewer channels.
    alSourcei(0xDEAD, AL_LOOPING, 1);
    ConsoleCapture console;
    Audio_SetChannelCount(8);
    EXPECT_EQ(console.Text(), "Audio setting channel count to 8\n");
    EXPECT_EQ(g_Audio.sources.size(), 8u);
    EXPECT_TRUE(AllSourcesExist());
}

TEST_F(AudioEngineTest, AChannelCountChangeStopsEveryVoiceAtOnce) {
    Start(BuildAudioImage(TwoTones()));
    const int32_t first = Audio_PlaySoundSimple(0, 5, 1);
    const int32_t second = Audio_PlaySoundSimple(0, 5, 1);
    EXPECT_EQ(first, 400001);
    EXPECT_EQ(second, 400002);
    const int32_t emitter = Audio_CreateEmitter();
    ASSERT_GT(Audio_PlaySound(emitter, 1, 1, 5), 0);
    ConsoleCapture console;
    Audio_SetChannelCount(8);
    EXPECT_EQ(console.Text(), "Audio setting channel count to 8\n");
    EXPECT_TRUE(g_Audio.voices.empty());
    EXPECT_FALSE(Audio_IsPlaying(first));
    EXPECT_FALSE(Audio_Exists(second));
    // Asks by sound index instead of voice id: no voice of sound 0 may be left.
    EXPECT_FALSE(Audio_IsPlaying(0));
    // The voices themselves are gone, so any pointer still held by the emitter would dangle.
    for (const AudioVoice* v : g_Audio.emitters[0]->voices) EXPECT_EQ(v, nullptr);
    // Ids go on where they were.
    EXPECT_EQ(Audio_PlaySoundSimple(0, 5, 0), 400004);
}

TEST_F(AudioEngineTest, OpenAlErrorsAreReportedWithTheirContext) {
    Start(BuildAudioImage(TwoTones()));
    ConsoleCapture console;
    Audio_CheckError("quiet");
    alSourcei(0xDEAD, AL_LOOPING, 1);
    Audio_CheckError("Audio_Init");
    alSourcei(0xDEAD, AL_LOOPING, 1);
    Audio_CheckError(nullptr);
    // Reading an error clears it, so nothing is left to report here, and each check that should
    // print needs a fresh bad call before it.
    SoundHardware::CheckErrors();
    EXPECT_EQ(console.Text(), "OpenAL error: 40961 (Audio_Init)\nOpenAL error: 40961\n");
    alSourcei(0xDEAD, AL_LOOPING, 1);
    SoundHardware::CheckErrors();
    // The same error, AL_INVALID_NAME, in both notations: hexadecimal a001 is 40961.
    EXPECT_EQ(console.Text(), "OpenAL error: 40961 (Audio_Init)\nOpenAL error: 40961\nAL Error : 0000a001(40961)\n");
}

TEST_F(AudioEngineTest, IdRangesTellQueuesFromStreams) {
    // Each id is paired with whether it is a queue and whether it is a stream. The cases sit on
    // both sides of each edge: queues run from 200000 to 299999 and streams from 300000 to 399999.
    const std::pair<int32_t, std::pair<bool, bool>> cases[] = {
        {199999, {false, false}}, {200000, {true, false}}, {299999, {true, false}},
        {300000, {false, true}},  {399999, {false, true}}, {400000, {false, false}},
    };
    for (const auto& [id, kinds] : cases) {
        EXPECT_EQ(Audio_IsQueueId(id), kinds.first) << id;
        EXPECT_EQ(Audio_IsStreamId(id), kinds.second) << id;
    }
}
