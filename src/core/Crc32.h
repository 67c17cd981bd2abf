// The runner's CRC-32 (reflected polynomial 0xEDB88320, start 0xFFFFFFFF). The register is
// returned as it stands, without the usual final inversion: property buckets, value hashes and
// network checksums all depend on these exact values.
#pragma once
#include <cstddef>
#include <cstdint>

// Over a text's bytes up to the terminator; a null text gives 0xFFFFFFFF, as "" does.
uint32_t Crc32_String(const char* text);

// Over `length` bytes; a null range gives 0xFFFFFFFF.
uint32_t Crc32_Bytes(const void* bytes, size_t length);
