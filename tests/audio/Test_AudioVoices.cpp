// Voices on OpenAL Soft's null device: playing, looping, pausing, resuming and stopping, how
// voices are found when sources run out, and what the play calls refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/Test_AudioSupport.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::kTone;
using qxtest::kBlip;
using qxtest::TwoTones;

namespace {


// Each test begins with the two-tone image loaded, since SetUp runs the base set-up first and then
// calls Start. The tests make play calls and check both sides of a voice: its record in
// g_Audio.voices, and the OpenAL source that its sourceIndex picks from g_Audio.sources. A test
// that needs a sound to end by itself polls in real time with WaitUntilStopped. The group test
// throws this image away and starts another one.
class AudioVoices : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Start(BuildAudioImage(TwoTones()));
    }

    // Until the source of the voice in slot `index` has stopped by itself.
    static bool WaitUntilStopped(size_t index) {
        // The limit of five seconds turns a source that does not end into a false result instead
        // of a hanging test run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            // The slot is read without a check, so a play call must have created that voice first.
            if (Audio_SourceState(*g_Audio.voices[index]) == AL_STOPPED) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

}  // namespace

TEST_F(AudioVoices, ASoundPlaysLoopsPausesResumesAndStopsOnItsVoice) {
    const int32_t once = Audio_PlaySoundSimple(kTone, 5, 0);
    const int32_t looped = Audio_PlaySoundSimple(kTone, 5, 1);
    // Voice ids lie far above sound indices and count up by one per voice, so one integer argument
    // can name either a sound or a voice.
    ASSERT_EQ(once, 400001);
    ASSERT_EQ(looped, 400002);
    const ALuint source = SourceOfVoice(looped);
    EXPECT_EQ(source, g_Audio.sources[1]);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
    EXPECT_EQ(SourceInt(SourceOfVoice(once), AL_LOOPING), AL_FALSE);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), ALint(Audio_GetSound(kTone)->alBuffer));
    // The simple play call gives no position, so its source is placed relative to the listener.
    EXPECT_EQ(SourceInt(source, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_TRUE(Audio_IsPlaying(looped));
    // Given a sound index, the query looks for voices of that sound instead of one particular
    // voice.
    EXPECT_TRUE(Audio_IsPlaying(kTone));
    EXPECT_TRUE(Audio_Exists(looped));
    EXPECT_FALSE(Audio_IsPlaying(kBlip));

    Audio_PauseSound(looped);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_TRUE(Audio_IsPaused(looped));
    EXPECT_TRUE(Audio_IsPlaying(looped));  // a paused voice still plays
    // Both voices play the same sound, so this shows that a pause by voice id leaves its sibling
    // alone.
    EXPECT_FALSE(Audio_IsPaused(once));
    Audio_ResumeSound(looped);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);

    Audio_PauseAll();
    EXPECT_TRUE(Audio_IsPaused(kTone));
    EXPECT_EQ(SourceInt(SourceOfVoice(once), AL_SOURCE_STATE), AL_PAUSED);
    Audio_ResumeAll();
    EXPECT_FALSE(Audio_IsPaused(kTone));

    // With true the stop is immediate: the source stops and gives up its buffer within the call.
    // The voice id then no longer exists, while the sound itself stays. The source was fetched
    // earlier because the id can't lead to it afterwards.
    Audio_StopAll(true);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
    EXPECT_FALSE(Audio_IsPlaying(kTone));
    EXPECT_FALSE(Audio_Exists(looped));
    EXPECT_TRUE(Audio_Exists(kTone));
}

TEST_F(AudioVoices, ASoftStopSilencesAtOnceAndLeavesTheVoiceCountingDown) {
    const int32_t voiceId = Audio_PlaySoundSimple(kTone, 5, 1);
    const ALuint source = SourceOfVoice(voiceId);
    // The record is held by slot, because a lookup by voice id finds nothing once the stop has
    // been asked for.
    AudioVoice& voice = *g_Audio.voices[0];
    Audio_StopSound(kTone);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.0f);
    EXPECT_EQ(voice.stopCountdown, 1);
    // A priority this low makes the stopping voice the first choice when a new sound has to steal
    // one.
    EXPECT_FLOAT_EQ(voice.priority, -1e9f);
    // Not found by its id any more, while the sound still counts as playing until the tick.
    EXPECT_FALSE(Audio_IsPlaying(voiceId));
    EXPECT_TRUE(Audio_IsPlaying(kTone));
    Audio_StopSound(kTone);
    // A second stop leaves the countdown at 1: it neither restarts it nor uses it up.
    EXPECT_EQ(voice.stopCountdown, 1);
    // Stopping by voice id works the same way.
    const int32_t other = Audio_PlaySoundSimple(kBlip, 5, 1);
    Audio_StopSound(other);
    // The new sound went to slot 1, so a voice that is still counting down is not free for reuse.
    EXPECT_EQ(g_Audio.voices[1]->stopCountdown, 1);
}

TEST_F(AudioVoices, AFinishedVoiceIsReusedAndItsOldIdNoLongerResolves) {
    const int32_t first = Audio_PlaySoundSimple(kBlip, 5, 0);
    // This needs a sound that doesn't loop, as a looping source would run into the time limit.
    ASSERT_TRUE(WaitUntilStopped(0));
    EXPECT_FALSE(Audio_IsPlaying(first));
    EXPECT_FALSE(Audio_Exists(first));
    const int32_t second = Audio_PlaySoundSimple(kTone, 5, 0);
    // The slot is reused but the id is not: slot 0 goes from 400001 to 400002, so a script holding
    // the old id can't reach the new sound.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(g_Audio.voices.size(), 1u);
    EXPECT_EQ(g_Audio.voices[0]->voiceId, second);
    EXPECT_EQ(Audio_FindVoice(first), nullptr);
    EXPECT_TRUE(Audio_IsPlaying(second));
}

TEST_F(AudioVoices, VoicesGrowUpToTheSourcesAndThenTheStrictlyLowestPriorityIsStolen) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, float>> priorities;  // voice index, priority; the rest 5
        int32_t softStopped;                                 // voice index, or -1
        float asked;
        int32_t victim;  // voice index, or -1 for no voice
    };
    // A victim needs a priority strictly below the one asked for, and among equals the lower index
    // goes. In the third case voices 90 and 91 both have 1.0 and voice 7 has 2.0, so asking with
    // 3.0 takes 90.
    const Case cases[] = {
        {"equal priorities give nothing", {}, -1, 5.0f, -1},
        {"a higher one takes the first", {}, -1, 6.0f, 0},
        {"the lowest wins", {{7, 2.0f}, {90, 1.0f}, {91, 1.0f}}, -1, 3.0f, 90},
        {"strictly below only", {{7, 2.0f}}, -1, 2.0f, -1},
        {"a soft-stopped voice first", {{3, 0.0f}}, 50, 1.0f, 50},
        {"negative priorities", {{127, -3.0f}}, -1, -2.0f, 127},
    };
    for (const Case& c : cases) {
        Audio_SetChannelCount(4);
        // Changing the count to 4 and back leaves no voices from the previous case, which the size
        // check in the filling loop depends on.
        Audio_SetChannelCount(128);
        for (int32_t i = 0; i < 128; ++i) {
            float priority = 5.0f;
            for (const auto& [index, p] : c.priorities)
                if (index == i) priority = p;
            // The voices loop so that none ends and frees its slot while the rest are being
            // filled.
            ASSERT_EQ(Audio_PlaySoundSimple(kTone, priority, 1) > 0, true) << c.what;
            ASSERT_EQ(g_Audio.voices.size(), size_t(i + 1)) << c.what;
            // Voice i sits on source i, which lets the victim's index be used for both arrays
            // below.
            EXPECT_EQ(g_Audio.voices[size_t(i)]->sourceIndex, i);
        }
        if (c.softStopped >= 0) Audio_StopSound(g_Audio.voices[size_t(c.softStopped)]->voiceId);
        // Read before the play call, to show that a refused sound uses up no id.
        const int32_t nextId = g_Audio.nextVoiceId;
        const int32_t result = Audio_PlaySoundSimple(kTone, c.asked, 0);
        EXPECT_EQ(g_Audio.voices.size(), 128u) << c.what;
        if (c.victim < 0) {
            EXPECT_EQ(result, -1) << c.what;
            EXPECT_EQ(g_Audio.nextVoiceId, nextId) << c.what;
            continue;
        }
        EXPECT_EQ(result, nextId) << c.what;
        const AudioVoice& taken = *g_Audio.voices[size_t(c.victim)];
        EXPECT_EQ(taken.voiceId, result) << c.what;
        EXPECT_FALSE(taken.loop) << c.what;
        EXPECT_FLOAT_EQ(taken.priority, c.asked) << c.what;
        EXPECT_EQ(SourceInt(g_Audio.sources[size_t(c.victim)], AL_SOURCE_STATE), AL_PLAYING) << c.what;
    }
}

TEST_F(AudioVoices, PlayCallsRefuseWhatCannotPlay) {
    ConsoleCapture console;
    // A missing sound gives 0, while an emitter that can't be used gives -1.
    EXPECT_EQ(Audio_PlaySoundSimple(2, 5, 0), 0);
    EXPECT_EQ(Audio_PlaySoundAt(-1, 0, 0, 0, 1, 2, 1, 0, 5), 0);
    EXPECT_EQ(Audio_PlaySound(7, kTone, 0, 5), -1);  // no such emitter: silent
    // This first emitter gets number 0, the number named in the message after it is freed.
    const int32_t emitter = Audio_CreateEmitter();
    Audio_FreeEmitter(emitter);
    EXPECT_EQ(Audio_PlaySound(emitter, kTone, 0, 5), -1);
    EXPECT_EQ(Audio_PlaySound(emitter + 1, kTone, 0, 5), -1);  // an empty slot of the table
    EXPECT_EQ(console.Text(),
              "Error: no sound exists for soundid 2\n"
              "Error: no sound exists for soundid -1\n"
              "Audio_PlaySound Attempting to play sound on inactive emitter 0\n"
              "Audio_PlaySound Attempting to play sound on inactive emitter 1\n");
    EXPECT_TRUE(g_Audio.voices.empty());
}

TEST_F(AudioVoices, SoundsOfAGroupThatIsNotLoadedDoNotPlay) {
    // SetUp has already started an image, so that one is shut down and the state reset, and the
    // chunk readers are registered again before the second Start.
    Sound_Shutdown();
    Sound_ResetState();
    Audio_RegisterChunkReaders();
    AudioImageParts parts = TwoTones();
    // Only "blip" moves to group 1, so "tone" in group 0 can show at the end that playing still
    // works.
    parts.sounds[1]->group = 1;
    parts.groups = std::vector<std::string>{"audiogroup_default", "later"};
    Start(BuildAudioImage(parts));
    ConsoleCapture console;
    // The refusal is the same but the result differs by call: -1 here, and 0 from the positional
    // and emitter calls.
    EXPECT_EQ(Audio_PlaySoundSimple(kBlip, 5, 0), -1);
    EXPECT_EQ(Audio_PlaySoundAt(kBlip, 0, 0, 0, 1, 2, 1, 0, 5), 0);
    EXPECT_EQ(Audio_PlaySound(Audio_CreateEmitter(), kBlip, 0, 5), 0);
    EXPECT_EQ(console.Text(),
              "blip: Audio Group 1 is not loaded\nblip: Audio Group 1 is not loaded\n"
              "blip: Audio Group 1 is not loaded\n");
    EXPECT_GT(Audio_PlaySoundSimple(kTone, 5, 0), 0);
}

TEST_F(AudioVoices, TypesAndNamesOfSoundsAndVoices) {
    const int32_t voiceId = Audio_PlaySoundSimple(kBlip, 5, 1);
    EXPECT_STREQ(Audio_GetName(voiceId), "blip");
    EXPECT_STREQ(Audio_GetName(kTone), "tone");
    EXPECT_STREQ(Audio_GetName(2), "<undefined>");
    EXPECT_STREQ(Audio_GetName(voiceId + 1), "<undefined>");
    EXPECT_EQ(Audio_GetType(kTone), 0);
    EXPECT_EQ(Audio_GetType(voiceId), -1);
    EXPECT_EQ(Audio_GetType(100000), -1);
    EXPECT_FALSE(Audio_Exists(100000));
    EXPECT_FALSE(Audio_Exists(2));
    EXPECT_EQ(Audio_GetVoiceListenerMask(voiceId), 1);
    // The top bit makes this mask negative as an int32_t, and it has to come back unchanged.
    Audio_SetVoiceListenerMask(voiceId, int32_t(0x80000001u));
    EXPECT_EQ(Audio_GetVoiceListenerMask(voiceId), int32_t(0x80000001u));
    // Asked by sound index, the mask is still 1 although a voice of that sound has a different
    // one.
    EXPECT_EQ(Audio_GetVoiceListenerMask(kBlip), 1);
    Audio_SetListenerMask(6);
    // A voice started after the listener mask was set begins with that mask.
    EXPECT_EQ(Audio_FindVoice(Audio_PlaySoundSimple(kTone, 5, 0))->listenerMask, 6);
}
