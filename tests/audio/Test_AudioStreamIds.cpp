// Streams that scripts open from disk: where their file is found, the ids they get, and what is
// left of one once it is destroyed.
#include <gtest/gtest.h>

#include "audio/Audio_Gain.h"
#include "audio/Audio_OggStream.h"
#include "audio/Audio_Stream.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Paths.h"

using qxtest::ConsoleCapture;
using qxtest::OggFixture;
using qxtest::WaitFor;

namespace {

// A save area and a program folder of the test's own, and an engine with no sounds of its image.
class AudioStreamIds : public qxtest::AudioTest {
protected:
    // The image holds no sounds, so g_Audio.streams starts empty and the first stream a test
    // creates gets id 300000.
    void SetUp() override {
        AudioTest::SetUp();
        Start(qxtest::BuildAudioImage({}));
        LoadSave_SetSavePrePend(save_.Path());
        LoadSave_SetBundleDirectory(bundle_.Path());
    }
    // Audio is shut down first, while the folders are still configured. The two TempDir members
    // are destroyed only with the fixture, after this returns, so a stream still open at the end
    // of a test does not lose its folder beforehand.
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_Reset();
    }
    static void Copy(const std::string& fixture, const std::string& to) {
        qxtest::WriteFile(to, qxtest::ReadFile(OggFixture(fixture)));
    }
    // Looks the voice and its source up again at each poll. A voice that is not found gives source
    // 0, whose state query leaves -1, so it ends as false after the five-second timeout rather
    // than as a crash.
    static bool Sounding(int32_t voiceId) {
        return WaitFor([&] { return SourceInt(SourceOfVoice(voiceId), AL_SOURCE_STATE) == AL_PLAYING; });
    }

    qxtest::TempDir save_;
    qxtest::TempDir bundle_;
};

}  // namespace

TEST_F(AudioStreamIds, TheSaveAreasFileIsPreferredOverTheProgramFolders) {
    // The same name goes into both folders with different lengths, so the length read further down
    // also tells which copy was opened.
    Copy("tone_mono.ogg", save_.File("music.ogg"));      // half a second
    Copy("tone_stereo.ogg", bundle_.File("music.ogg"));  // one second
    Copy("tone_stereo.ogg", bundle_.File("only_here.ogg"));
    ConsoleCapture console;
    const int32_t saved = Audio_CreateStream("music.ogg");
    const int32_t bundled = Audio_CreateStream("only_here.ogg");
    // Ids are 300000 plus the slot in g_Audio.streams, so two streams made in a row take slots 0
    // and 1.
    ASSERT_EQ(saved, 300000);
    ASSERT_EQ(bundled, 300001);
    EXPECT_NE(console.Text().find("create stream 300000\n"), std::string::npos);
    EXPECT_EQ(Audio_GetSound(saved)->fileName, save_.File("music.ogg"));
    EXPECT_EQ(Audio_GetSound(bundled)->streamPath, bundle_.File("only_here.ogg"));
    EXPECT_EQ(Audio_GetType(saved), 1);

    // The length is read from the file only when the streaming layer is asked, and what it reads
    // is the file that was found.
    EXPECT_EQ(Audio_GetSoundLength(saved), 0.0f);
    // Fills in the length field of the record it is given, which is 0 until then.
    COggAudio::GetSoundInfo(*Audio_GetSound(saved));
    COggAudio::GetSoundInfo(*Audio_GetSound(bundled));
    EXPECT_FLOAT_EQ(Audio_GetSound(saved)->length, 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetSound(bundled)->length, 1.0f);
    const int32_t voice = Audio_PlaySoundSimple(saved, 5, 1);
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(Sounding(voice));
}

TEST_F(AudioStreamIds, AFileFoundNowhereMakesNoStream) {
    ConsoleCapture console;
    EXPECT_EQ(Audio_CreateStream("absent.ogg"), -1);
    EXPECT_EQ(Audio_CreateStream(nullptr), -1);
    EXPECT_NE(console.Text().find("audio_create_stream : could not file file 'absent.ogg'\n"), std::string::npos);
    // A failed creation must not use up a slot. The next success therefore still gets 300000, not
    // 300001.
    EXPECT_TRUE(g_Audio.streams.empty());
    Copy("tone_mono.ogg", bundle_.File("here.ogg"));
    EXPECT_EQ(Audio_CreateStream("here.ogg"), 300000);
}

TEST_F(AudioStreamIds, OnlyStreamIdsOfLiveSlotsCanBeDestroyed) {
    struct Case {
        int32_t id;
        bool invalidMessage;
    };
    // 300001 and 399999 lie within the range of stream ids but have no stream behind them, and are
    // refused silently. 0, 299999 and 400001 lie outside it and are reported as well. Both kinds
    // return -1.
    const Case cases[] = {{400001, true}, {299999, true}, {0, true}, {300001, false}, {399999, false}};
    Copy("tone_mono.ogg", bundle_.File("here.ogg"));
    ASSERT_EQ(Audio_CreateStream("here.ogg"), 300000);
    for (const Case& c : cases) {
        // A new capture for each id, so the exact comparison sees the output of that one call.
        ConsoleCapture console;
        EXPECT_EQ(Audio_DestroyStream(c.id), -1) << c.id;
        const std::string line = "audio_destroy_stream : Invalid stream id: " + std::to_string(c.id) + "\n";
        EXPECT_EQ(console.Text(), c.invalidMessage ? line : "") << c.id;
    }
    // None of the refused calls may have touched the stream that does exist.
    EXPECT_NE(Audio_GetSound(300000), nullptr);
}

TEST_F(AudioStreamIds, ADestroyedStreamStopsItsVoicesAndNamesNoSoundUntilItsSlotIsFreed) {
    Copy("tone_stereo.ogg", bundle_.File("here.ogg"));
    const int32_t stream = Audio_CreateStream("here.ogg");
    // The voice has to be heard before the destroy, or its silence afterwards would prove nothing.
    const int32_t voice = Audio_PlaySoundSimple(stream, 5, 1);
    ASSERT_TRUE(Sounding(voice));

    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    EXPECT_EQ(Audio_GetType(stream), -1);
    {
        ConsoleCapture console;
        // Playing a destroyed stream returns 0 instead of a voice id, and the message is the one
        // for an id that has no sound.
        EXPECT_EQ(Audio_PlaySoundSimple(stream, 5, 0), 0);
        EXPECT_NE(console.Text().find("Error: no sound exists for soundid 300000\n"), std::string::npos);
    }
    // The record keeps its slot while the streaming thread may still read it.
    ASSERT_NE(g_Audio.streams[0], nullptr);
    EXPECT_TRUE(g_Audio.streams[0]->destroyed);
    Copy("tone_mono.ogg", bundle_.File("next.ogg"));
    // Slot 0 is still held by the destroyed record, so the new stream goes to slot 1. Reusing
    // 300000 here would put a new sound where the old record is still in use.
    EXPECT_EQ(Audio_CreateStream("next.ogg"), 300001);

    // No game loop runs in the test, so the wait calls Audio_Tick itself until the slot has been
    // emptied.
    ASSERT_TRUE(WaitFor([] {
        Audio_Tick();
        return g_Audio.streams[0] == nullptr;
    }));
    // The freed slot is taken again although slot 1 is still in use, so a script that kept the old
    // id 300000 would now reach a different sound.
    EXPECT_EQ(Audio_CreateStream("next.ogg"), 300000);
}

TEST_F(AudioStreamIds, TheAudioDebugSwitchReplacesTheOverlaysWholeFlagWord) {
    g_Options.debugOverlayFlags = DEBUG_OVERLAY_TIMING;
    Audio_SetDebug(true);
    // Compared as a whole word, not as one bit: the timing flag set above must be gone, and
    // switching off leaves 0 rather than bringing it back.
    EXPECT_EQ(g_Options.debugOverlayFlags, 16);
    Audio_SetDebug(false);
    EXPECT_EQ(g_Options.debugOverlayFlags, 0);
}
