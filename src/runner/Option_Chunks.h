// The data image's options chunk "OPTN" and language chunk "LANG", read into g_Options.
//
// Both readers take the whole image (string references are offsets from its first byte) and the
// chunk's body within it. Every offset, count and length is checked against the body or the
// image; a damaged chunk prints a console line and gives false, leaving the options record as it
// was and the language table empty.
#pragma once
#include <cstdint>
#include <span>

// The options record back to its defaults at the start of the second chunk pass; error dialogs
// on again. New audio engine, the options 0x800000, 0x1000000, 0x2000000 and the collision tree
// keep what the last "OPTN" gave them, and so does the image offset.
void Option_SetDefaults();

// Reads "OPTN" in either layout (the first i32 negative: the new one, whose layout version must
// be 2; else the old row of words). "-inawindow" clears full screen from the result. False for
// another layout version (nothing read) and for a damaged chunk.
bool Option_Load(std::span<const uint8_t> image, std::span<const uint8_t> body);

// Reads "LANG": the entry names and, per language, its name, region and texts. Counts of 0 or
// less give an empty table whose current language is -1; otherwise the current language is 0.
bool Language_Load(std::span<const uint8_t> image, std::span<const uint8_t> body);

// The collision tree option (0x4000000), read by the instance and collision code.
bool Option_CollisionTree();
