// Audio groups loaded from their files beside the program: group 0, refusals, format errors, the
// loader thread (its progress, its end and its failure to start), the one event per load,
// unloading that waits for the group's voices, and a loaded group's sound heard in the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/Audio_BufferSound.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"
#include "core/Async_EventKind.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_Thread.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::ToneWav;
using qxtest::WaitFor;
using qxtest::WavSound;

namespace {

constexpr int32_t kMusic = 1;  // three sounds, one of them naming an entry the file lacks
constexpr int32_t kEmpty = 2;  // no sounds, though its file exists
constexpr int32_t kBroken = 3;  // one sound; each test writes its file
constexpr int32_t kLong = 1;    // sound indices of group 1
constexpr int32_t kShort = 2;

// One event as the tests compare it: its kind, and the map's pairs flattened to "key=value"
// strings in sorted order.
struct Posted {
    int32_t kind;
    std::vector<std::string> entries;
};
std::vector<Posted> g_posted;

// Takes the place of the real event poster during a test. It turns the map into strings first,
// because it then destroys the map: the poster owns what it is handed, and nothing may read the
// map by its index afterwards.
void RecordEvent(int32_t map, int32_t, int32_t kind) {
    Posted posted{kind, {}};
    const CDS_Map* m = DS_GetMap(map);
    for (const DS_MapNode* node = m ? m->First() : nullptr; node; node = m->Next(node)) {
        // A value without text is written as a whole number, so a group number held as the real
        // 1.0 gives "group_id=1" rather than "group_id=1.000000".
        const char* text = node->value.value.GetText();
        posted.entries.push_back(std::string(node->value.key.GetText()) + "=" +
                                 (text ? text : std::to_string(int(node->value.value.real))));
    }
    // Sorting frees the expected lists from the order in which the map walks its nodes.
    std::sort(posted.entries.begin(), posted.entries.end());
    DS_MapDestroy(map);
    g_posted.push_back(std::move(posted));
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The number given to WavSound is an entry in the file of the sound's own group, so "tone", "long"
// and "broken" can all say 0 and mean different audio. A sound's index is its place in the list
// (tone 0, long 1, short 2, lost 3, broken 4), and a group's number is its place in the list of
// names.
AudioImageParts GroupedSounds() {
    AudioImageParts parts;
    auto inGroup = [](qxwriter::SoundInfo s, int32_t group) {
        s.group = group;
        return s;
    };
    parts.sounds = {WavSound("tone", 0), inGroup(WavSound("long", 0), kMusic), inGroup(WavSound("short", 1), kMusic),
                    inGroup(WavSound("lost", 7), kMusic), inGroup(WavSound("broken", 0), kBroken)};
    parts.audio = {ToneWav(100)};
    parts.groups = std::vector<std::string>{"audiogroup_default", "music", "empty", "broken"};
    return parts;
}

class AudioGroups : public AudioTest {
protected:
    // The group files and the bundle directory are in place before audio starts. The list of
    // events is global and outlives a test, so it is emptied here, or counts such as "one event"
    // would include those of earlier tests.
    void SetUp() override {
        AudioTest::SetUp();
        qxtest::WriteFile(dir_.File("audiogroup1.dat"), AsText(qxwriter::AudioGroupFile({ToneWav(2000), ToneWav(30)})));
        qxtest::WriteFile(dir_.File("audiogroup2.dat"), AsText(qxwriter::AudioGroupFile({ToneWav(30)})));
        LoadSave_SetBundleDirectory(dir_.Path());
        Start(BuildAudioImage(GroupedSounds()));
        g_posted.clear();
        previous_ = Audio_SetEventPoster(&RecordEvent);
    }
    // The start failure is cleared first: a test that leaves early on a failed ASSERT would
    // otherwise pass it on to the tests after it.
    void TearDown() override {
        OS_ThreadSetStartFailure(0);
        Audio_SetEventPoster(previous_);
        AudioTest::TearDown();
        LoadSave_Reset();
    }
    // Frames go by until the group is loaded.
    static bool TickUntilLoaded(int32_t group) {
        return WaitFor([group] {
            Audio_Tick();
            return AudioGroup_IsLoaded(group);
        });
    }
    // Reads the state itself, since AudioGroup_IsLoaded answers false alike for an unloaded, a
    // loading and an unloading group. The index is not checked and must name an existing group.
    static AudioGroupState StateOf(int32_t group) { return g_Audio.groups[size_t(group)]->state; }

    qxtest::TempDir dir_;
    AudioEventPoster previous_ = nullptr;
};

}  // namespace

TEST_F(AudioGroups, GroupZeroIsAlwaysLoadedAndNeverLoads) {
    EXPECT_FALSE(AudioGroup_StartLoad(0));
    EXPECT_FALSE(AudioGroup_Unload(0));
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_GetLoadProgress(0), 100.0);
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    // The fixture has groups 0 to 3, so 9 shows the answers for a group that does not exist.
    EXPECT_STREQ(AudioGroup_GetName(9), "<undefined>");
    EXPECT_EQ(AudioGroup_GetLoadProgress(9), 0.0);
}

TEST_F(AudioGroups, ALoadEndsInOneEventAndMakesItsSoundsPlayable) {
    ConsoleCapture console;
    EXPECT_FALSE(AudioGroup_IsLoaded(kMusic));
    EXPECT_EQ(Audio_CheckPlayable(kLong, Audio_GetSound(kLong)), AudioPlayable::GroupNotLoaded);
    ASSERT_TRUE(AudioGroup_StartLoad(kMusic));
    // A group that is already loading refuses a second start, and so does a loaded one further
    // down; neither refusal may add an event.
    EXPECT_FALSE(AudioGroup_StartLoad(kMusic));
    // Three sounds: whole steps of 33 percent, 100 after the last, and 100 once Loaded.
    std::vector<double> seen;
    ASSERT_TRUE(WaitFor([&seen] {
        // Progress is read before the tick, so the samples show the load under way; the value
        // after Loaded is checked separately below.
        seen.push_back(AudioGroup_GetLoadProgress(kMusic));
        Audio_Tick();
        return AudioGroup_IsLoaded(kMusic);
    }));
    for (double progress : seen) EXPECT_TRUE(progress == 0 || progress == 33 || progress == 66 || progress == 100) << progress;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // More frames after the load give a repeated event the chance to appear before the count is
    // checked.
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_FALSE(AudioGroup_StartLoad(kMusic));
    EXPECT_EQ(AudioGroup_GetLoadProgress(kMusic), 100.0);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].kind, ASYNC_SAVE_LOAD);
    EXPECT_EQ(g_posted[0].entries, (std::vector<std::string>{"group_id=1", "type=audiogroup_load"}));
    EXPECT_TRUE(Audio_GetSound(kLong)->HasBuffer());
    EXPECT_TRUE(Audio_GetSound(kShort)->HasBuffer());
    EXPECT_FALSE(Audio_GetSound(3)->HasBuffer());  // its entry lies beyond the file's table
    const int32_t voice = Audio_PlaySoundSimple(kLong, 1.0f, 0);
    ASSERT_NE(Audio_FindVoice(voice), nullptr);
    EXPECT_TRUE(Audio_FindVoice(voice)->active);
    const std::string said = console.Text();
    EXPECT_NE(said.find("Audio group 1 -> Loading..."), std::string::npos) << said;
    EXPECT_NE(said.find("Audio group 1 -> Loaded"), std::string::npos) << said;
}

TEST_F(AudioGroups, BadFilesAndEmptyGroupsAreRefused) {
    EXPECT_FALSE(AudioGroup_StartLoad(kEmpty));
    // Each damaged file is a good one with four bytes overwritten, at offset 8 for the tag and at
    // 12 for the length. The last case is four bytes in all and ends before either.
    std::vector<uint8_t> badTag = qxwriter::AudioGroupFile({ToneWav(30)});
    std::memcpy(&badTag[8], "AUDX", 4);
    std::vector<uint8_t> zeroLength = qxwriter::AudioGroupFile({ToneWav(30)});
    std::memset(&zeroLength[12], 0, 4);
    struct Case {
        std::optional<std::vector<uint8_t>> file;
        const char* message;
    };
    const Case cases[] = {
        {std::nullopt, "Failed to load audiogroup3.dat"},
        {badTag, "Format error loading audiogroup3.dat"},
        {zeroLength, "Format error loading audiogroup3.dat"},
        {std::vector<uint8_t>{'F', 'O', 'R', 'M'}, "Format error loading audiogroup3.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Removes the file of the case before, so that the case without a file really finds none.
        std::remove(dir_.File("audiogroup3.dat").c_str());
        if (c.file) qxtest::WriteFile(dir_.File("audiogroup3.dat"), AsText(*c.file));
        ConsoleCapture console;
        EXPECT_FALSE(AudioGroup_StartLoad(kBroken));
        EXPECT_NE(console.Text().find(c.message), std::string::npos) << console.Text();
        // Back at unloaded, the next case is judged by its own file and not refused because of an
        // earlier attempt.
        EXPECT_EQ(StateOf(kBroken), AUDIO_GROUP_UNLOADED);
    }
}

TEST_F(AudioGroups, ALoaderThatCannotStartLeavesTheGroupUnloaded) {
    OS_ThreadSetStartFailure(11);
    EXPECT_FALSE(AudioGroup_StartLoad(kMusic));
    OS_ThreadSetStartFailure(0);
    // These ticks would bring out a late event or change of state from the failed start. The
    // second start below then shows that the failure left nothing that blocks a retry.
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_EQ(StateOf(kMusic), AUDIO_GROUP_UNLOADED);
    EXPECT_FALSE(AudioGroup_IsLoaded(kMusic));
    EXPECT_TRUE(g_posted.empty());
    EXPECT_EQ(Audio_GetSound(kLong)->data, nullptr);
    ASSERT_TRUE(AudioGroup_StartLoad(kMusic));
    EXPECT_TRUE(TickUntilLoaded(kMusic));
}

TEST_F(AudioGroups, UnloadingWaitsForTheGroupsVoicesToStop) {
    ASSERT_TRUE(AudioGroup_StartLoad(kMusic));
    ASSERT_TRUE(TickUntilLoaded(kMusic));
    // The voice loops, so it cannot end by itself and let the unload through: the unload has to
    // stop it.
    const int32_t voice = Audio_PlaySoundSimple(kLong, 1.0f, 1);
    ASSERT_TRUE(Audio_FindVoice(voice) && Audio_FindVoice(voice)->active);
    ASSERT_TRUE(AudioGroup_Unload(kMusic));
    EXPECT_FALSE(AudioGroup_Unload(kMusic));
    EXPECT_EQ(StateOf(kMusic), AUDIO_GROUP_UNLOADING);
    // The tick handles groups before voices, so this one looks at the group while the voice is
    // still active. The buffer must stay until then, as OpenAL refuses to delete a buffer that a
    // source still holds.
    Audio_Tick();  // the soft stop is still counting down
    EXPECT_EQ(StateOf(kMusic), AUDIO_GROUP_UNLOADING);
    EXPECT_TRUE(Audio_GetSound(kLong)->HasBuffer());
    ASSERT_TRUE(WaitFor([] {
        Audio_Tick();
        return StateOf(kMusic) == AUDIO_GROUP_UNLOADED;
    }));
    EXPECT_FALSE(Audio_GetSound(kLong)->HasBuffer());
    EXPECT_EQ(Audio_GetSound(kLong)->data, nullptr);
    ASSERT_TRUE(AudioGroup_StartLoad(kMusic));
    EXPECT_TRUE(TickUntilLoaded(kMusic));
    // Two loads, two events: the unload between them posts none.
    EXPECT_EQ(g_posted.size(), 2u);
}

TEST_F(AudioGroups, ShutDownWaitsForARunningLoader) {
    // No tick runs between the start and the shutdown, so the load has not been completed by a
    // frame when the groups are destroyed.
    ASSERT_TRUE(AudioGroup_StartLoad(kMusic));
    Sound_Shutdown();
    EXPECT_TRUE(g_Audio.groups.empty());
}

TEST_F(AudioGroups, ASoundOfALoadedGroupIsHeardInTheMix) {
    // The test runs twice: the parent starts it again in a child process, which plays the sounds
    // and returns here, while the parent goes on to measure the wave file the child wrote.
    if (qxtest::InAudioChild()) {
        ASSERT_TRUE(AudioGroup_StartLoad(kMusic));
        ASSERT_TRUE(TickUntilLoaded(kMusic));
        Audio_PlaySoundSimple(kShort, 1.0f, 0);
        Audio_PlaySoundSimple(kLong, 1.0f, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Sound_Shutdown();
        return;
    }
    qxtest::TempDir out;
    const std::string wavePath = out.File("mix.wav");
    ASSERT_TRUE(qxtest::RunInChild(out.Path(), qxtest::WaveWriterEnvironment(out.Path(), wavePath)));
    const std::optional<qxtest::WaveFile> wave = qxtest::ReadWaveFile(wavePath);
    ASSERT_TRUE(wave);
    // Samples of all channels are counted together, so they are divided by the channels first:
    // 88200 samples in two channels at 44100 Hz make 1000 ms.
    const double total = 1000.0 * double(wave->samples.size() / wave->channels) / wave->rate;
    // The loudness is taken over the whole file, including the silence while the group loads, so
    // the limit lies far below the level of the tone itself.
    EXPECT_GT(qxtest::ChannelRms(*wave, 0, total), 1000);
}
