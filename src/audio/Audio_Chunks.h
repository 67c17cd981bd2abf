// The data image's sound chunks. With the new-audio option, "SOND" fills the sound asset table,
// "AUDO" attaches each sound's bytes and "AGRP" names the audio groups; without it "SOND" and
// "AUDO" go to the older sound system and "AGRP" is ignored. Every count and offset is checked
// against its chunk: a damaged table fails the load, and a sound whose "AUDO" entry is damaged
// or missing keeps no data (with a console line) and so never plays.
#pragma once
#include <cstddef>
#include <cstdint>

class ImageReader;

// Registers the three readers with the image loader.
void Audio_RegisterChunkReaders();

void Audio_Load(ImageReader& body);
// `body` is an "AUDO" body (of the data image or a group file) whose offsets count from the start
// of what `body` was made from; only sounds of `group` take data.
void Audio_WAVs(ImageReader& body, int32_t group);
void AudioGroup_Load(ImageReader& body);

// The bytes of entry `index` of the "AUDO" offset table at `table` (of `count` entries) in
// `body`; none for -1, for an empty entry, and (with a console line naming `reader` and the sound)
// for an index outside the table or an entry outside the chunk.
struct AudioEntryBytes {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};
AudioEntryBytes Audio_EntryAt(const ImageReader& body, uint32_t table, uint32_t count, int32_t index,
                              size_t soundIndex, const char* reader);
