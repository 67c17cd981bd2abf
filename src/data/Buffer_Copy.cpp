// Copies between buffers and memory blocks, with either side wrapping round its end.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "data/Buffer_Core.h"

namespace {
// The source offset reduced into the source when it wraps, else clamped with the size cut.
void PrepareSource(int64_t length, bool wraps, int64_t& offset, int64_t& size) {
    if (wraps) {
        offset = Buffer_ReducePosition(offset, length);
    } else {
        offset = std::clamp<int64_t>(offset, 0, length - 1);
        size = std::min(size, length - offset);
    }
}

// The destination offset for a block that cannot grow; false when the bytes have nowhere to go.
bool PrepareDestination(int64_t dstSize, bool wraps, int64_t& offset, int64_t& size) {
    if (dstSize <= 0) return false;
    if (wraps) {
        offset = Buffer_ReducePosition(offset, dstSize);
        return true;
    }
    offset = std::max<int64_t>(offset, 0);
    if (offset >= dstSize) return false;
    size = std::min(size, dstSize - offset);
    return true;
}

struct CopyEnd {
    int64_t position;  // after the last byte, reduced when the destination wraps
    int64_t highest;   // the furthest destination byte written, plus one
};

CopyEnd CopyPieces(uint8_t* dst, int64_t dstSize, int64_t d, bool dstWraps, const uint8_t* src, int64_t length,
                   int64_t a, int64_t s) {
    int64_t highest = d;
    if (dstWraps && s > dstSize) {
        // Everything before the last lap round the destination is overwritten by that lap.
        int64_t skipped = s - dstSize;
        a = Buffer_ReducePosition(a + skipped, length);
        d = Buffer_ReducePosition(d + skipped, dstSize);
        s = dstSize;
        highest = dstSize;
    }
    while (s > 0) {
        int64_t piece = std::min({s, dstSize - d, length - a});
        std::memmove(dst + d, src + a, size_t(piece));
        d += piece;
        a += piece;
        s -= piece;
        highest = std::max(highest, d);
        if (dstWraps && d == dstSize) d = 0;
        if (a == length) a = 0;
    }
    return {d, highest};
}

bool PointsInto(const uint8_t* p, const IBuffer& buffer) {
    auto at = reinterpret_cast<uintptr_t>(p);
    auto begin = reinterpret_cast<uintptr_t>(buffer.m_pRawBlock);
    return buffer.m_pRawBlock && at >= begin && at < begin + buffer.m_rawSize;
}
}  // namespace

int32_t Buffer_CopyFromMemory(IBuffer* buffer, const void* source, int32_t length, int32_t srcOffset, int32_t size,
                              int32_t dstOffset, bool mayGrow, bool dstWraps, bool srcWraps) {
    if (!buffer || !source || length <= 0) return -1;
    const auto* src = static_cast<const uint8_t*>(source);
    int64_t a = srcOffset;
    int64_t s = size < 0 ? length : size;
    int64_t d = dstOffset;
    PrepareSource(length, srcWraps, a, s);
    std::vector<uint8_t> kept;
    if (mayGrow) {
        d = std::max<int64_t>(d, 0);
        // Only a source that wraps gives more bytes than it holds, as many as the size asks.
        if (s > std::max<int64_t>({BUFFER_MAX_WALK, length, buffer->m_size})) return BUFFER_COPY_TOO_LONG;
        if (d + s > buffer->m_size) {
            if (d + s > BUFFER_MAX_SIZE) return -1;
            // Resizing frees the old block, which may be where the bytes come from.
            if (PointsInto(src, *buffer)) {
                kept.assign(src, src + length);
                src = kept.data();
            }
            buffer->Resize(int32_t(d + s));
        }
    } else if (!PrepareDestination(buffer->m_size, dstWraps, d, s)) {
        return -1;
    }
    CopyEnd end = CopyPieces(buffer->m_pData, buffer->m_size, d, dstWraps, src, length, a, s);
    buffer->RaiseUsedSize(end.highest);
    return int32_t(end.position);
}

int32_t Buffer_CopyMemoryRegion(void* destination, int32_t dstSize, int32_t dstOffset, const void* source,
                                int32_t length, int32_t srcOffset, int32_t size, bool dstWraps, bool srcWraps) {
    if (!destination || !source || length <= 0) return -1;
    int64_t a = srcOffset;
    int64_t s = size < 0 ? length : size;
    int64_t d = dstOffset;
    PrepareSource(length, srcWraps, a, s);
    if (!PrepareDestination(dstSize, dstWraps, d, s)) return -1;
    return int32_t(CopyPieces(static_cast<uint8_t*>(destination), dstSize, d, dstWraps,
                              static_cast<const uint8_t*>(source), length, a, s)
                       .position);
}

int32_t IBuffer::Copy(int32_t srcOffset, int32_t size, IBuffer* dest, int32_t dstOffset) {
    if (!dest) return -1;
    return Buffer_CopyFromMemory(dest, m_pData, m_size, srcOffset, size, dstOffset,
                                 dest->m_type == buffer_grow || dest->m_size == 0, dest->m_type == buffer_wrap,
                                 m_type == buffer_wrap);
}

int32_t IBuffer::LoadFromMemory(const void* bytes, int32_t length, int32_t srcOffset, int32_t size, int32_t dstOffset) {
    return Buffer_CopyFromMemory(this, bytes, length, srcOffset, size, dstOffset, m_type == buffer_grow || m_size == 0,
                                 m_type == buffer_wrap, false);
}

uint8_t* IBuffer::CopyRange(int32_t offset, int32_t size, int32_t* outLength) const {
    int64_t start = 0;
    int64_t length = 0;
    if (m_size > 0) {
        start = std::clamp<int64_t>(offset, 0, m_size - 1);
        length = size < 0 ? m_size - start : std::min<int64_t>(size, m_size - start);
    }
    auto* block = static_cast<uint8_t*>(MM_Alloc(uint32_t(std::max<int64_t>(length, 1)), true));
    if (length > 0) std::memcpy(block, m_pData + start, size_t(length));
    if (outLength) *outLength = int32_t(length);
    return block;
}
