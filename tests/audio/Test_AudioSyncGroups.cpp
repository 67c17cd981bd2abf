// Sync groups: the mix of their members at the group's position, their members, requests and
// positions on OpenAL Soft's null device, and what is left when a group's thread cannot start
// or give up.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "audio/Audio_Gain.h"
#include "audio/Audio_OggStream.h"
#include "audio/Audio_Stream.h"
#include "audio/Audio_Tick.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Paths.h"
#include "os/OS_Thread.h"

using qxtest::AudioImageParts;
using qxtest::ConsoleCapture;
using qxtest::OggFixture;
using qxtest::OggSound;
using qxtest::ReadBytes;
using qxtest::WaitFor;

namespace {

constexpr int64_t kRate = 44100;
constexpr int64_t kFramesPerBuffer = 4096;  // 16 KB of 16-bit stereo

// The sounds of the fixture's image, all Ogg data in memory but the WAV and the streamed one.
constexpr int32_t kThree = 0;    // three seconds, stereo, 44100 Hz
constexpr int32_t kTwo = 1;      // two seconds of the same
constexpr int32_t kStereo = 2;   // "tone_stereo.ogg": one second, 440 Hz left, 660 Hz right at half the level
constexpr int32_t kSixCh = 3;    // "tone_6ch.ogg": half a second of 440 Hz in the front right, played as stereo
constexpr int32_t kWav = 4;      // a WAV image
constexpr int32_t kNoise = 5;    // bytes that are not Ogg
constexpr int32_t kIntro = 6;    // "snd_intro.ogg" beside the program

// The Ogg stream `copies` times over, each copy a link of its own (its serial number changed),
// so that one fixture makes a stream of any whole number of its lengths.
std::vector<uint8_t> Chained(const std::vector<uint8_t>& ogg, int copies) {
    std::vector<uint8_t> out;
    for (int copy = 0; copy < copies; ++copy) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* in = ogg_sync_buffer(&sync, long(ogg.size()));
        std::copy(ogg.begin(), ogg.end(), in);
        ogg_sync_wrote(&sync, long(ogg.size()));
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            const uint32_t serial = uint32_t(ogg_page_serialno(&page)) + uint32_t(copy);
            for (int b = 0; b < 4; ++b) page.header[14 + b] = uint8_t(serial >> (8 * b));
            ogg_page_checksum_set(&page);
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
        ogg_sync_clear(&sync);
    }
    return out;
}

// The whole sound decoded, as 16-bit samples.
std::vector<int16_t> DecodedSamples(AudioSound& sound) {
    OggPcm pcm;
    EXPECT_TRUE(Ogg_DecodeWhole(sound, pcm));
    std::vector<int16_t> samples(pcm.bytes / 2);
    if (pcm.data) std::memcpy(samples.data(), pcm.data.get(), samples.size() * 2);
    return samples;
}

AudioImageParts SyncImage() {
    const std::vector<uint8_t> stereo = ReadBytes(OggFixture("tone_stereo.ogg"));
    AudioImageParts parts;
    parts.sounds = {OggSound("three.ogg", 102, 0),        OggSound("two.ogg", 102, 1),
                    OggSound("tone_stereo.ogg", 102, 2),  OggSound("tone_6ch.ogg", 102, 3),
                    qxtest::WavSound("blip", 4),          OggSound("noise.ogg", 102, 5),
                    OggSound("snd_intro.ogg")};
    parts.audio = {Chained(stereo, 3), Chained(stereo, 2), stereo, ReadBytes(OggFixture("tone_6ch.ogg")),
                   qxtest::ToneWav(30), std::vector<uint8_t>(4000, 0x5A)};
    return parts;
}

class AudioSyncGroups : public qxtest::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Start(qxtest::BuildAudioImage(SyncImage()));
        LoadSave_SetBundleDirectory(qxtest::GameSoundsFolder());
    }
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_Reset();
    }

    static ALuint GroupSource(int32_t group) {
        OggSyncGroupView view;
        return g_OggAudio.DescribeSyncGroup(group, view) ? view.source : 0;
    }
    static bool SourceReaches(int32_t group, ALint state) {
        return WaitFor([&] { return SourceInt(GroupSource(group), AL_SOURCE_STATE) == state; });
    }
    static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // A group with no thread, its members given their sounds and gains, for the mix alone.
    static std::unique_ptr<OggSyncGroup> MixOnly(const std::vector<std::pair<int32_t, float>>& members) {
        auto group = std::make_unique<OggSyncGroup>(0, true, 4);
        for (size_t i = 0; i < members.size(); ++i) {
            group->members[i].channel.sound = Audio_GetSound(members[i].first);
            group->members[i].gain = members[i].second;
        }
        group->mixing = int32_t(members.size());
        return group;
    }
    static std::vector<int16_t> Decoded(int32_t soundId) { return DecodedSamples(*Audio_GetSound(soundId)); }
};

}  // namespace

TEST_F(AudioSyncGroups, TheRampGoesFromTheLastGainToTheNewAndTheSumIsHeldTo32767) {
    struct Case {
        const char* what;
        int16_t into[4];
        int16_t from[4];
        float previous, current;
        int16_t expected[4];
    };
    const Case cases[] = {
        {"held at both ends, never -32768", {30000, -30000, 32767, -32767}, {10000, -10000, 1, -1}, 1, 1,
         {32767, -32767, 32767, -32767}},
        {"a ramp in four equal steps", {0, 0, 0, 0}, {1000, 1000, 1000, 1000}, 0, 1, {0, 250, 500, 750}},
        {"a ramp down", {0, 0, 0, 0}, {1000, 1000, 1000, 1000}, 1, 0, {1000, 750, 500, 250}},
        {"truncated towards zero", {10, -10, 0, 0}, {3, -3, 3, -3}, 0.5f, 0.5f, {11, -11, 1, -1}},
    };
    for (const Case& c : cases) {
        int16_t into[4];
        std::copy(std::begin(c.into), std::end(c.into), into);
        OggSync_MixWithRamp(into, reinterpret_cast<const uint8_t*>(c.from), 4, c.previous, c.current);
        EXPECT_TRUE(std::equal(std::begin(into), std::end(into), std::begin(c.expected))) << c.what;
    }
}

TEST_F(AudioSyncGroups, EachMemberIsAtTheGroupPositionModuloItsLengthAndSilentOnesStayPut) {
    struct Row {
        const char* what;
        int32_t sound;
        float before, now;
        int64_t at;  // where its decoder is after the mix at four seconds; -1 where it was
        int32_t decodes;
    };
    const Row rows[] = {
        {"three seconds", kThree, 1.0f, 1.0f, 1 * kRate + kFramesPerBuffer, 1},
        {"two seconds", kTwo, 1.0f, 1.0f, 0 + kFramesPerBuffer, 1},
        {"silent before and now", kTwo, 0.0f, 0.005f, -1, 0},
        {"silent before, heard now", kTwo, 0.0f, 1.0f, 0 + kFramesPerBuffer, 1},
    };
    std::vector<std::pair<int32_t, float>> members;
    for (const Row& row : rows) members.emplace_back(row.sound, row.before);
    auto group = MixOnly(members);
    ASSERT_TRUE(OggSync_OpenMembers(*group));
    EXPECT_EQ(group->members[0].totalSamples, 3 * kRate);
    EXPECT_EQ(group->members[1].totalSamples, 2 * kRate);
    EXPECT_EQ(group->framesPerBuffer, kFramesPerBuffer);

    int64_t before[std::size(rows)];
    for (size_t i = 0; i < std::size(rows); ++i) {
        group->members[i].gain = rows[i].now;
        before[i] = ov_pcm_tell(&group->members[i].channel.decoder.file);
    }
    group->queuedPosition = 4 * kRate;
    OggSync_MixMembers(*group);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SOggChannel& channel = group->members[i].channel;
        const int64_t at = rows[i].at < 0 ? before[i] : rows[i].at;
        EXPECT_EQ(ov_pcm_tell(&channel.decoder.file), at) << rows[i].what;
        EXPECT_EQ(channel.refillCount.load(), rows[i].decodes) << rows[i].what;
    }
}

TEST_F(AudioSyncGroups, TheMixIsTheSumOfTheMembersAtTheirPlacesToTheSample) {
    const std::vector<int16_t> three = Decoded(kThree);
    const std::vector<int16_t> two = Decoded(kTwo);
    auto group = MixOnly({{kThree, 1.0f}, {kTwo, 1.0f}});
    ASSERT_TRUE(OggSync_OpenMembers(*group));
    std::fill(std::begin(group->mix->half[0]), std::end(group->mix->half[0]), 0);
    group->queuedPosition = 4 * kRate;
    OggSync_MixMembers(*group);
    const int16_t* mixed = group->mix->half[0];
    int32_t mismatches = 0;
    for (int64_t s = 0; s < 2 * kFramesPerBuffer; ++s) {
        const int32_t sum = three[size_t(2 * 1 * kRate + s)] + two[size_t(s)];
        mismatches += mixed[s] != std::clamp(sum, -32767, 32767);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(AudioSyncGroups, AGroupTakesOneMemberForEveryFourSources) {
    ASSERT_EQ(g_Audio.sources.size(), 128u);
    const int32_t group = Audio_CreateSyncGroup(true);
    EXPECT_EQ(group, 0);
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(Audio_PlayInSyncGroup(group, i % 2 ? kTwo : kThree), i);
    ConsoleCapture console;
    EXPECT_EQ(Audio_PlayInSyncGroup(group, kStereo), 32);
    EXPECT_EQ(console.Text(), "Too many sounds added to sync group, not adding this one.\n");
    OggSyncGroupView view;
    ASSERT_TRUE(g_OggAudio.DescribeSyncGroup(group, view));
    EXPECT_EQ(view.members.size(), 32u);
    EXPECT_EQ(view.members.back().sound, Audio_GetSound(kTwo));
}

TEST_F(AudioSyncGroups, OnlySoundsOfTheStreamingLayerWithSamplesJoinAGroup) {
    const int32_t group = Audio_CreateSyncGroup(false);
    struct Case {
        int32_t group;
        int32_t sound;
        int32_t result;
        const char* says;
    };
    const Case cases[] = {
        {group, kWav, -1, "Error: cannot play uncompressed sounds in a sync group\n"},
        {group, 77, -1, "Error: no sound exists for soundid 77\n"},
        {group, kNoise, -1, "Error: sound noise.ogg has no samples, not adding it to sync group 0\n"},
        {5, kStereo, 0, ""},  // no such group
        {group, kStereo, 0, ""},
        {group, kIntro, 1, ""},
    };
    for (const Case& c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(Audio_PlayInSyncGroup(c.group, c.sound), c.result) << c.sound;
        EXPECT_EQ(console.Text(), c.says) << c.sound;
    }
    EXPECT_EQ(Audio_GetSound(kIntro)->streamPath, qxtest::GameSoundsFolder() + "/snd_intro.ogg");
    Audio_SetAudioOff(true);
    EXPECT_EQ(Audio_PlayInSyncGroup(group, kStereo), -1);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(group));
    Audio_SetAudioOff(false);
}

TEST_F(AudioSyncGroups, StartingPlaysFromTheBeginningAndASecondStartIsIgnored) {
    const int32_t empty = Audio_CreateSyncGroup(true);
    Audio_StartSyncGroup(empty);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(empty));

    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, kIntro), 0);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, kStereo), 1);
    Audio_StartSyncGroup(group);
    EXPECT_TRUE(Audio_IsSyncGroupPlaying(group));
    ASSERT_TRUE(SourceReaches(group, AL_PLAYING));
    const ALuint source = GroupSource(group);
    EXPECT_EQ(SourceFloat(source, AL_GAIN), 1.0f);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 2);
    EXPECT_TRUE(g_Audio.voices.empty());
    EXPECT_LT(Audio_GetSyncGroupTrackPos(group), 0.1);

    // snd_intro is mono at 22050 Hz: buffers of 8192 frames, 0.37 seconds, refilled as they play.
    Sleep(600);
    EXPECT_NEAR(Audio_GetSyncGroupTrackPos(group), 0.6, 0.15);
    {
        ConsoleCapture console;
        Audio_StartSyncGroup(group);
        ASSERT_TRUE(WaitFor([&] {
            Audio_Tick();
            return !console.Text().empty();
        }));
        EXPECT_EQ(console.Text(), "(1): OggSyncThread already playing, ignoring new play request\n");
    }
    EXPECT_GT(Audio_GetSyncGroupTrackPos(group), 0.5);
    EXPECT_TRUE(Audio_IsSyncGroupPlaying(group));

    Audio_PauseSyncGroup(group);
    ASSERT_TRUE(SourceReaches(group, AL_PAUSED));
    const double paused = Audio_GetSyncGroupTrackPos(group);
    Sleep(100);
    EXPECT_EQ(Audio_GetSyncGroupTrackPos(group), paused);
    Audio_ResumeSyncGroup(group);
    ASSERT_TRUE(SourceReaches(group, AL_PLAYING));

    Audio_StopSyncGroup(group);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(group));
    ASSERT_TRUE(SourceReaches(group, AL_STOPPED));
    EXPECT_TRUE(WaitFor([&] { return SourceInt(source, AL_BUFFERS_QUEUED) == 0; }));

    // A start after a stop begins again at the beginning.
    Audio_StartSyncGroup(group);
    ASSERT_TRUE(SourceReaches(group, AL_PLAYING));
    EXPECT_LT(Audio_GetSyncGroupTrackPos(group), 0.1);
    OggSyncGroupView view;
    ASSERT_TRUE(g_OggAudio.DescribeSyncGroup(group, view));
    EXPECT_EQ(view.fails, 0);

    Audio_DestroySyncGroup(group);
    EXPECT_EQ(Audio_GetSyncGroupTrackPos(group), -1.0);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(group));
    EXPECT_EQ(Audio_CreateSyncGroup(false), group);  // the lowest free slot
}

TEST_F(AudioSyncGroups, AGroupWhoseThreadCannotStartKeepsItsIdAndDoesNothing) {
    ConsoleCapture console;
    OS_ThreadSetStartFailure(11);
    const int32_t inert = Audio_CreateSyncGroup(true);
    OS_ThreadSetStartFailure(0);
    EXPECT_EQ(inert, 0);
    EXPECT_EQ(console.Text(), "Error 11 creating ogg thread\n");
    EXPECT_EQ(Audio_PlayInSyncGroup(inert, kStereo), 0);
    Audio_StartSyncGroup(inert);
    Audio_PauseSyncGroup(inert);
    Audio_ResumeSyncGroup(inert);
    Audio_StopSyncGroup(inert);
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(inert));
    EXPECT_EQ(Audio_GetSyncGroupTrackPos(inert), -1.0);
    Audio_Tick();
    EXPECT_EQ(g_OggAudio.SyncGroupCount(), 1);

    EXPECT_EQ(Audio_CreateSyncGroup(true), 1);  // the id stays taken
    Audio_DestroySyncGroup(inert);
    EXPECT_EQ(Audio_CreateSyncGroup(true), 0);
}

TEST_F(AudioSyncGroups, AGroupWhoseMembersCannotBeOpenedIsDestroyedAtTheNextFrame) {
    qxtest::TempDir bundle;
    qxtest::WriteFile(bundle.File("snd_intro.ogg"), qxtest::ReadFile(qxtest::GameSoundsFolder() + "/snd_intro.ogg"));
    LoadSave_SetBundleDirectory(bundle.Path());
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, kIntro), 0);
    std::remove(bundle.File("snd_intro.ogg").c_str());
    ConsoleCapture console;
    Audio_StartSyncGroup(group);
    ASSERT_TRUE(WaitFor([&] {
        Audio_Tick();
        return Audio_GetSyncGroupTrackPos(group) == -1.0;
    }));
    EXPECT_EQ(console.Text(), "(0): failed to open stream file!\n");
    EXPECT_FALSE(Audio_IsSyncGroupPlaying(group));
}

TEST_F(AudioSyncGroups, ADestroyedStreamLivesWhileAGroupHoldsIt) {
    const int32_t stream = Audio_CreateStream("snd_intro.ogg");
    ASSERT_EQ(stream, 300000);
    const int32_t group = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(group, stream), 0);
    Audio_StartSyncGroup(group);
    ASSERT_TRUE(SourceReaches(group, AL_PLAYING));
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    for (int i = 0; i < 10; ++i) {
        Audio_Tick();
        Sleep(20);
    }
    ASSERT_NE(g_Audio.streams[0], nullptr);
    EXPECT_EQ(SourceInt(GroupSource(group), AL_SOURCE_STATE), AL_PLAYING);
    Audio_DestroySyncGroup(group);
    Audio_Tick();
    EXPECT_EQ(g_Audio.streams[0], nullptr);
}

TEST_F(AudioSyncGroups, TheSyncGroupDebugSwitchLeavesOnlyItsView) {
    Audio_SetDebug(true);
    Audio_SetSyncGroupDebug(0);
    EXPECT_EQ(g_Options.debugOverlayFlags, 32);
    EXPECT_EQ(g_OggAudio.DebugSyncGroup(), 0);
    Audio_SetSyncGroupDebug(-1);
    EXPECT_EQ(g_Options.debugOverlayFlags, 0);
    EXPECT_EQ(g_OggAudio.DebugSyncGroup(), -1);
}

namespace {

// The fixture's sound decoded, outside any engine.
std::vector<int16_t> DecodedFixture(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadBytes(OggFixture(name));
    AudioSound sound;
    sound.fileName = name;
    sound.compressedData = bytes.data();
    sound.compressedLength = uint32_t(bytes.size());
    return DecodedSamples(sound);
}

// A recording of the group: how far, at worst, each channel strays from the sum of the group's
// members, and whether the group's source ran dry while it was made (the child says so in a file).
struct GroupRecording {
    std::array<int32_t, 2> worst = {0, 0};
    bool ranDry = false;
};

// The recording over `compared` frames from where the group begins; nothing (with a failure)
// without one.
std::optional<GroupRecording> RecordGroup(size_t compared) {
    qxtest::TempDir dir;
    const std::string wavePath = dir.File("mix.wav");
    if (!qxtest::RunInChild(dir.Path(), qxtest::WaveWriterEnvironment(dir.Path(), wavePath))) return std::nullopt;
    const std::optional<qxtest::WaveFile> wave = qxtest::ReadWaveFile(wavePath);
    EXPECT_TRUE(wave && wave->channels == 2);
    if (!wave || wave->channels != 2) return std::nullopt;
    const std::vector<int16_t> stereo = DecodedFixture("tone_stereo.ogg");
    const std::vector<int16_t> six = DecodedFixture("tone_6ch.ogg");
    EXPECT_EQ(stereo.size(), size_t(2 * kRate));
    EXPECT_EQ(six.size(), size_t(kRate));
    const auto expected = [&](size_t frame, size_t channel) {
        const int32_t sum = stereo[(frame % size_t(kRate)) * 2 + channel] + six[(frame % size_t(kRate / 2)) * 2 + channel];
        return std::clamp(sum, -32767, 32767);
    };
    const std::vector<int16_t>& heard = wave->samples;
    const size_t frames = heard.size() / 2;
    // Where the group begins: the place whose left channel (the first member's alone) best matches
    // the group's first samples.
    size_t onset = 0;
    double best = -1;
    for (size_t at = 0; at + 4000 < frames && at < size_t(kRate); ++at) {
        double dot = 0, norm = 0;
        for (size_t f = 0; f < 4000; f += 4) {
            const double h = heard[(at + f) * 2];
            dot += h * expected(f, 0);
            norm += h * h;
        }
        const double score = norm > 0 ? dot / std::sqrt(norm) : 0;
        if (score > best) best = score, onset = at;
    }
    EXPECT_GE(frames, onset + compared) << "the recording ends too soon after the group began";
    if (frames < onset + compared) return std::nullopt;
    GroupRecording recording;
    for (size_t f = 0; f < compared; ++f)
        for (size_t c = 0; c < 2; ++c)
            recording.worst[c] = std::max(recording.worst[c], std::abs(heard[(onset + f) * 2 + c] - expected(f, c)));
    recording.ranDry = qxtest::ReadFile(dir.File("ran-dry")) != "0";
    return recording;
}

}  // namespace

// A looping group of "tone_stereo.ogg" (one second) and "tone_6ch.ogg" (half a second, heard on
// the right only): the recording is their sum sample for sample, over loops of both.
TEST_F(AudioSyncGroups, TwoMembersAreHeardTogetherToTheSampleAndLoopWithoutAGap) {
    constexpr int kPlayMs = 2800;
    constexpr size_t kCompared = 5 * kRate / 2;
    if (qxtest::InAudioChild()) {
        const int32_t group = Audio_CreateSyncGroup(true);
        ASSERT_EQ(Audio_PlayInSyncGroup(group, kStereo), 0);
        ASSERT_EQ(Audio_PlayInSyncGroup(group, kSixCh), 1);
        Audio_StartSyncGroup(group);
        Sleep(kPlayMs);
        OggSyncGroupView view;
        ASSERT_TRUE(g_OggAudio.DescribeSyncGroup(group, view));
        qxtest::WriteFile(qxtest::AudioChildFolder() + "/ran-dry", std::to_string(view.fails));
        Sound_Shutdown();
        return;
    }
    // The group's thread keeps two buffers of a tenth of a second each ahead of the mix. On a
    // machine busy enough to hold it back longer, or whose wave writer catches up on the wall
    // clock in a burst, the source runs dry and restarts, and a person would hear that gap too:
    // the group counts it, and such a recording is made again. A fault of the mix strays in a
    // recording made without a gap.
    std::optional<GroupRecording> recording;
    for (int attempt = 0; attempt < 8 && (!recording || recording->ranDry); ++attempt) {
        recording = RecordGroup(kCompared);
        if (!recording) break;
    }
    ASSERT_TRUE(recording);
    if (recording->ranDry) GTEST_SKIP() << "the machine was too busy to feed the group in eight recordings";
    // OpenAL Soft's mix of a source at gain 1 and its own rate rounds the last bit or two.
    EXPECT_LE(recording->worst[0], 4);
    EXPECT_LE(recording->worst[1], 4);
}
