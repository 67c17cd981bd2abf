// The lower-case hexadecimal forms of the digests that scripts and secure files see, and the
// one-shot digests of a block of bytes.
#pragma once
#include <cstddef>
#include <string>

#include "core/Digest_Md5.h"
#include "core/Digest_Sha1.h"

// 32 characters: the 16 digest bytes in order. Call after Md5_Final.
std::string Md5_HexText(const Md5Context& ctx);
// 40 characters: the five words in order, most significant nibble first. Call after a
// successful Sha1_Result.
std::string Sha1_HexText(const Sha1Context& ctx);

std::string Md5_HexOfBytes(const void* bytes, size_t length);
std::string Sha1_HexOfBytes(const void* bytes, size_t length);
