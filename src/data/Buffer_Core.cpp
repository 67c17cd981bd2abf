// Construction, typed reads and writes, seeking, peeking, poking, resizing and filling.
#include "data/Buffer_Core.h"

#include <algorithm>
#include <cstring>

#include "core/Code_Memory.h"
#include "core/MemoryManager.h"
#include "data/Buffer_Codec.h"

namespace {
// The mask keeps nine bits, so 5 gives 8, 0x1FF gives 512, and 0x200 masks to 0 and gives 1. The
// result is always a power of two, which the bit masks in AlignUp and RoundUp depend on.
int32_t RoundAlignment(int32_t requested) {
    int32_t wanted = requested & 0x1FF;
    int32_t alignment = 1;
    while (alignment < wanted) alignment <<= 1;
    return alignment;
}

// Moves the pointer forward by at most alignment - 1 bytes, which is why blocks are allocated with
// a whole alignment to spare. With an alignment of 16, 0x1003 becomes 0x1010.
uint8_t* AlignUp(uint8_t* p, int32_t alignment) {
    uintptr_t mask = uintptr_t(alignment) - 1;
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + mask) & ~mask);
}

// Needs a power of two: with 8, 13 becomes (13 + 7) & ~7 = 16, and 16 stays 16.
int64_t RoundUp(int64_t value, int32_t alignment) { return (value + alignment - 1) & ~int64_t(alignment - 1); }

int32_t ClampToInt32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool IsText(int32_t dataType) { return dataType == buffer_string || dataType == buffer_text; }

// Peek and poke move fixed-size values only; f16 is never converted.
int32_t PeekPokeSize(int32_t dataType) { return dataType == buffer_f16 ? 0 : Buffer_TypeSize(dataType); }
}  // namespace

// The remainder takes the sign of the position in C++, so a negative one needs the size added: -3
// in a size of 10 gives -3, then 7. A size of 0 would divide by zero, so callers test for it
// first.
int64_t Buffer_ReducePosition(int64_t position, int64_t size) {
    int64_t r = position % size;
    return r < 0 ? r + size : r;
}

void* IBuffer::operator new(size_t size) { return MM_Alloc(uint32_t(size), true); }

void IBuffer::operator delete(void* p) { MemoryManager_Free(p); }

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int32_t size, int32_t type, int32_t alignment) : m_alignment(RoundAlignment(alignment)), m_type(type) {
    size = std::max(size, 0);
    m_rawSize = uint32_t(size) + uint32_t(m_alignment);
    m_pRawBlock = static_cast<uint8_t*>(MM_Alloc(m_rawSize, true));
    m_pData = AlignUp(m_pRawBlock, m_alignment);
    m_size = size;
    // The whole zero-filled block counts as used, so a text read is bounded by the size from the
    // start.
    m_usedSize = size;
}

// The memory is taken as it stands, without rounding the pointer up. Alignment then applies to
// positions counted from its first byte, not to addresses.
IBuffer::IBuffer(void* memory, int32_t size, int32_t type, int32_t alignment, bool owns)
    : m_pRawBlock(static_cast<uint8_t*>(memory)),
      m_rawSize(uint32_t(std::max(size, 0))),
      m_pData(static_cast<uint8_t*>(memory)),
      m_size(std::max(size, 0)),
      m_alignment(RoundAlignment(alignment)),
      m_type(type),
      m_usedSize(std::max(size, 0)),
      m_ownsData(owns) {}

IBuffer::~IBuffer() {
    // The raw pointer is the one to free, since the data pointer may have been rounded up past the
    // start of the allocation.
    if (m_ownsData) MemoryManager_Free(m_pRawBlock);
}

void IBuffer::RaiseUsedSize(int64_t end) { m_usedSize = int32_t(std::clamp<int64_t>(end, m_usedSize, m_size)); }

// Alignment is counted over all bytes passed, not from the start of the current lap. With size 10,
// alignment 4 and cursor 9, rounding gives 12, so the cursor becomes 2 and the wrap offset 10 % 4
// = 2. The sum of the two is 4, still a multiple of the alignment.
void IBuffer::AlignCursor() {
    int64_t cursor = RoundUp(int64_t(m_cursor) + m_wrapOffset, m_alignment) - m_wrapOffset;
    if (m_type == buffer_wrap && m_size > 0 && cursor >= m_size) {
        int64_t laps = cursor / m_size;
        cursor -= laps * m_size;
        m_wrapOffset = int32_t((m_wrapOffset + laps * m_size) % m_alignment);
    }
    // Rounding up a cursor near INT32_MAX can pass the int32 range, so the result is clamped
    // before it is narrowed.
    m_cursor = ClampToInt32(cursor);
}

// Copies in pieces that each stop at the end of the block. With size 10, five bytes at position 8
// go as two bytes at 8 and three at 0. Fill also uses this on buffers that don't wrap, where its
// range check keeps the copy in one piece.
int64_t IBuffer::PutWrapped(int64_t position, const uint8_t* bytes, int64_t length) {
    int64_t at = Buffer_ReducePosition(position, m_size);
    for (int64_t done = 0; done < length;) {
        int64_t piece = std::min(length - done, m_size - at);
        std::memcpy(m_pData + at, bytes + done, size_t(piece));
        RaiseUsedSize(at + piece);
        done += piece;
        at = (at + piece) % m_size;
    }
    return position + length;
}

// A length above the size goes round again and repeats the same bytes in the output.
void IBuffer::GetWrapped(int64_t position, uint8_t* bytes, int64_t length) const {
    int64_t at = Buffer_ReducePosition(position, m_size);
    for (int64_t done = 0; done < length;) {
        int64_t piece = std::min(length - done, m_size - at);
        std::memcpy(bytes + done, m_pData + at, size_t(piece));
        done += piece;
        at = (at + piece) % m_size;
    }
}

int32_t IBuffer::Write(int32_t dataType, const BufferOperand& value) {
    // A fixed-size value that fits where the cursor is, outside a wrap buffer: one store.
    if (m_type != buffer_wrap) {
        if (m_alignment > 1) AlignCursor();
        bool stored = false;
        Buffer_EncodeFixed(dataType, value, [this, &stored](auto v) {
            // Leaving before the cursor moves lets WriteGeneral take over from the same place. Its
            // own AlignCursor then changes nothing, as the cursor is already aligned.
            if (int64_t(m_cursor) + int64_t(sizeof v) > m_size) return;
            std::memcpy(m_pData + m_cursor, &v, sizeof v);
            m_cursor += int32_t(sizeof v);
            m_usedSize = std::max(m_usedSize, m_cursor);
            stored = true;
        });
        if (stored) return BUFFER_OK;
    }
    return WriteGeneral(dataType, value);
}

int32_t IBuffer::WriteGeneral(int32_t dataType, const BufferOperand& value) {
    AlignCursor();
    // On a wrap buffer AlignCursor has brought the cursor below the size unless the size is 0.
    // This test therefore also keeps the division by m_size below from dividing by zero.
    if (m_cursor >= m_size && m_type != buffer_grow) return BUFFER_ERR_NO_ROOM;
    BufferEncoded encoded;
    if (!Buffer_EncodeValue(dataType, value, encoded)) return BUFFER_ERR_TYPE;
    int64_t end = int64_t(m_cursor) + encoded.length;
    if (m_type == buffer_wrap) {
        // Passing the end counts the size into the wrap offset, so alignment carries on.
        int64_t laps = end / m_size;
        PutWrapped(m_cursor, encoded.bytes, encoded.length);
        // In a buffer of 10, four bytes written at 8 end at 12, which is one lap, so the cursor
        // becomes 2 and the wrap offset gains 10 modulo the alignment.
        m_cursor = int32_t(end - laps * m_size);
        m_wrapOffset = int32_t((m_wrapOffset + laps * m_size) % m_alignment);
        return BUFFER_OK;
    }
    if (end > m_size) {
        if (m_type != buffer_grow || end > BUFFER_MAX_SIZE) return BUFFER_ERR_NO_ROOM;
        // Doubling from a size of 0 would never get anywhere, so it starts from one byte.
        int64_t grown = std::max(m_size, 1);
        while (grown < end) grown *= 2;
        // A size of 10 that must reach 25 doubles to 20, then 40. The cap can't cut below end,
        // which was checked against the same limit. When there are bytes to store, the new size
        // lies beyond the cursor, so Resize doesn't reset it.
        Resize(int32_t(std::min<int64_t>(grown, BUFFER_MAX_SIZE)));
    }
    // An empty grow buffer has a null data pointer, and a value of no bytes doesn't make it
    // allocate, so the copy is skipped.
    if (encoded.length > 0) std::memcpy(m_pData + m_cursor, encoded.bytes, size_t(encoded.length));
    m_cursor = int32_t(end);
    RaiseUsedSize(end);
    return BUFFER_OK;
}

int32_t IBuffer::Read(int32_t dataType, BufferReadResult& out) {
    // A fixed-size value wholly inside the buffer, outside a wrap buffer: one load.
    if (m_type != buffer_wrap) {
        if (m_alignment > 1) AlignCursor();
        const int32_t n = PeekPokeSize(dataType);
        // The cursor moves only after a successful decode. Texts, f16 and values that don't fit go
        // on to ReadGeneral with the cursor merely aligned.
        if (n > 0 && int64_t(m_cursor) + n <= m_size && Buffer_DecodeValue(dataType, m_pData + m_cursor, out)) {
            m_cursor += n;
            return BUFFER_OK;
        }
    }
    return ReadGeneral(dataType, out);
}

int32_t IBuffer::ReadGeneral(int32_t dataType, BufferReadResult& out) {
    out.SetReal(0);
    AlignCursor();
    if (m_cursor >= m_size) {
        out.SetReal(BUFFER_READ_OUTSIDE);
        return BUFFER_ERR_TYPE;
    }
    if (IsText(dataType)) {
        // Up to the first zero byte before the used size; a cursor at or past the used size
        // reads an empty text and steps over one byte, so a loop of reads always ends.
        const uint8_t* start = m_pData + m_cursor;
        int64_t available = std::max<int64_t>(int64_t(m_usedSize) - m_cursor, 0);
        const void* zero = available > 0 ? std::memchr(start, 0, size_t(available)) : nullptr;
        int64_t length = zero ? static_cast<const uint8_t*>(zero) - start : available;
        out = BufferReadResult();
        out.kind = BufferReadResult::Text;
        // The text points into the buffer's own block, so it must be used or copied before a write
        // or a Resize changes or frees those bytes.
        out.text = reinterpret_cast<const char*>(start);
        out.textLength = int32_t(length);
        // The extra byte steps over the terminator, even where none was found: five unterminated
        // bytes filling a buffer of 5 leave the cursor at 6. On a wrap buffer the next AlignCursor
        // brings such a cursor back inside.
        m_cursor = ClampToInt32(int64_t(m_cursor) + length + 1);
        return BUFFER_OK;
    }
    int32_t n = Buffer_TypeSize(dataType);
    if (int64_t(m_cursor) + n > m_size && m_type != buffer_wrap) {
        out.SetReal(BUFFER_READ_OUTSIDE);
        return BUFFER_ERR_TYPE;
    }
    uint8_t bytes[8];
    if (m_type == buffer_wrap) {
        // A value may be split across the end, so its bytes are gathered into a contiguous array
        // before decoding.
        GetWrapped(m_cursor, bytes, n);
        int64_t end = int64_t(m_cursor) + n;
        int64_t laps = end / m_size;
        m_cursor = int32_t(end - laps * m_size);
        m_wrapOffset = int32_t((m_wrapOffset + laps * m_size) % m_alignment);
    } else {
        std::memcpy(bytes, m_pData + m_cursor, size_t(n));
        m_cursor += n;
    }
    return Buffer_DecodeValue(dataType, bytes, out) ? BUFFER_OK : BUFFER_ERR_TYPE;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
        case 0:
            // The cursor isn't held to the size here. From past the end, a grow buffer extends to
            // reach it on the next write, while a fixed one refuses.
            m_cursor = std::max(offset, 0);
            m_wrapOffset = 0;
            break;
        case 1: {
            int64_t cursor = int64_t(m_cursor) + offset;
            if (m_type == buffer_wrap && m_size > 0) {
                // Each lap backwards takes the size out of the wrap offset, each lap forwards adds it.
                int64_t laps = cursor >= 0 ? cursor / m_size : -((-cursor + m_size - 1) / m_size);
                // The division rounds backward moves away from zero so that the cursor ends up
                // non-negative. With size 10, cursor 3 and offset -5, the sum -2 gives -1 laps and
                // a cursor of 8. With alignment 4, a wrap offset of 0 becomes -10 reduced to 2.
                cursor -= laps * m_size;
                m_wrapOffset = int32_t(Buffer_ReducePosition(m_wrapOffset + laps * m_size, m_alignment));
            }
            m_cursor = int32_t(std::clamp<int64_t>(cursor, 0, INT32_MAX));
            break;
        }
        case 2:
            // The offset is held to 0..size: in a buffer of 10, 3 gives 7, -4 gives 10 and 50
            // gives 0.
            m_cursor = m_size - std::min(m_size, std::max(offset, 0));
            m_wrapOffset = 0;
            break;
        default: break;
    }
    return m_cursor;
}

void IBuffer::Peek(int32_t position, int32_t dataType, BufferReadResult& out) {
    out.SetReal(0);
    int32_t n = PeekPokeSize(dataType);
    if (position < 0 || n == 0 || m_size == 0) return;
    uint8_t bytes[8];
    if (m_type == buffer_wrap) {
        GetWrapped(position, bytes, n);
    } else {
        if (int64_t(position) + n > m_size) return;
        std::memcpy(bytes, m_pData + position, size_t(n));
    }
    Buffer_DecodeValue(dataType, bytes, out);
}

void IBuffer::Poke(int32_t position, int32_t dataType, const BufferOperand& value) {
    BufferEncoded encoded;
    if (position < 0 || m_size == 0 || dataType == buffer_f16 || !Buffer_EncodeValue(dataType, value, encoded)) return;
    if (m_type == buffer_wrap) {
        PutWrapped(position, encoded.bytes, encoded.length);
        return;
    }
    int64_t end = int64_t(position) + encoded.length;
    if (end > m_size) return;
    if (encoded.length > 0) std::memcpy(m_pData + position, encoded.bytes, size_t(encoded.length));
    // The cursor stays put, but the used size must cover the new bytes or a later text read would
    // stop short of them.
    RaiseUsedSize(end);
}

bool IBuffer::Resize(int32_t newSize) {
    if (newSize < 0) return false;
    uint32_t rawSize = uint32_t(newSize) + uint32_t(m_alignment);
    // The new block is allocated before the old one is freed, because the bytes are copied from
    // one to the other. Pointers into the old data, such as those from GetData, no longer belong
    // to the buffer afterwards.
    auto* raw = static_cast<uint8_t*>(MM_Alloc(rawSize, true));
    uint8_t* data = AlignUp(raw, m_alignment);
    if (m_pData) std::memcpy(data, m_pData, size_t(std::min(m_size, newSize)));
    if (m_ownsData) MemoryManager_Free(m_pRawBlock);
    m_pRawBlock = raw;
    m_rawSize = rawSize;
    m_pData = data;
    m_size = newSize;
    // Memory that was wrapped without ownership stays with its owner, but the new block is the
    // buffer's to free from here on.
    m_ownsData = true;
    // A cursor at or past the new size goes back to the start instead of being clamped to the end.
    if (m_cursor >= newSize) {
        m_cursor = 0;
        m_wrapOffset = 0;
    }
    // The cursor counts as used, and this comes after its reset so that a discarded position
    // doesn't. Cursor 6, used size 4 and new size 8 give 6.
    m_usedSize = std::min(std::max(m_cursor, m_usedSize), newSize);
    return true;
}

BufferWalk IBuffer::Fill(int32_t offset, int32_t size, int32_t dataType, const BufferOperand& value, bool zeroGaps) {
    BufferEncoded encoded;
    if (m_size == 0 || dataType == buffer_f16 || !Buffer_EncodeValue(dataType, value, encoded)) return BufferWalk::Nothing;
    int64_t start = offset;
    int64_t length = size < 0 ? m_size : size;
    if (m_type == buffer_wrap) {
        start = Buffer_ReducePosition(start, m_size);
        if (!WalkFits(length)) return BufferWalk::TooLong;
    } else {
        if (start < 0 || start >= m_size) return BufferWalk::Nothing;
        length = std::min<int64_t>(length, m_size - start);
    }
    static const uint8_t kZeros[512] = {};
    int64_t position = start;
    int64_t end = start + length;
    bool first = true;
    // The position runs on past the size without being reduced, so on a wrap buffer alignment is
    // counted across the end and PutWrapped finds the real place. Two-byte values over 1..9 with
    // alignment 4 make 1..3 a gap, then land at 4 and 8, with 6..7 as a gap between them.
    while (position < end) {
        bool wrote = false;
        bool aligned = position % m_alignment == 0;
        if (encoded.length > 0 && encoded.length <= end - position && (!first || aligned)) {
            PutWrapped(position, encoded.bytes, encoded.length);
            position += encoded.length;
            wrote = true;
        }
        first = false;
        int64_t gapEnd = std::min(RoundUp(position, m_alignment), end);
        // Without this exit the loop would stay at the same position forever.
        if (!wrote && gapEnd == position) break;  // what is left cannot hold another copy
        // A gap is shorter than the alignment, which is at most 512, so the zero block is long
        // enough.
        if (zeroGaps) PutWrapped(position, kZeros, gapEnd - position);
        position = gapEnd;
    }
    return BufferWalk::Done;
}

int32_t IBuffer::WriteData(const void* bytes, int32_t elementSize, int32_t count) {
    if (elementSize < 0 || count < 0) return 0;
    int64_t length = int64_t(elementSize) * count;
    if (length == 0) return 0;
    const auto* source = static_cast<const uint8_t*>(bytes);
    if (m_type == buffer_wrap) {
        if (m_size == 0 || length > BUFFER_MAX_SIZE) return 0;
        m_cursor = int32_t(Buffer_ReducePosition(PutWrapped(m_cursor, source, length), m_size));
        return int32_t(length);
    }
    int64_t end = int64_t(m_cursor) + length;
    if (m_type == buffer_grow && end > m_size) {
        if (end > BUFFER_MAX_SIZE) return 0;
        // Grows to exactly the end of the data, without the doubling of WriteGeneral. The length
        // is above 0, so the new size exceeds the cursor and Resize leaves it in place.
        Resize(int32_t(end));
    }
    if (m_cursor >= m_size) return 0;
    // With size 10 and cursor 8, five bytes are cut to two and the result is 2, a count of bytes
    // and not of elements.
    length = std::min<int64_t>(length, m_size - m_cursor);
    std::memcpy(m_pData + m_cursor, source, size_t(length));
    m_cursor += int32_t(length);
    RaiseUsedSize(m_cursor);
    return int32_t(length);
}

int32_t IBuffer::ReadData(void* destination, int32_t elementSize, int32_t count) {
    if (elementSize < 0 || count < 0) return 0;
    int64_t length = int64_t(elementSize) * count;
    auto* target = static_cast<uint8_t*>(destination);
    if (m_type == buffer_wrap) {
        if (m_size == 0 || length == 0 || length > BUFFER_MAX_SIZE) return 0;
        GetWrapped(m_cursor, target, length);
        m_cursor = int32_t(Buffer_ReducePosition(int64_t(m_cursor) + length, m_size));
        return int32_t(length);
    }
    // The limit is the size, not the used size, so bytes that were not written yet can be read as
    // well.
    if (m_cursor >= m_size) return 0;
    length = std::min<int64_t>(length, m_size - m_cursor);
    if (length > 0) std::memcpy(target, m_pData + m_cursor, size_t(length));
    m_cursor += int32_t(length);
    return int32_t(length);
}

int32_t IBuffer::WriteString(const char* text) {
    // A missing text still leaves a mark that reads back as a one-character text.
    return Write(buffer_string, BufferOperand::OfText(text ? text : "\x04"));
}

char* IBuffer::ReadString() {
    BufferReadResult result;
    if (Read(buffer_string, result) != BUFFER_OK || result.kind != BufferReadResult::Text) return nullptr;
    // Copied at once, since the result still points into the buffer. On a Buffer_Fast the
    // overridden Read refuses texts, so the answer is null.
    return Code_CopyText(result.text, size_t(result.textLength));
}

BufferWalk IBuffer::ForEachDigestPiece(int32_t offset, int32_t size,
                                       void (*sink)(void* context, const uint8_t* bytes, size_t length),
                                       void* context) const {
    if (m_size == 0) return BufferWalk::Nothing;
    int64_t start;
    int64_t length = size < 0 ? m_size : size;
    if (m_type == buffer_wrap) {
        start = Buffer_ReducePosition(offset, m_size);
        if (!WalkFits(length)) return BufferWalk::TooLong;
    } else {
        // An offset outside is moved in rather than refused as in Fill: in a buffer of 10, -5
        // starts at 0 and 20 starts at 9.
        start = std::clamp<int64_t>(offset, 0, m_size - 1);
        length = std::min<int64_t>(length, m_size - start);
    }
    for (int64_t done = 0; done < length;) {
        // On a wrap buffer of 10, 14 bytes from 8 arrive as pieces of 2, 10 and 2.
        int64_t piece = std::min(length - done, m_size - start);
        sink(context, m_pData + start, size_t(piece));
        done += piece;
        start = (start + piece) % m_size;
    }
    return BufferWalk::Done;
}

int32_t Buffer_Fast::Write(int32_t dataType, const BufferOperand& value) {
    if (dataType != buffer_u8) return BUFFER_ERR_FAST_TYPE;
    if (m_cursor >= m_size) return BUFFER_ERR_NO_ROOM;
    // The value is narrowed to its low eight bits, so 300 is stored as 44. The buffer neither
    // grows nor wraps.
    m_pData[m_cursor++] = uint8_t(value.integer);
    return BUFFER_OK;
}

int32_t Buffer_Fast::Read(int32_t dataType, BufferReadResult& out) {
    out.SetReal(0);
    if (dataType != buffer_u8) return BUFFER_ERR_FAST_TYPE;
    // The output stays 0 at the end of the data, where the base class gives BUFFER_READ_OUTSIDE.
    if (m_cursor >= m_size) return BUFFER_ERR_NO_ROOM;
    out.SetReal(m_pData[m_cursor++]);
    return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t position, int32_t dataType, BufferReadResult& out) {
    out.SetReal(0);
    if (dataType == buffer_u8 && position >= 0 && position < m_size) out.SetReal(m_pData[position]);
}

void Buffer_Fast::Poke(int32_t position, int32_t dataType, const BufferOperand& value) {
    if (dataType == buffer_u8 && position >= 0 && position < m_size) m_pData[position] = uint8_t(value.integer);
}
