// The sound chunks of the data image: the sound table, the data attached to each sound and the
// audio groups, with damaged counts and offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/Test_AudioSupport.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ChunkBodyAt;
using qxtest::ConsoleCapture;
using qxtest::PutU32;
using qxtest::ToneWav;
using qxtest::U32At;
using qxtest::WavSound;

namespace {

// Builds small data images in memory, loads them and reads the sound table, the attached data and
// the audio groups back through the engine's calls. Each test describes its image in an
// AudioImageParts, BuildAudioImage turns that into bytes, and LoadAndRun loads them and reports
// whether that worked. The damage tests overwrite single words of the finished bytes before the
// load. A bad audio entry costs its own sound the data and nothing more, while the bad counts and
// the bad SOND and AGRP offsets tried here fail the whole load.
class AudioChunks : public AudioTest {};

// The audio index of -1 attaches no data, so the kind is the one thing that differs in the loaded
// flags.
qxwriter::SoundInfo KindSound(uint32_t kind) {
    qxwriter::SoundInfo s = WavSound("k" + std::to_string(kind), -1);
    s.kind = kind;
    return s;
}

}  // namespace

TEST_F(AudioChunks, SoundEntriesFillTheTableWithTheirKindsAsFlags) {
    struct Case {
        uint32_t kind;
        bool streamed, compressed, decompressAtLoad;
    };
    // Kind 102 is compressed without being streamed and 103 sets decompressAtLoad alone. Values
    // without a meaning of their own, such as 7000, load with all three flags off instead of
    // failing.
    const Case cases[] = {
        {0, false, false, false},  {1, true, true, false},     {99, true, true, false},
        {100, true, true, false},  {101, false, false, false}, {102, false, true, false},
        {103, false, false, true}, {104, false, false, false}, {7000, false, false, false},
    };
    AudioImageParts parts;
    for (const Case& c : cases) parts.sounds.push_back(KindSound(c.kind));
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
    // Has to be an ASSERT: the loop below runs to the engine's count and indexes cases with it, so
    // a larger table would read past the array.
    ASSERT_EQ(Audio_GetSoundCount(), int32_t(std::size(cases)));
    for (int32_t i = 0; i < Audio_GetSoundCount(); ++i) {
        const Case& c = cases[i];
        const AudioSound* sound = Audio_GetSound(i);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->streamed, c.streamed) << "kind " << c.kind;
        EXPECT_EQ(sound->compressed, c.compressed) << "kind " << c.kind;
        EXPECT_EQ(sound->decompressAtLoad, c.decompressAtLoad) << "kind " << c.kind;
        // Loading the chunks creates no OpenAL buffer for these sounds, and their length is
        // negative, not zero.
        EXPECT_EQ(sound->alBuffer, 0u);
        EXPECT_LT(sound->length, 0.0f);
    }
}

TEST_F(AudioChunks, EntriesKeepNameFileVolumeAndIndexAndEmptySlotsHoldNothing) {
    AudioImageParts parts;
    parts.sounds = {WavSound("shot", 0, 0.25f), std::nullopt, WavSound("Shot", 1), WavSound("shot", 1)};
    parts.audio = {ToneWav(10), ToneWav(20)};
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
    // The empty slot is counted too, which keeps every id equal to the sound's position in the
    // image: "Shot" stays 2 although slot 1 holds nothing.
    ASSERT_EQ(Audio_GetSoundCount(), 4);
    const AudioSound* first = Audio_GetSound(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileName, "shot.wav");
    EXPECT_FLOAT_EQ(first->gain, 0.25f);
    EXPECT_FLOAT_EQ(first->pitch, 1.0f);
    EXPECT_EQ(first->audioIndex, 0);
    EXPECT_EQ(Audio_GetSound(1), nullptr);
    EXPECT_EQ(Audio_GetSoundName(1), nullptr);
    EXPECT_STREQ(Audio_GetSoundName(2), "Shot");

    // Names are found whole and case-sensitively; of two equal names the later wins.
    EXPECT_EQ(Audio_FindSoundByName("shot"), 3);
    EXPECT_EQ(Audio_FindSoundByName("Shot"), 2);
    EXPECT_EQ(Audio_FindSoundByName("SHOT"), -1);
    EXPECT_EQ(Audio_FindSoundByName("sho"), -1);
    EXPECT_EQ(Audio_FindSoundByName(nullptr), -1);
}

TEST_F(AudioChunks, IdsOutsideTheTablesFindNoRecord) {
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(qxtest::TwoTones())));
    // With two sounds, 2 is the first id past the table. The round numbers are edges of other id
    // ranges, such as 200000 for queues and 300000 for streams, and the two extremes would expose
    // a range check that overflows.
    for (int32_t id : {-1, 2, 3, 99999, 100000, 200000, 300000, 400000, 400001, INT32_MAX, INT32_MIN})
        EXPECT_EQ(Audio_GetSound(id), nullptr) << id;
    EXPECT_NE(Audio_GetSound(1), nullptr);
}

TEST_F(AudioChunks, EachSoundTakesTheBytesOfItsAudioEntry) {
    AudioImageParts parts;
    // The indices are crossed on purpose: sound 0 names entry 1 and sound 1 names entry 0, so data
    // handed out in table order would fail. Sound 3 names an entry that is in the table but empty.
    parts.sounds = {WavSound("a", 1), WavSound("b", 0), WavSound("none", -1), WavSound("empty", 2)};
    parts.audio = {ToneWav(10), ToneWav(20), std::nullopt};
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
    const auto check = [](int32_t id, const std::vector<uint8_t>& bytes) {
        const AudioSound* sound = Audio_GetSound(id);
        ASSERT_NE(sound, nullptr);
        // Comparing the lengths first keeps the memcmp inside both blocks. A failed ASSERT leaves
        // only this lambda, so the checks after the call still run.
        ASSERT_EQ(sound->dataLength, bytes.size());
        EXPECT_EQ(std::memcmp(sound->data, bytes.data(), bytes.size()), 0);
    };
    check(0, ToneWav(20));
    check(1, ToneWav(10));
    EXPECT_EQ(Audio_GetSound(2)->data, nullptr);
    EXPECT_EQ(Audio_GetSound(3)->data, nullptr);
}

TEST_F(AudioChunks, DamagedAudioEntriesLeaveTheirSoundWithoutDataAndSayWhy) {
    AudioImageParts parts;
    parts.sounds = {WavSound("good", 0), WavSound("beyond", 5), WavSound("negative", -2), WavSound("outside", 1),
                    WavSound("long", 2)};
    parts.audio = {ToneWav(10), ToneWav(10), ToneWav(10)};
    std::vector<uint8_t> image = BuildAudioImage(parts);
    // The chunk's body starts with the count, followed by one four-byte offset per entry: entry 0
    // at +4, entry 1 at +8 and entry 2 at +12.
    const uint32_t audo = ChunkBodyAt(image, "AUDO");
    PutU32(image, audo + 8, 4);                                      // entry 1 at the image's start
    // Follows entry 2's offset to the entry itself and overwrites its first word, the length. The
    // whole image's size is always too long, as the chunk is only a part of the image.
    PutU32(image, U32At(image, audo + 12), uint32_t(image.size()));  // entry 2 longer than the chunk
    ConsoleCapture console;
    // The load still succeeds: each damaged entry is reported and skipped.
    ASSERT_TRUE(LoadAndRun(image));
    EXPECT_NE(Audio_GetSound(0)->data, nullptr);
    for (int32_t id = 1; id <= 4; ++id) EXPECT_EQ(Audio_GetSound(id)->data, nullptr) << id;
    const std::string text = console.Text();
    EXPECT_NE(text.find("Audio_WAVs: sound 1 names audio entry 5 of 3: it has no data\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Audio_WAVs: sound 2 names audio entry -2 of 3"), std::string::npos);
    EXPECT_NE(text.find("Audio_WAVs: sound 3: audio entry 1 at offset 4 lies outside its chunk"), std::string::npos);
    // Entry 2's offset depends on how the image was laid out, so the text is matched only up to
    // the number.
    EXPECT_NE(text.find("Audio_WAVs: sound 4: audio entry 2 at offset"), std::string::npos);
}

TEST_F(AudioChunks, CountsAndOffsetsBeyondTheirChunkFailTheLoad) {
    struct Case {
        const char* tag;
        uint32_t at;  // offset in the chunk's body
        uint32_t value;
    };
    // Offset 0 of a body is the count and offset 4 the first entry's offset. A count of 1 << 28
    // would need 2^30 bytes of four-byte offsets, far more than these images hold.
    const Case cases[] = {
        {"SOND", 0, 1u << 28},    // more sound offsets than the chunk holds
        {"SOND", 4, 4},         // an entry outside the chunk
        {"AUDO", 0, 1u << 28},    // more audio offsets than the chunk holds
        {"AGRP", 0, 1u << 28},    // more group offsets than the chunk holds
        {"AGRP", 4, 0x7FFFFFF}  // a group entry beyond the image
    };
    for (const Case& c : cases) {
        // The fixture sets up once for the whole test, so each case drops what the last load left
        // and registers the chunk readers again before loading.
        qxtest::ResetImageModules();
        Sound_ResetState();
        Audio_RegisterChunkReaders();
        AudioImageParts parts = qxtest::TwoTones();
        parts.groups = std::vector<std::string>{"audiogroup_default"};
        std::vector<uint8_t> image = BuildAudioImage(parts);
        PutU32(image, ChunkBodyAt(image, c.tag) + c.at, c.value);
        EXPECT_FALSE(LoadAndRun(image)) << c.tag << " +" << c.at;
    }
}

TEST_F(AudioChunks, WithoutGroupsEverySoundIsInGroupZero) {
    AudioImageParts parts = qxtest::TwoTones();
    // The group stored with the sound is overridden: without a group table it reads back as 0, and
    // the sound gets its data.
    parts.sounds[1]->group = 3;
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
    EXPECT_EQ(AudioGroup_Count(), 0);
    EXPECT_EQ(Audio_GetSound(1)->group, 0);
    EXPECT_NE(Audio_GetSound(1)->data, nullptr);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
}

TEST_F(AudioChunks, GroupsAreNamedAndOnlyGroupZeroTakesDataFromTheImage) {
    AudioImageParts parts = qxtest::TwoTones();
    parts.sounds[1]->group = 1;
    parts.groups = std::vector<std::string>{"audiogroup_default", "music"};
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
    ASSERT_EQ(AudioGroup_Count(), 2);
    EXPECT_EQ(g_Audio.groups[1]->name, "music");
    EXPECT_EQ(g_Audio.groups[1]->index, 1);
    EXPECT_NE(Audio_GetSound(0)->data, nullptr);
    // The same sound has data in the test above, where it falls into group 0, so it is the group
    // that withholds the data here.
    EXPECT_EQ(Audio_GetSound(1)->data, nullptr);
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_FALSE(AudioGroup_IsLoaded(2));
    EXPECT_FALSE(AudioGroup_IsLoaded(-1));
}

TEST_F(AudioChunks, TheOlderSoundSystemsImagesLeaveTheEngineEmpty) {
    AudioImageParts parts = qxtest::TwoTones();
    // The image still carries two sounds and a group. The load succeeds, but none of them reach
    // the tables.
    parts.newAudio = false;
    parts.groups = std::vector<std::string>{"g"};
    ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
    EXPECT_EQ(Audio_GetSoundCount(), 0);
    EXPECT_EQ(AudioGroup_Count(), 0);
}

TEST_F(AudioChunks, ASecondPassStartsFromEmptyTables) {
    AudioImageParts parts = qxtest::TwoTones();
    parts.groups = std::vector<std::string>{"g"};
    const std::vector<uint8_t> image = BuildAudioImage(parts);
    ASSERT_TRUE(LoadAndRun(image));
    // Runs the readers over the same image again. Tables that were appended to would hold four
    // sounds and two groups, and "blip" would be found at 3, since the later of two equal names
    // wins.
    ASSERT_TRUE(Runner_ProcessChunks());
    EXPECT_EQ(Audio_GetSoundCount(), 2);
    EXPECT_EQ(AudioGroup_Count(), 1);
    EXPECT_EQ(Audio_FindSoundByName("blip"), 1);
}
