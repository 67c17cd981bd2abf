// Byte buffers: a block of bytes with a cursor through which scripts and the runtime read and
// write typed values, texts and raw bytes in a fixed little-endian layout.
//
// Positions and sizes are int32 as scripts see them; every sum of a position and a length is
// worked out in 64 bits, so no offset or length from a script or a file can wrap around.
// Buffers belong to the main thread.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "data/Buffer_Types.h"

// A position reduced into 0..size-1 (size > 0), whatever its sign: where a wrapping access lands.
int64_t Buffer_ReducePosition(int64_t position, int64_t size);

class IBuffer {
public:
    // An empty grow buffer: no data, size 0, alignment 1.
    IBuffer();
    // A zero-filled buffer of `size` bytes (negative counts as 0). The alignment becomes the
    // smallest power of two that is at least (alignment & 0x1FF), and at least 1.
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    // Wraps `memory` (no copy); freed with the buffer when `owns` is set.
    IBuffer(void* memory, int32_t size, int32_t type, int32_t alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    // Buffers are runtime objects: they come from the memory manager like their data.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    // Aligns the cursor, then stores the value at it: BUFFER_OK, BUFFER_ERR_TYPE (f16, unknown
    // type, null text) or BUFFER_ERR_NO_ROOM.
    virtual int32_t Write(int32_t dataType, const BufferOperand& value);
    // Aligns the cursor, then reads a value at it: BUFFER_OK, or BUFFER_ERR_TYPE with
    // out = BUFFER_READ_OUTSIDE past the end and out = 0 for f16 and unknown types.
    virtual int32_t Read(int32_t dataType, BufferReadResult& out);
    // base 0 from the start, 1 from the cursor, 2 backwards from the end; returns the cursor.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Reads at a position without moving the cursor; 0 outside the buffer and for f16 and texts.
    virtual void Peek(int32_t position, int32_t dataType, BufferReadResult& out);
    // Writes at a position without moving the cursor; nothing where the value does not fit.
    virtual void Poke(int32_t position, int32_t dataType, const BufferOperand& value);
    // Writes a range (negative size: to the end of the buffer) to a file in the save area.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    // Reads a file (save area first, then the program's folder) into the buffer at dstOffset,
    // taking `size` bytes (negative: all) from srcOffset. Web addresses are refused.
    virtual bool Load(const char* name, int32_t srcOffset, int32_t size, int32_t dstOffset);
    // New size, keeping what fits and zeroing the rest; false (nothing changes) for a negative size.
    virtual bool Resize(int32_t newSize);
    // Copies a range of this buffer into `dest` by the rules of Buffer_CopyFromMemory; returns
    // the destination position after the last byte, -1, or BUFFER_COPY_TOO_LONG.
    virtual int32_t Copy(int32_t srcOffset, int32_t size, IBuffer* dest, int32_t dstOffset);
    // Repeats the value over a range (negative size: the whole buffer), one copy at each aligned
    // position that has room for it, the gaps between copies zeroed when asked. Bytes at the end
    // of the range too few for one more copy are left as they were. A wrap buffer's range goes
    // round its end as often as the size asks; more than WalkFits allows is TooLong, and nothing
    // is written. Nothing for an empty buffer, an offset outside the others or a value of no bytes.
    virtual BufferWalk Fill(int32_t offset, int32_t size, int32_t dataType, const BufferOperand& value, bool zeroGaps);

    // Hands the bytes of a range to `sink` in order, in as many pieces as it takes: a wrap
    // buffer goes round its end as often as `size` asks, others clamp the range to the buffer.
    // A negative size means the whole buffer. No call for a buffer of size 0 (Nothing) or for a
    // range longer than WalkFits allows (TooLong).
    BufferWalk ForEachDigestPiece(int32_t offset, int32_t size,
                                  void (*sink)(void* context, const uint8_t* bytes, size_t length),
                                  void* context) const;
    // Whether one call may walk `length` bytes of this buffer: its own size, or BUFFER_MAX_WALK
    // when that is more.
    bool WalkFits(int64_t length) const { return length <= std::max<int64_t>(BUFFER_MAX_WALK, m_size); }

    // Raw bytes at the cursor, without alignment: grow buffers grow to fit, wrap buffers wrap,
    // others clip at the end. The cursor advances; the result is the byte count moved.
    int32_t WriteData(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadData(void* destination, int32_t elementSize, int32_t count);
    // Writes a text as buffer_string; a null text is written as the one-character text 0x04.
    int32_t WriteString(const char* text);
    // Reads a buffer_string into a new memory-manager block that the caller frees; null when
    // nothing could be read.
    char* ReadString();
    // A new zero-filled memory-manager block (at least one byte, caller frees) holding a copy of
    // a range: the offset clamped into the buffer, a negative or too long size cut at the end.
    uint8_t* CopyRange(int32_t offset, int32_t size, int32_t* outLength) const;
    // Buffer_CopyFromMemory into this buffer: growing when it is a grow buffer or has size 0,
    // wrapping when it is a wrap buffer.
    int32_t LoadFromMemory(const void* bytes, int32_t length, int32_t srcOffset, int32_t size, int32_t dstOffset);
    uint8_t* GetData() const { return m_pData; }
    // Raises the used size to `end`, never above the size.
    void RaiseUsedSize(int64_t end);

    uint8_t* m_pRawBlock = nullptr;  // the allocation, with room for the alignment
    uint32_t m_rawSize = 0;
    uint8_t* m_pData = nullptr;  // first byte: the raw block rounded up to the alignment
    int32_t m_size = 0;
    int32_t m_alignment = 1;
    int32_t m_type = buffer_grow;
    int32_t m_cursor = 0;
    int32_t m_usedSize = 0;    // high-water mark of the bytes written, never above the size
    int32_t m_wrapOffset = 0;  // bytes passed by wrapping, modulo the alignment
    int32_t m_useCount = 0;    // > 0 while another part holds the buffer
    bool m_ownsData = true;

protected:
    // Moves the cursor to the next aligned position (reducing it into the buffer on wrap buffers).
    void AlignCursor();
    // Every case of Write and Read; they handle a fixed-size value that fits themselves.
    __attribute__((noinline)) int32_t WriteGeneral(int32_t dataType, const BufferOperand& value);
    __attribute__((noinline)) int32_t ReadGeneral(int32_t dataType, BufferReadResult& out);
    // Copies bytes to or from a position taken modulo the size, going round the end as needed;
    // the size must not be 0. Returns the position after the last byte, not reduced.
    int64_t PutWrapped(int64_t position, const uint8_t* bytes, int64_t length);
    void GetWrapped(int64_t position, uint8_t* bytes, int64_t length) const;
};

// Types 0, 1, 2 and 4.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// Type 3: u8 reads and writes only, no alignment, no used size.
class Buffer_Fast : public IBuffer {
public:
    Buffer_Fast(int32_t size, int32_t alignment) : IBuffer(size, buffer_fast, alignment) {}
    int32_t Write(int32_t dataType, const BufferOperand& value) override;
    int32_t Read(int32_t dataType, BufferReadResult& out) override;
    void Peek(int32_t position, int32_t dataType, BufferReadResult& out) override;
    void Poke(int32_t position, int32_t dataType, const BufferOperand& value) override;
};

// Copies `size` bytes (negative: all of the source) from source[srcOffset] into the buffer at
// dstOffset. The source offset is reduced into the source when it wraps, else clamped and the
// size cut to what is there. A buffer that may grow is resized to fit; otherwise the destination
// offset is reduced into the buffer when it wraps, else must lie inside it and the size is cut
// at its end. Returns the destination position after the last byte (reduced when wrapping), or
// -1 for a missing buffer or source, an empty source, or nowhere to put the bytes, and
// BUFFER_COPY_TOO_LONG, copying nothing, for more bytes than the source and the buffer hold and
// than BUFFER_MAX_WALK (a wrapping source into a buffer that grows).
int32_t Buffer_CopyFromMemory(IBuffer* buffer, const void* source, int32_t length, int32_t srcOffset, int32_t size,
                              int32_t dstOffset, bool mayGrow, bool dstWraps, bool srcWraps);
// The same rules between two plain blocks, without growing.
int32_t Buffer_CopyMemoryRegion(void* destination, int32_t dstSize, int32_t dstOffset, const void* source,
                                int32_t length, int32_t srcOffset, int32_t size, bool dstWraps, bool srcWraps);
