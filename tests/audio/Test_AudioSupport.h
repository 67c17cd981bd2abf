// Shared by the audio tests: images with sounds made by the writer, a fixture that loads one and
// starts the audio subsystem on OpenAL Soft's null device, and a way to run a test's body in a
// child process whose OpenAL Soft writes its mix to a wave file.
#pragma once
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/Audio_Chunks.h"
#include "audio/Audio_Engine.h"
#include "audio/Sound_Hardware.h"
#include "common/Test_DataImageSupport.h"
#include "core/Options_Runner.h"
#include "writer/Writer_Audio.h"

namespace qxtest {

inline constexpr uint32_t kToneRate = 22050;

// A sine of `hz` for `ms` milliseconds at `amplitude`, mono 16-bit.
inline std::vector<int16_t> Tone(int ms, double hz = 440.0, double amplitude = 16000.0) {
    const size_t count = size_t(kToneRate) * size_t(ms) / 1000;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * hz * double(i) / kToneRate)));
    return samples;
}

inline std::vector<uint8_t> ToneWav(int ms) { return qxwriter::WavImage(Tone(ms), kToneRate, 1); }

// A WAV sound asset on entry `audioIndex`.
inline qxwriter::SoundInfo WavSound(const std::string& name, int32_t audioIndex, float volume = 1.0f) {
    qxwriter::SoundInfo s;
    s.name = name;
    s.fileName = name + ".wav";
    s.audioIndex = audioIndex;
    s.volume = volume;
    return s;
}

struct AudioImageParts {
    std::vector<std::optional<qxwriter::SoundInfo>> sounds;
    std::vector<std::optional<std::vector<uint8_t>>> audio;
    std::optional<std::vector<std::string>> groups;  // no "AGRP" chunk when unset
    bool newAudio = true;
};

// Header, options, the audio chunks in the order the game's image has them, and the strings.
inline std::vector<uint8_t> BuildAudioImage(const AudioImageParts& parts) {
    qxwriter::ImageWriter w;
    qxwriter::AddHeaderChunk(w, GameLikeHeader());
    qxwriter::OptionsInfo options;
    options.bits = parts.newAudio ? 0x4 : 0;
    qxwriter::AddOptionsChunk(w, options);
    qxwriter::AddSoundChunk(w, parts.sounds);
    if (parts.groups) qxwriter::AddAudioGroupChunk(w, *parts.groups);
    w.AddStringChunk();
    qxwriter::AddAudioChunk(w, parts.audio);
    return w.Build();
}

// An Ogg sound: streamed from its file beside the program (kind 100), played from its Ogg bytes
// in memory (102, entry `audioIndex`) or decoded whole at start-up (103).
inline qxwriter::SoundInfo OggSound(const std::string& fileName, uint32_t kind = 100, int32_t audioIndex = -1) {
    qxwriter::SoundInfo s;
    s.name = fileName.substr(0, fileName.rfind('.'));
    s.fileName = fileName;
    s.type = ".ogg";
    s.kind = kind;
    s.audioIndex = audioIndex;
    return s;
}

// The game's own streamed sounds, and the test's Ogg files: "tone_mono.ogg" (440 Hz, 22050 Hz,
// 0.5 s), "tone_stereo.ogg" (440 Hz left, 660 Hz right at half the level, 44100 Hz, 1 s) and
// "tone_6ch.ogg" (440 Hz in channel 2, the front right, the others silent, 44100 Hz, 0.5 s).
inline std::string GameSoundsFolder() { return std::string(QX_SOURCE_DIR) + "/content/sounds"; }
inline std::string OggFixture(const std::string& name) { return std::string(QX_SOURCE_DIR) + "/tests/audio/data/" + name; }
std::vector<uint8_t> ReadBytes(const std::string& path);

// Polls `done` every 5 ms for up to `seconds`; true once it holds.
bool WaitFor(const std::function<bool()>& done, double seconds = 5.0);

// The usual fixture: sounds "tone" (a long tone, index 0) and "blip" (a short one, index 1).
constexpr int32_t kTone = 0;  // two seconds
constexpr int32_t kBlip = 1;  // 30 milliseconds
inline AudioImageParts TwoTones() {
    AudioImageParts parts;
    parts.sounds = {WavSound("tone", 0), WavSound("blip", 1)};
    parts.audio = {ToneWav(2000), ToneWav(30)};
    return parts;
}

class AudioTest : public DataImageTest {
protected:
    void SetUp() override {
        DataImageTest::SetUp();
        Sound_ResetState();
        g_Options.noAudio = false;
        Audio_RegisterChunkReaders();
    }
    void TearDown() override {
        Sound_Shutdown();
        Sound_ResetState();
        g_Options.noAudio = false;
        DataImageTest::TearDown();
    }

    // Loads the image and runs the start-up step of the sounds as the runner does.
    void Start(const std::vector<uint8_t>& image) {
        ASSERT_TRUE(LoadAndRun(image));
        Sound_InitHardware();
        Audio_PrepareSounds();
    }

    static ALuint SourceOfVoice(int32_t voiceId) {
        const AudioVoice* voice = Audio_FindVoice(voiceId);
        return voice ? Audio_Source(*voice) : 0;
    }
    static ALint SourceInt(ALuint source, ALenum parameter) {
        ALint value = -1;
        alGetSourcei(source, parameter, &value);
        return value;
    }
    static float SourceFloat(ALuint source, ALenum parameter) {
        float value = -1.0f;
        alGetSourcef(source, parameter, &value);
        return value;
    }
};

// ---- runs in a child process with its own OpenAL Soft configuration ----

// True inside the child that RunInChild started.
bool InAudioChild();
// The folder the parent gave the child for its files.
std::string AudioChildFolder();
// Runs the current test again in a child process with `environment` added, and `folder` given to
// it; false (with a test failure) when the child did not pass.
bool RunInChild(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& environment);
// The environment for OpenAL Soft's wave writer: stereo 16-bit at 44100 Hz into `wavePath`, with
// its configuration file written into `folder`.
std::vector<std::pair<std::string, std::string>> WaveWriterEnvironment(const std::string& folder,
                                                                       const std::string& wavePath);

// Where the mix of the current OpenAL device is now, in milliseconds from its start (where the wave
// writer's file begins): the device's clock, which counts the samples mixed. A note taken by it
// and the mix agree on a busy machine too, where the wave writer falls behind the wall clock and
// catches up in bursts. 0 without a device.
double MixMilliseconds();

// A 16-bit PCM wave file, its channels interleaved.
struct WaveFile {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;
};
std::optional<WaveFile> ReadWaveFile(const std::string& path);
// Root mean square of channel 0 over [fromMs, toMs).
double ChannelRms(const WaveFile& wave, double fromMs, double toMs);

}  // namespace qxtest
