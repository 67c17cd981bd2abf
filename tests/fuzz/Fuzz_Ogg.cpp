// Arbitrary bytes as a sound's Ogg data: opened over memory, decoded whole as sounds decoded at
// start-up are, and read piecewise with seeks as a streaming channel reads it. Besides not
// crashing, every read must stay inside the room it was given and hand back whole 16-bit samples,
// and whole decoding must never write more than the stream promised. Seeded with the tests' Ogg
// files (mono, stereo and six channels, which are mixed down).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Fuzz_Support.h"
#include "audio/Audio_OggDecode.h"
#include "audio/Audio_Sound.h"
#include "core/Console.h"

namespace {

class SilentConsole : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

// One buffer's worth of room with guard bytes after it, as a streaming channel's half.
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

void ReadLikeAStream(AudioSound& sound, uint64_t seekTarget) {
    SOggChannel channel;
    channel.sound = &sound;
    if (!Ogg_OpenMemory(channel, nullptr)) return;
    std::vector<uint8_t> room(OGG_HALF_BYTES + kGuard, kGuardByte);
    bool sought = false;
    for (int reads = 0; reads < 256; ++reads) {
        // Odd amounts of room too, as the end of a half leaves them.
        const int32_t wanted = OGG_HALF_BYTES - (reads % 7) * 2;
        const long got = Ogg_ReadPcm(channel, room.data(), wanted);
        if (got > wanted || (got > 0 && got % 2 != 0)) std::abort();
        for (size_t i = OGG_HALF_BYTES; i < room.size(); ++i)
            if (room[i] != kGuardByte) std::abort();
        if (got > 0) continue;
        if (sought) break;
        // At the end or after an error, a seek as the track position or a loop makes it.
        sought = true;
        if (seekTarget & 1) ov_raw_seek(&channel.decoder.file, 0);
        else ov_time_seek(&channel.decoder.file, ogg_int64_t(seekTarget % 600000));
    }
}

}  // namespace

// The integer decoder itself keeps a few bytes of some malformed header packets when it refuses
// them (a bare open and close of such a file shows it too); only its own leaks are let through.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisidec.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::Plant(argc, argv, fuzzsupport::FixtureFiles("tests/audio/data", ".ogg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentConsole silent;
    g_pDebugConsole = g_pOutputConsole = &silent;
    if (size > UINT32_MAX) return 0;
    AudioSound sound;
    sound.fileName = "fuzz.ogg";
    sound.compressed = true;
    sound.compressedData = data;
    sound.compressedLength = uint32_t(size);

    OggPcm pcm;
    if (Ogg_DecodeWhole(sound, pcm) && (pcm.bytes > pcm.expected || pcm.expected > OGG_MAX_DECODED_BYTES))
        std::abort();

    uint64_t seekTarget = 0;
    for (size_t i = 0; i < size && i < 8; ++i) seekTarget = seekTarget << 8 | data[size - 1 - i];
    ReadLikeAStream(sound, seekTarget);
    return 0;
}
