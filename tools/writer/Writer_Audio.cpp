/*
 * Turns sounds, audio data and group names into chunks of an image, and makes PCM WAV bytes to put
 * in them. The three chunk builders hand a tag and a per-record callback to AddRecordTableChunk,
 * and the callback's write order is the record's layout. AudioGroupFile reuses the "AUDO" builder
 * on an image of its own. WavImage stands apart from the image classes and returns plain bytes
 * that can serve as an "AUDO" entry.
 */
#include "writer/Writer_Audio.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

namespace {

void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// Copies exactly four characters, so the tag must have at least four and its terminator is left
// out.
void PutTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

}  // namespace

ChunkBody& AddSoundChunk(ImageWriter& image, const std::vector<std::optional<SoundInfo>>& sounds) {
    return AddRecordTableChunk(image, "SOND", sounds, [](ChunkBody& body, const SoundInfo& s) {
        body.StringRef(s.name);
        body.U32(s.kind);
        body.StringRef(s.type);
        body.StringRef(s.fileName);
        body.U32(s.effects);
        body.F32(s.volume);
        body.U32(s.word24);
        body.I32(s.group);
        body.I32(s.audioIndex);
    });
}

ChunkBody& AddAudioChunk(ImageWriter& image, const std::vector<std::optional<std::vector<uint8_t>>>& entries) {
    return AddRecordTableChunk(image, "AUDO", entries, [](ChunkBody& body, const std::vector<uint8_t>& data) {
        body.U32(uint32_t(data.size()));
        body.Bytes(data);
        // Padding comes after the bytes and is not in the length word: 5 bytes of data still store
        // a length of 5.
        body.Align(4);
    });
}

ChunkBody& AddAudioGroupChunk(ImageWriter& image, const std::vector<std::string>& names) {
    // Each name becomes a present record, so an empty name still gets a record and the group
    // indices do not shift.
    std::vector<std::optional<std::string>> records(names.begin(), names.end());
    return AddRecordTableChunk(image, "AGRP", records, [](ChunkBody& body, const std::string& name) {
        body.StringRef(name);
    });
}

std::vector<uint8_t> AudioGroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& entries) {
    ImageWriter file;
    AddAudioChunk(file, entries);
    return file.Build();
}

std::vector<uint8_t> WavImage(const std::vector<int16_t>& samples, uint32_t rate, uint16_t channels) {
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> wav;
    PutTag(wav, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. Four mono samples give 36 + 8 = 44 in a file of 52 bytes.
    PutLE(wav, 36 + dataBytes, 4);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2);  // PCM
    PutLE(wav, channels, 2);
    PutLE(wav, rate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz in stereo gives 176400 and 4.
    PutLE(wav, rate * channels * 2, 4);
    PutLE(wav, channels * 2u, 2);
    PutLE(wav, 16, 2);
    PutTag(wav, "data");
    PutLE(wav, dataBytes, 4);
    for (int16_t s : samples) PutLE(wav, uint16_t(s), 2);
    return wav;
}

}  // namespace qxwriter
