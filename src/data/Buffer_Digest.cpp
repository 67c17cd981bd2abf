/*
 * Turns buffer ranges into MD5, SHA-1 or Base64 text, and loads Base64 text back into a buffer.
 * The digests stream pieces from ForEachDigestPiece into a context that must be initialised first
 * and finished before its hex text is taken. Base64 works on temporary blocks instead, and the
 * cursor isn't used.
 */
#include "data/Buffer_Digest.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Base64.h"
#include "core/Digest_Text.h"
#include "core/MemoryManager.h"

namespace {
void FeedMd5(void* context, const uint8_t* bytes, size_t length) {
    Md5_Update(*static_cast<Md5Context*>(context), bytes, length);
}

void FeedSha1(void* context, const uint8_t* bytes, size_t length) {
    Sha1_Input(*static_cast<Sha1Context*>(context), bytes, length);
}
}  // namespace

BufferWalk Buffer_MD5(const IBuffer& buffer, int32_t offset, int32_t size, std::string& text) {
    Md5Context ctx;
    Md5_Init(ctx);
    const BufferWalk walk = buffer.ForEachDigestPiece(offset, size, FeedMd5, &ctx);
    // The caller's text stays untouched unless the walk finished.
    if (walk != BufferWalk::Done) return walk;
    Md5_Final(ctx);
    text = Md5_HexText(ctx);
    return walk;
}

BufferWalk Buffer_SHA1(const IBuffer& buffer, int32_t offset, int32_t size, std::string& text) {
    Sha1Context ctx;
    Sha1_Reset(ctx);
    const BufferWalk walk = buffer.ForEachDigestPiece(offset, size, FeedSha1, &ctx);
    if (walk != BufferWalk::Done) return walk;
    if (!Sha1_Result(ctx)) return BufferWalk::Nothing;
    text = Sha1_HexText(ctx);
    return walk;
}

std::string Buffer_Base64Encode(const IBuffer& buffer, int32_t offset, int32_t size) {
    int32_t length = 0;
    // The range is cut at the buffer's end even on a wrap buffer, and the copy must be freed here.
    uint8_t* bytes = buffer.CopyRange(offset, size, &length);
    std::string text = Base64_Encode(bytes, size_t(length));
    MemoryManager_Free(bytes);
    return text;
}

bool Buffer_Base64Decode(IBuffer& buffer, const char* text, int32_t offset, int32_t size) {
    if (!text) return false;
    size_t textLength = std::strlen(text);
    std::string decoded = Base64_Decode(std::string_view(text, textLength));
    // Eight characters give 8 * 3 / 4 + 4 = 10 bytes; those beyond the decoded ones stay zero and
    // count as source bytes.
    uint64_t total = uint64_t(textLength) * 3 / 4 + 4;
    if (total > uint64_t(BUFFER_MAX_SIZE)) return false;
    std::vector<uint8_t> block(size_t(total), 0);
    std::memcpy(block.data(), decoded.data(), std::min(decoded.size(), block.size()));
    buffer.LoadFromMemory(block.data(), int32_t(total), 0, size, offset);
    return true;
}
