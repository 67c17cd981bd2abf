// Ogg Vorbis decoding: whole sounds into OpenAL buffers of their format, streams of more than two
// channels mixed down to stereo, the decoder's reads over a sound's bytes, a sound's length and
// format, and damaged data.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstring>

#include "audio/Audio_Gain.h"
#include "audio/Audio_OggDecode.h"
#include "audio/Audio_OggStream.h"
#include "audio/Test_AudioSupport.h"
#include "data/LoadSave_Paths.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;
using qxtest::OggFixture;
using qxtest::OggSound;
using qxtest::ReadBytes;

namespace {

// The fields start at zero, and an OpenAL query on a name that isn't a buffer writes nothing, so a
// sound without a buffer shows up as a format of zeros instead of stray values.
struct BufferFormat {
    ALint channels = 0, bits = 0, frequency = 0, size = 0;
};
BufferFormat FormatOf(ALuint buffer) {
    BufferFormat f;
    alGetBufferi(buffer, AL_CHANNELS, &f.channels);
    alGetBufferi(buffer, AL_BITS, &f.bits);
    alGetBufferi(buffer, AL_FREQUENCY, &f.frequency);
    alGetBufferi(buffer, AL_SIZE, &f.size);
    return f;
}

// A sound record over Ogg bytes in memory, as the preparation leaves a compressed sound.
struct MemorySound {
    // The sound record points into `bytes` and owns nothing. The vector is therefore moved into
    // the member first and its address is taken in the body, once both members exist. A copy of a
    // MemorySound would still point at the bytes of the one it was copied from, so keep each where
    // it was built, and alive as long as a channel reads it.
    explicit MemorySound(std::vector<uint8_t> ogg, const char* name = "test.ogg") : bytes(std::move(ogg)) {
        sound.fileName = name;
        sound.compressed = true;
        sound.compressedData = bytes.data();
        sound.compressedLength = uint32_t(bytes.size());
    }
    std::vector<uint8_t> bytes;
    AudioSound sound;
};

// The last page of an Ogg file now ends at `granule`, its checksum made good again.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> bytes, int64_t granule) {
    // The search runs backwards for the capture pattern that opens a page, starting at the last
    // place where four bytes still fit. The input must be at least four bytes long, and with no
    // pattern in it the search ends at offset 0.
    size_t at = bytes.size() - 4;
    while (at > 0 && std::memcmp(bytes.data() + at, "OggS", 4) != 0) --at;
    // The granule position is eight bytes, low byte first, from offset 6 of the page header. For 1
    // << 40 the byte at offset 11 becomes 1 and the other seven become 0.
    for (int i = 0; i < 8; ++i) bytes[at + 6 + size_t(i)] = uint8_t(uint64_t(granule) >> (8 * i));
    ogg_page page{};
    page.header = bytes.data() + at;
    // A page header is 27 fixed bytes and then the segment table, whose length stands in byte 26.
    // The body is whatever follows up to the end of the file, which holds only because this is the
    // last page.
    page.header_len = 27 + bytes[at + 26];
    page.body = page.header + page.header_len;
    page.body_len = long(bytes.size() - at) - page.header_len;
    // The checksum covers the header too. Left stale, it would make libogg drop the page, and the
    // decoder would never see the new granule.
    ogg_page_checksum_set(&page);
    return bytes;
}

// Root mean square of one channel of interleaved samples: `first` picks the channel and `stride`
// is the channel count, so (1, 2) is the right side of stereo. The samples 3 and 4 give sqrt(25 /
// 2), about 3.54. An empty selection gives 0 and avoids a division by zero.
double Rms(const std::vector<int16_t>& samples, size_t first, size_t stride) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < samples.size(); i += stride, ++n) sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

class AudioOgg : public AudioTest {};

}  // namespace

TEST_F(AudioOgg, SoundsDecodedAtStartUpBecomeBuffersOfTheirFormatAndLength) {
    AudioImageParts parts;
    // The last argument of each sound is its index in `parts.audio`, so the two lists must keep
    // the same order.
    parts.sounds = {OggSound("tone_mono.ogg", 103, 0), OggSound("tone_stereo.ogg", 103, 1),
                    OggSound("tone_6ch.ogg", 103, 2)};
    parts.audio = {ReadBytes(OggFixture("tone_mono.ogg")), ReadBytes(OggFixture("tone_stereo.ogg")),
                   ReadBytes(OggFixture("tone_6ch.ogg"))};
    // The capture has to be in place before Start, because the decoding and its console lines
    // happen there.
    ConsoleCapture console;
    Start(BuildAudioImage(parts));
    struct Expected {
        ALint channels, frequency, frames;
        float seconds;
    };
    // Six channels play as stereo: four bytes a frame, not twelve.
    const Expected expected[] = {{1, 22050, 11025, 0.5f}, {2, 44100, 44100, 1.0f}, {2, 44100, 22050, 0.5f}};
    for (int32_t id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        const AudioSound* sound = Audio_GetSound(id);
        ASSERT_TRUE(sound->HasBuffer());
        const BufferFormat f = FormatOf(sound->alBuffer);
        EXPECT_EQ(f.channels, expected[id].channels);
        EXPECT_EQ(f.bits, 16);
        EXPECT_EQ(f.frequency, expected[id].frequency);
        // Two bytes a sample: 11025 * 2 * 1 = 22050 bytes for the mono tone, 176400 for the stereo
        // one and 88200 for the six channels played as two.
        EXPECT_EQ(f.size, expected[id].frames * 2 * expected[id].channels);
        EXPECT_NEAR(Audio_GetSoundLength(id), expected[id].seconds, 1e-4);
    }
    EXPECT_NE(console.Text().find("Decoding ogg tone_6ch.ogg ...\n"), std::string::npos) << console.Text();
    // The decoder's complaint about a size other than the promised one contains this word, so its
    // absence means all three decoded to their full length.
    EXPECT_EQ(console.Text().find("unexpected"), std::string::npos) << console.Text();
    const int32_t voice = Audio_PlaySoundSimple(1, 5, 0);
    EXPECT_TRUE(Audio_IsPlaying(voice));
}

TEST(AudioOggDecode, MoreThanTwoChannelsAreMixedDownToStereo) {
    MemorySound six(ReadBytes(OggFixture("tone_6ch.ogg")));
    SOggChannel channel;
    channel.sound = &six.sound;
    ASSERT_TRUE(Ogg_OpenMemory(channel, nullptr));
    EXPECT_EQ(channel.info->channels, 6);
    // The stream's own channel count stays 6, and only the count handed on to OpenAL is reduced.
    // Sizes of output must be worked out from this second number.
    EXPECT_EQ(channel.PlayedChannels(), 2);
    std::vector<int16_t> stereo;
    uint8_t chunk[1000];  // room for a few frames of six channels at a time, stereo out
    // A decoder error ends this loop just as the end of the stream does. The check of the total
    // size after it is what tells the two apart.
    for (long got; (got = Ogg_ReadPcm(channel, chunk, sizeof chunk)) > 0;) {
        // Each read must end on a whole stereo frame, two samples of two bytes, or left and right
        // would swap in the next chunk.
        ASSERT_EQ(got % 4, 0);
        const size_t old = stereo.size();
        stereo.resize(old + size_t(got) / 2);
        std::memcpy(stereo.data() + old, chunk, size_t(got));
    }
    EXPECT_EQ(stereo.size(), 2u * 22050u);
    // The tone is in the front right only: it reaches the right side alone, scaled so that a full
    // right side (front, centre and rear) could not clip.
    const double source = 0.5 * 32767 / std::sqrt(2.0);
    EXPECT_LT(Rms(stereo, 0, 2), 20.0);
    // A sine of half amplitude has an RMS of 16383.5 / sqrt(2), about 11585. Divided by 1 + 2 *
    // 0.7071 that leaves about 4799, and the tolerance is about 348.
    EXPECT_NEAR(Rms(stereo, 1, 2), source / (1 + 2 * 0.7071), source * 0.03);
}

TEST(AudioOggDecode, TheDecoderReadsAndSeeksInsideTheSoundsBytes) {
    MemorySound sound(std::vector<uint8_t>(100, 7));
    SOggChannel channel;
    channel.sound = &sound.sound;
    const ov_callbacks& io = Ogg_MemoryCallbacks();
    struct Seek {
        int64_t offset;
        int whence;
        int result;
        uint32_t position;
    };
    // The rows run in order on one channel, each from where the last one ended: 40, then 10
    // further to 50, then 60 back, which would be -10 and is refused. A refused seek leaves the
    // position at the end, 100, not where it was. An offset of 1 << 32 would turn into 0 if cut to
    // 32 bits and seem to succeed, hence its row.
    const Seek seeks[] = {
        {40, SEEK_SET, 0, 40},   {10, SEEK_CUR, 0, 50},  {-60, SEEK_CUR, -1, 100}, {0, SEEK_END, 0, 100},
        {-100, SEEK_END, 0, 0},  {1, SEEK_END, -1, 100}, {101, SEEK_SET, -1, 100}, {-1, SEEK_SET, -1, 100},
        {int64_t(1) << 32, SEEK_SET, -1, 100},           {0, 7, -1, 100},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(io.seek_func(&channel, s.offset, s.whence), s.result) << s.offset << " " << s.whence;
        EXPECT_EQ(channel.readPosition, s.position) << s.offset << " " << s.whence;
        EXPECT_EQ(io.tell_func(&channel), long(s.position));
    }
    uint8_t out[64] = {};
    channel.readPosition = 90;
    // From position 90 only 10 of the 100 bytes remain, so a request for 64 is cut to 10. The next
    // read, at the end, gives 0, and so does one whose size times count overflows size_t.
    EXPECT_EQ(io.read_func(out, 1, sizeof out, &channel), 10u);
    EXPECT_EQ(out[9], 7);
    EXPECT_EQ(io.read_func(out, 1, sizeof out, &channel), 0u);
    EXPECT_EQ(io.read_func(out, SIZE_MAX, 2, &channel), 0u);
    EXPECT_EQ(io.close_func(&channel), 0);
}

TEST_F(AudioOgg, DamagedDataFailsThatSoundWithAConsoleLine) {
    // Fifteen seconds of the game's music, a page of Ogg for each second or so.
    const std::vector<uint8_t> whole = ReadBytes(qxtest::GameSoundsFolder() + "/track_win.ogg");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
        bool buffer;
    };
    std::vector<uint8_t> noise(4000);
    // The noise comes from a fixed formula, so each run feeds the decoder the same bytes.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
    std::vector<uint8_t> holed = whole;
    // XOR with a value other than zero changes every byte in the range, so no part of the hole can
    // stay valid by chance.
    for (size_t i = 8000; i < 11000; ++i) holed[i] ^= 0x5A;  // the third page of sound
    // A row's index is also its sound id. `line` may be part of a longer console line, and null
    // means that none is looked for. `buffer` tells whether a buffer remains: damage in the middle
    // or a missing tail still leaves one, while a bad start or an impossible length does not.
    const Case cases[] = {
        {"noise.ogg", noise, "Error -132 opening ogg stream for noise.ogg\n", false},
        {"headers.ogg", std::vector<uint8_t>(whole.begin(), whole.begin() + 200), "opening ogg stream for headers.ogg\n",
         false},
        {"huge.ogg", WithLastGranule(whole, int64_t(1) << 40),
         "Error: ogg stream for huge.ogg promises 1099511627776 samples, which cannot be decoded\n", false},
        {"holed.ogg", holed, "ov_read error: -3\nOgg unexpected decompressed size: ", true},
        {"half.ogg", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)), nullptr, true},
    };
    AudioImageParts parts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        parts.sounds.push_back(OggSound(cases[i].name, 103, int32_t(i)));
        parts.audio.push_back(cases[i].bytes);
    }
    // The intact WAV goes last and so gets the id right after the cases, 5. It shows that loading
    // went on past the damaged sounds.
    parts.sounds.push_back(qxtest::WavSound("tone", int32_t(std::size(cases))));
    parts.audio.push_back(qxtest::ToneWav(500));
    ConsoleCapture console;
    Start(BuildAudioImage(parts));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].line) {
            EXPECT_NE(console.Text().find(cases[i].line), std::string::npos) << console.Text();
        }
        const AudioSound* sound = Audio_GetSound(int32_t(i));
        EXPECT_EQ(sound->HasBuffer(), cases[i].buffer);
        const int32_t voice = Audio_PlaySoundSimple(int32_t(i), 5, 0);
        // A play of a sound without a buffer still returns a voice id. Only Audio_IsPlaying tells
        // that nothing sounds.
        EXPECT_GE(voice, 400001);
        EXPECT_EQ(Audio_IsPlaying(voice), cases[i].buffer);
    }
    // A stream cut short between pages is only shorter: half of the 15 seconds.
    EXPECT_NEAR(Audio_GetSoundLength(4), 7.5f, 1.5f);
    // Nothing else suffered.
    EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySoundSimple(int32_t(std::size(cases)), 5, 0)));
}

TEST_F(AudioOgg, ASoundsInformationComesFromItsBytesOrItsFile) {
    AudioImageParts parts;
    // Only the first sound has bytes in the image. The other two are looked up by file name in the
    // bundle directory.
    parts.sounds = {OggSound("tone_stereo.ogg", 102, 0), OggSound("snd_intro.ogg"), OggSound("nowhere.ogg")};
    parts.audio = {ReadBytes(OggFixture("tone_stereo.ogg"))};
    Start(BuildAudioImage(parts));
    LoadSave_SetBundleDirectory(qxtest::GameSoundsFolder());
    AudioSound& memory = *Audio_GetSound(0);
    COggAudio::GetSoundInfo(memory);
    EXPECT_FLOAT_EQ(memory.length, 1.0f);
    EXPECT_EQ(memory.sampleRate, 44100);
    EXPECT_EQ(memory.channels, 2);
    EXPECT_EQ(memory.totalSamples, 44100);

    AudioSound& file = *Audio_GetSound(1);
    // A negative length means not yet known, and it stays so below for the file that is missing.
    EXPECT_LT(file.length, 0.0f);
    COggAudio::GetSoundInfo(file);
    EXPECT_NEAR(file.length, 20.0f, 0.01f);
    EXPECT_EQ(file.sampleRate, 22050);
    EXPECT_EQ(file.channels, 1);
    EXPECT_EQ(file.streamPath, qxtest::GameSoundsFolder() + "/snd_intro.ogg");

    // Capturing starts only here, so the whole text can be compared with the one line for the
    // missing file.
    ConsoleCapture console;
    AudioSound& missing = *Audio_GetSound(2);
    COggAudio::GetSoundInfo(missing);
    EXPECT_LT(missing.length, 0.0f);
    EXPECT_EQ(missing.sampleRate, 0);
    EXPECT_EQ(console.Text(),
              "can't find file for nowhere.ogg at " + qxtest::GameSoundsFolder() + "/nowhere.ogg\n");
    LoadSave_Reset();
}
