// Sound file images in the data image are checked before freealut reads them: it reads every
// header field as if the bytes were there.
#include <gtest/gtest.h>

#include <AL/alut.h>

#include <cstring>
#include <memory>

#include "audio/Test_AudioSupport.h"

using qxtest::AudioImageParts;
using qxtest::AudioTest;
using qxtest::BuildAudioImage;
using qxtest::ConsoleCapture;

namespace {

void LE(std::vector<uint8_t>& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void BE(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
void Tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A mono 16-bit WAV: a format chunk of `formatSize` bytes, an optional chunk of `extra` bytes
// (padded or not), then a data chunk that says `dataSize` and holds `dataHeld` bytes.
std::vector<uint8_t> Wave(uint32_t formatSize, int extra, bool pad, uint32_t dataSize, uint32_t dataHeld,
                          bool withData = true) {
    std::vector<uint8_t> b;
    Tag(b, "RIFF");
    LE(b, 0, 4);
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    LE(b, formatSize, 4);
    for (uint32_t v : {1u, 1u}) LE(b, v, 2);
    LE(b, 22050, 4);
    LE(b, 44100, 4);
    for (uint32_t v : {2u, 16u}) LE(b, v, 2);
    b.resize(b.size() + formatSize - std::min(formatSize, 16u));
    if (extra >= 0) {
        Tag(b, "LIST");
        LE(b, uint32_t(extra), 4);
        b.resize(b.size() + size_t(extra) + (pad ? size_t(extra & 1) : 0), 'x');
    }
    if (withData) {
        Tag(b, "data");
        LE(b, dataSize, 4);
        b.resize(b.size() + dataHeld);
    }
    return b;
}

// The image with the little-endian word at `at` replaced: a header that promises what the bytes
// do not hold, without the bytes.
std::vector<uint8_t> Claiming(std::vector<uint8_t> b, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(value >> (8 * i));
    return b;
}

std::vector<uint8_t> Au(uint32_t offset, uint32_t size, uint32_t held) {
    std::vector<uint8_t> b;
    Tag(b, ".snd");
    for (uint32_t v : {offset, size, 3u, 22050u, 1u}) BE(b, v);
    b.resize(b.size() + held);
    return b;
}

class AudioFileImages : public AudioTest {};

}  // namespace

TEST_F(AudioFileImages, OnlyImagesThatHoldWhatTheirHeadersPromiseGoToFreealut) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool whole;
    };
    const Case cases[] = {
        {"a plain WAV", Wave(16, -1, false, 100, 100), true},
        {"a longer format chunk", Wave(18, -1, false, 100, 100), true},
        {"an odd chunk with its pad byte", Wave(16, 3, true, 100, 100), true},
        {"an odd chunk without its pad byte", Wave(16, 3, false, 100, 100), false},
        {"an odd format chunk without its pad byte", Wave(17, -1, false, 100, 100), false},
        {"a format chunk shorter than its fields", Wave(4, -1, false, 0, 0), false},
        {"no data chunk", Wave(16, -1, false, 0, 0, false), false},
        {"data cut short", Wave(16, -1, false, 100, 50), false},
        // The chunk before the data (its size word at 40) says it runs far past the image.
        {"a chunk longer than the image", Claiming(Wave(16, 0, false, 100, 100), 40, 0x7FFFFFF0), false},
        {"bytes after the data", Wave(16, -1, false, 10, 12), true},
        {"a RIFF header alone", {'R', 'I', 'F', 'F', 1, 0, 0, 0}, false},
        {"three bytes", {'a', 'b', 'c'}, false},
        {"nothing", {}, false},
        {"an AU image", Au(24, 8, 8), true},
        {"an AU header cut short", Au(24, 8, 0), false},
        {"an AU data offset past the end", Au(64, 8, 8), false},
        {"an AU data offset inside its header", Au(8, 8, 8), false},
        {"an AU image of unknown length", Au(24, 0xFFFFFFFF, 8), false},
        {"neither WAV nor AU", std::vector<uint8_t>(64, 'z'), false},
    };
    Start(BuildAudioImage(qxtest::TwoTones()));
    for (const Case& c : cases) {
        // An exact copy on the heap, so that a read past its end shows.
        const size_t size = c.image.size();
        std::unique_ptr<uint8_t[]> copy(new uint8_t[std::max<size_t>(size, 1)]);
        if (size) std::memcpy(copy.get(), c.image.data(), size);
        EXPECT_EQ(Audio_FileImageIsWhole(size ? copy.get() : nullptr, uint32_t(size)), c.whole) << c.what;
        if (!c.whole) continue;
        const ALuint buffer = alutCreateBufferFromFileImage(copy.get(), ALsizei(size));
        EXPECT_EQ(alutGetError(), ALUT_ERROR_NO_ERROR) << c.what;
        EXPECT_TRUE(alIsBuffer(buffer)) << c.what;
        alDeleteBuffers(1, &buffer);
    }
}

TEST_F(AudioFileImages, ADamagedOrUnreadableSoundHandsOutAVoiceThatNeverPlays) {
    AudioImageParts parts;
    parts.sounds = {qxtest::WavSound("cut", 0), qxtest::WavSound("odd", 1)};
    std::vector<uint8_t> oddFormat = Wave(16, -1, false, 4, 4);
    oddFormat[20] = 0x55;  // a format code freealut does not know
    parts.audio = {Wave(16, -1, false, 100, 50), oddFormat};
    ConsoleCapture console;
    Start(BuildAudioImage(parts));
    EXPECT_NE(console.Text().find("Sound data of cut.wav is damaged: the sound will not play\n"), std::string::npos)
        << console.Text();
    for (int32_t sound : {0, 1}) {
        EXPECT_FALSE(Audio_GetSound(sound)->HasBuffer()) << sound;
        const int32_t id = Audio_PlaySoundSimple(sound, 5, 0);
        EXPECT_GT(id, AUDIO_VOICE_BASE) << sound;
        EXPECT_FALSE(Audio_IsPlaying(id)) << sound;
        EXPECT_FALSE(Audio_IsPlaying(sound)) << sound;
    }
}
