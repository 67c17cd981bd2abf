// Arbitrary bytes as a WAV or AU sound in the data image, prepared as the game prepares its sounds:
// the check that the image holds every header its headers promise, then, for images that pass,
// freealut's buffer made from it. freealut is not built with the sanitizers, so the image ends
// right before a page that may not be read: a read past its end stops the run at once. Besides
// not crashing, no image the check refuses may become a buffer. OpenAL plays to its null device.
#include <AL/alut.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Fuzz_Support.h"
#include "audio/Audio_Sound.h"
#include "core/Console.h"
#include "writer/Writer_Audio.h"

namespace {

// The bytes copied to the end of readable pages that a page without access follows.
class GuardedCopy {
public:
    GuardedCopy(const uint8_t* data, size_t size) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        readable_ = (size + page - 1) / page * page;
        void* mapped = mmap(nullptr, readable_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED || mprotect(static_cast<uint8_t*>(mapped) + readable_, page, PROT_NONE) != 0)
            std::abort();
        base_ = static_cast<uint8_t*>(mapped);
        bytes_ = base_ + readable_ - size;
        if (size) std::memcpy(bytes_, data, size);
        mapped_ = readable_ + page;
    }
    ~GuardedCopy() { munmap(base_, mapped_); }
    GuardedCopy(const GuardedCopy&) = delete;
    GuardedCopy& operator=(const GuardedCopy&) = delete;
    const uint8_t* Bytes() const { return bytes_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* bytes_ = nullptr;
    size_t readable_ = 0;
    size_t mapped_ = 0;
};

void PutBE32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

// Sun AU: 16-bit linear samples, mono, 8000 Hz.
std::string AuImage(const std::string& samples) {
    std::string image = ".snd";
    for (uint32_t field : {24u, uint32_t(samples.size()), 3u, 8000u, 1u}) PutBE32(image, field);
    return image + samples;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A WAV image with a chunk of odd length (and its pad byte) before the data.
std::string WavWithOddChunk() {
    std::string image = Text(qxwriter::WavImage({1, -1, 2, -2}, 22050, 1));
    const size_t data = image.find("data");
    return image.insert(data, std::string("LIST\3\0\0\0abc\0", 12));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (!alutInit(nullptr, nullptr)) std::abort();
    fuzzsupport::Plant(argc, argv,
                       {{"mono.wav", Text(qxwriter::WavImage({0, 1000, -1000, 32767, -32768}, 22050, 1))},
                        {"stereo.wav", Text(qxwriter::WavImage({1, 2, 3, 4, 5, 6}, 44100, 2))},
                        {"odd-chunk.wav", WavWithOddChunk()},
                        {"mono.au", AuImage(std::string("\x01\x02\xFF\xFE\x7F\x00", 6))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) return 0;
    const GuardedCopy image(data, size);
    AudioSound sound;
    sound.fileName = "fuzz.wav";
    sound.data = image.Bytes();
    sound.dataLength = uint32_t(size);
    Audio_PrepareSound(sound, 0);
    if (sound.HasBuffer() && !Audio_FileImageIsWhole(image.Bytes(), uint32_t(size))) std::abort();
    sound.DeleteBuffer();
    return 0;
}
