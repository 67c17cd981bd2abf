// Builders of the audio chunks: the sound entries "SOND", the sound data "AUDO" and the audio
// groups "AGRP", and a small PCM WAV maker for the data that tests and the game's content play.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

// One 36-byte sound entry. Kinds: 100 streamed from its file, 101 a WAV image in "AUDO", 102 Ogg
// data streamed from memory, 103 Ogg data decoded once at start-up; below 100, non-zero streams.
struct SoundInfo {
    std::string name;
    uint32_t kind = 101;
    std::string type = ".wav";
    std::string fileName;
    uint32_t effects = 0;
    float volume = 1.0f;
    uint32_t word24 = 0;
    int32_t group = 0;
    int32_t audioIndex = -1;  // entry of "AUDO"; -1 for none
};
// A missing sound leaves its index empty (offset 0).
ChunkBody& AddSoundChunk(ImageWriter& image, const std::vector<std::optional<SoundInfo>>& sounds);

// u32 count, the entries' offsets, then each entry as u32 byte length and its bytes; a missing
// entry is offset 0.
ChunkBody& AddAudioChunk(ImageWriter& image, const std::vector<std::optional<std::vector<uint8_t>>>& entries);

// u32 count, then per group the offset of a record whose first word is the group's name.
ChunkBody& AddAudioGroupChunk(ImageWriter& image, const std::vector<std::string>& names);

// An audio group's file ("audiogroup%d.dat"): an image holding only the "AUDO" chunk of the
// group's sounds, its offsets counted from the file's start.
std::vector<uint8_t> AudioGroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& entries);

// A RIFF WAVE file image of 16-bit PCM; `samples` interleaves the channels.
std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels);

}  // namespace qxwriter
