// Content hashes for keys held by the hash maps: texts are hashed by their bytes, so a name
// looked up through another copy of the text lands in the same slot.
#pragma once
#include <cstddef>
#include <cstdint>

// The 32-bit x86 form of MurmurHash3 over `length` bytes.
uint32_t MurmurHash3(const void* data, size_t length, uint32_t seed);

// MurmurHash3 with seed 0 over a text's bytes, terminator excluded; a null text hashes as "".
uint32_t Hash_Murmur3String(const char* text);
