// The game's data image, made by the build from its description in content/ and linked into the
// program byte for byte.
#pragma once
#include <cstdint>
#include <span>

std::span<const uint8_t> Game_ImageBytes();
