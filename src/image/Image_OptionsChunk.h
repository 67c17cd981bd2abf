// The game's options from the data image's options chunk ("OPTN"), in its new layout (a negative
// first word, then a word of option bits) or its old one (one word per option).
#pragma once
#include <cstdint>

#include "core/Options_Game.h"

class ImageReader;

// Reads an "OPTN" body. False, with nothing read, for a new layout whose version is not 2.
// The bit 0x800000 is read only when the bytecode version is above 4; "-inawindow" clears the
// full-screen bit. A damaged body records a fault on the reader, gives false and changes
// nothing. A string reference outside the image reads as no text, as everywhere in the image.
bool Option_Load(ImageReader body, uint8_t bytecodeVersion, bool inAWindow);
