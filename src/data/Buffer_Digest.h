// Digests and Base64 over byte buffers, through the digest cores of the runtime.
#pragma once
#include <cstdint>
#include <string>

#include "data/Buffer_Core.h"

// The digest of a range (see IBuffer::ForEachDigestPiece: a wrap buffer goes round its end as
// often as the size asks, others clamp the range; a negative size is the whole buffer) into
// `text` as lower-case hexadecimal: 32 digits for MD5, 40 for SHA-1. `text` is left as it was
// unless the walk is Done: a buffer of size 0 gives Nothing, a range too long for one call TooLong.
BufferWalk Buffer_MD5(const IBuffer& buffer, int32_t offset, int32_t size, std::string& text);
BufferWalk Buffer_SHA1(const IBuffer& buffer, int32_t offset, int32_t size, std::string& text);

// The Base64 text of a range as IBuffer::CopyRange takes it.
std::string Buffer_Base64Encode(const IBuffer& buffer, int32_t offset, int32_t size);
// Decodes `text` and loads the result into the buffer at `offset` (IBuffer::LoadFromMemory,
// `size` bytes, negative: all). What is loaded is the decoded bytes followed by zero bytes up to
// (length x 3 / 4) + 4 in all. False, and nothing loaded, for a null text.
bool Buffer_Base64Decode(IBuffer& buffer, const char* text, int32_t offset, int32_t size);
