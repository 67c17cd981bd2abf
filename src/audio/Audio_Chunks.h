// The data image's sound chunks. With the new-audio option, "SOND" fills the sound asset table,
// "AUDO" attaches each sound's bytes and "AGRP" names the audio groups; without it "SOND" and
// "AUDO" go to the older sound system and "AGRP" is ignored. Every count and offset is checked
// against its chunk: a damaged table fails the load, and a sound whose "AUDO" entry is damaged
// or missing keeps no data (with a console line) and so never plays.
#pragma once
#include <cstdint>

class ImageReader;

// Registers the three readers with the image loader.
void Audio_RegisterChunkReaders();

void Audio_Load(ImageReader& body);
// `body` is an "AUDO" body (of the data image or a group file) whose offsets count from the start
// of what `body` was made from; only sounds of `group` take data.
void Audio_WAVs(ImageReader& body, int32_t group);
void AudioGroup_Load(ImageReader& body);
