/*
 * Lets an audio test wait for asynchronous playback, run its own body again in a child process,
 * and measure the sound that the child produced. The parent passes the settings from
 * WaveWriterEnvironment to RunInChild, which starts the same executable for the same test; there
 * InAudioChild is true and the body plays its sounds into a wave file. Once the child has exited,
 * the parent loads that file with ReadWaveFile and can measure it with ChannelRms. The two
 * processes share a folder, whose path travels in an environment variable.
 */
#include "audio/Test_AudioSupport.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/Test_Support.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace qxtest {

namespace {

// Being set at all is what marks a process as the child; the value is the folder.
constexpr const char* kChildVariable = "QX_AUDIO_CHILD_FOLDER";

// Reads `size` bytes, at most 4, lowest first: 44 AC 00 00 gives 0xAC44, which is 44100. The cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended. The caller makes sure that the
// bytes exist.
uint32_t LE(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
    return value;
}

}  // namespace

std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // limit. It may run many times, and callers use that to do work in it, such as ticking the
    // engine.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool InAudioChild() { return std::getenv(kChildVariable) != nullptr; }

std::string AudioChildFolder() {
    const char* folder = std::getenv(kChildVariable);
    return folder ? folder : "";
}

// Must be called from within a running test, whose name becomes the filter, and blocks until the
// child ends. The test has to check InAudioChild first, or each child would start another.
bool RunInChild(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& environment) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        // Inherited OpenAL Soft settings are dropped, so the child sees only those passed in
        // `environment`.
        const bool replaced = std::strncmp(*entry, "ALSOFT_", 7) == 0;
        if (!replaced) variables.emplace_back(*entry);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    variables.push_back(std::string(kChildVariable) + "=" + folder);

    // These pointers refer to the strings in `variables`, which must not change from here until
    // the spawn.
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::vector<char*> argv = {program.data(), const_cast<char*>(filter.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "the child could not be started";
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal counts as failed, as does a nonzero exit code, which is how a
    // failed test run ends.
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the child test failed (status " << status << ")";
    return passed;
}

std::vector<std::pair<std::string, std::string>> WaveWriterEnvironment(const std::string& folder,
                                                                       const std::string& wavePath) {
    // The sample type has to stay int16, since ReadWaveFile accepts nothing but 16-bit samples.
    const std::string config = folder + "/alsoft.conf";
    WriteFile(config, "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = " +
                          wavePath + "\n");
    return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", config}};
}

double MixMilliseconds() {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (!device) return 0;
    // An extension function, so it is looked up at run time; without it the result stays 0.
    const auto clock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT nanoseconds = 0;
    if (clock) clock(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return double(nanoseconds) / 1e6;
}

std::optional<WaveFile> ReadWaveFile(const std::string& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
    WaveFile wave;
    uint16_t bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string tag = bytes.substr(at, 4);
        // A declared size that runs past the end is cut to the bytes left, which keeps the reads
        // below inside the file. The loop condition keeps the subtraction from wrapping.
        const size_t size = std::min<size_t>(LE(bytes, at + 4, 4), bytes.size() - at - 8);
        const size_t body = at + 8;
        if (tag == "fmt " && size >= 16) {
            wave.channels = uint16_t(LE(bytes, body + 2, 2));
            wave.rate = LE(bytes, body + 4, 4);
            bits = uint16_t(LE(bytes, body + 14, 2));
        } else if (tag == "data") {
            for (size_t i = 0; i + 1 < size; i += 2) wave.samples.push_back(int16_t(LE(bytes, body + i, 2)));
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes moves on by 8 + 6.
        at = body + size + (size & 1);
    }
    // Without a usable "fmt " chunk these are still 0. Refusing them here also keeps ChannelRms
    // from dividing by zero channels.
    if (bits != 16 || wave.channels == 0 || wave.rate == 0) return std::nullopt;
    return wave;
}

double ChannelRms(const WaveFile& wave, double fromMs, double toMs) {
    const size_t frames = wave.samples.size() / wave.channels;
    // Times become frames, held to the recording: 100 ms at 44100 Hz is frame 4410. A range that
    // ends up empty gives 0.
    const size_t from = std::min(frames, size_t(std::max(0.0, fromMs) * wave.rate / 1000.0));
    const size_t to = std::min(frames, size_t(std::max(0.0, toMs) * wave.rate / 1000.0));
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (size_t f = from; f < to; ++f) {
        const double s = wave.samples[f * wave.channels];
        sum += s * s;
    }
    return std::sqrt(sum / double(to - from));
}

}  // namespace qxtest
