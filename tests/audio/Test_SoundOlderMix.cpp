// The older sound system heard through OpenAL Soft's wave writer in a child process: a game built
// by the writer without the new-audio option plays a WAV sound, then ".ogg", ".mp3" and ".wav"
// music.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/MediaFile_Player.h"
#include "audio/Sound_List.h"
#include "audio/Sound_Resources.h"
#include "audio/Test_AudioSupport.h"
#include "common/Test_Support.h"
#include "data/LoadSave_Paths.h"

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

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using SoundOlderMix = AudioTest;

}  // namespace

TEST_F(SoundOlderMix, AWavSoundAndOggAndMp3MusicAreHeard) {
    constexpr int kGapMs = 900;  // each piece lasts 300 to 500 ms
    if (InAudioChild()) {
        AudioImageParts parts;
        parts.sounds = {qxtest::WavSound("tone", 0)};
        parts.audio = {qxtest::ToneWav(300)};
        parts.newAudio = false;
        ASSERT_TRUE(LoadAndRun(BuildAudioImage(parts)));
        Sound_InitHardware();
        Sound_PrepareAll();
        // The music files are read where a game's files are: the child's folder here.
        const std::string folder = AudioChildFolder();
        for (const char* name : {"tone_mono.ogg", "tone_mono.mp3"}) {
            const std::vector<uint8_t> bytes = qxtest::ReadBytes(qxtest::OggFixture(name));
            qxtest::WriteFile(folder + "/" + name, std::string(bytes.begin(), bytes.end()));
        }
        const std::vector<uint8_t> wav = qxtest::ToneWav(400);
        qxtest::WriteFile(folder + "/tone.wav", std::string(wav.begin(), wav.end()));
        LoadSave_SetBundleDirectory(folder);
        std::vector<double> notes;
        Sleep(300);
        notes.push_back(MixMilliseconds());
        Sound_Play(0, false);
        Sleep(kGapMs);
        notes.push_back(MixMilliseconds());
        Sound_Hardware()->PlayMP3("tone_mono.ogg", false);
        Sleep(kGapMs);
        notes.push_back(MixMilliseconds());
        Sound_Play("tone_mono.mp3", -1, false);
        Sleep(kGapMs);
        const bool stillPlaying = Sound_IsPlaying("tone_mono.mp3", -1);
        notes.push_back(MixMilliseconds());
        Sound_Hardware()->PlayMP3("tone.wav", false);
        Sleep(kGapMs);
        Sound_Shutdown();
        std::string text = stillPlaying ? "1\n" : "0\n";
        for (double n : notes) text += std::to_string(n) + "\n";
        qxtest::WriteFile(AudioChildFolder() + "/notes.txt", text);
        return;
    }
    TempDir dir;
    const std::string wavePath = dir.File("mix.wav");
    ASSERT_TRUE(RunInChild(dir.Path(), qxtest::WaveWriterEnvironment(dir.Path(), wavePath)));
    const std::optional<WaveFile> wave = ReadWaveFile(wavePath);
    ASSERT_TRUE(wave);
    std::vector<double> notes;
    FILE* file = std::fopen(dir.File("notes.txt").c_str(), "r");
    double n = 0;
    while (file && std::fscanf(file, "%lf", &n) == 1) notes.push_back(n);
    if (file) std::fclose(file);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0], 0);  // the music's end is seen
    // The notes are in the mix's own time, and a stream starts a little after its note, so each
    // piece is looked for around its start: how long it is loud before the next one begins.
    const double end = 1000.0 * double(wave->samples.size() / wave->channels) / wave->rate;
    notes.push_back(end + 100);
    const auto loudMs = [&](double from, double to) {
        double loud = 0;
        for (double at = std::max(from, 0.0); at + 10 <= std::min(to, end); at += 10)
            if (ChannelRms(*wave, at, at + 10) > 1000) loud += 10;
        return loud;
    };
    EXPECT_EQ(loudMs(0, notes[1] - 150), 0);
    const char* what[] = {"the WAV sound", "the .ogg music", "the .mp3 music", "the .wav music"};
    const double lengths[] = {300, 500, 500, 400};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(loudMs(notes[i + 1] - 150, notes[i + 2] - 150), lengths[i], 80) << what[i];
}
