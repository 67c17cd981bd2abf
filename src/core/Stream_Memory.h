// A growable little-endian byte stream in memory with a read/write position: the working form of
// ds text forms (as hexadecimal text), stored script texts and compressed blocks.
//
// The position always lies in [0, size]: seeks clamp, reads stop at the end, and no length
// taken from the data is believed beyond the bytes that are there. "Size" is the length of the
// block, not the number of bytes written, as the text forms depend on.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CStream {
public:
    // Largest block a stream holds; the memory manager takes 32-bit sizes and callers keep
    // lengths in signed 32-bit fields.
    static constexpr int64_t kMaxSize = 0x7FFFFFFF;

    // A zero-filled block of `initialSize` bytes (none for 0 or a size beyond kMaxSize).
    explicit CStream(int64_t initialSize = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    uint8_t* GetData() const { return m_data; }
    int64_t GetSize() const { return m_size; }
    int64_t GetPosition() const { return m_position; }
    void SetPosition(int64_t position);

    // base 0: from the start, 1: from the position, 2: from the end; other bases leave the
    // position. The result is clamped to [0, size] and returned.
    int64_t Seek(int64_t offset, int base);

    // Copies min(n, bytes left) bytes and advances by that many.
    int64_t Read(void* destination, int64_t n);
    int64_t ReadBytes(void* destination, int64_t n) { return Read(destination, n); }

    // Writes n bytes at the position, growing the block to max(2 x size, position + n) when
    // they do not fit; n, or 0 when nothing was written (no source, n <= 0, growth refused).
    int64_t Write(const void* source, int64_t n);

    // 0 at the end; a value cut short by the end also reads as 0 and the position moves to the
    // end, so nothing is ever taken from outside the data.
    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadReal();

    bool WriteInteger(int32_t value);
    bool WriteInt64(int64_t value);
    bool WriteReal(double value);

    // u32 byte length, then the bytes without terminator; a null text writes length 0.
    bool WriteString(const char* text);
    bool WriteString(std::string_view text);
    // The text that WriteString stored, or nothing for length 0, for fewer than four bytes left
    // or for a length beyond the bytes left (the latter two move the position to the end).
    std::optional<std::string> ReadString();

    // Bytes 0 .. position-1 as upper-case hexadecimal; empty at position 0.
    std::string ConvertToHex() const;
    // Replaces the data with the bytes of the text's valid digit pairs (pairs at even offsets
    // whose two characters are both hexadecimal digits, either case); size = their count,
    // position 0. An empty text changes nothing.
    void ConvertFromHex(std::string_view text);

    // share: this stream takes a view of the next min(count, bytes left) bytes of the source,
    // without owning them (the source must outlive it and not grow meanwhile); size = position =
    // that count. Otherwise those bytes are written at this stream's position. count 0 copies
    // the whole source from its start (never shared). The source advances by the bytes taken,
    // which are returned.
    int64_t CopyFrom(CStream& source, int64_t count, bool share);

    // Replaces the data with a copy of the bytes after the first `skip`; a skip at or beyond the
    // length leaves no data. The position is kept when it still lies inside the new data.
    void LoadFromBytes(const void* bytes, int64_t length, int64_t skip);
    // The same with the whole of a file, read through the file reader (CStream_SetFileReader): from
    // the save area when the file is there, else from the program's folder. A file found nowhere,
    // or no reader, leaves the stream without data.
    void LoadFromFile(const char* name, int64_t skip);

    // Cuts the data after the position, so that the size counts only the bytes written.
    void Truncate();

    // Frees owned data; size and position 0.
    void Free();

private:
    bool Reserve(int64_t needed);
    void TakeBlock(uint8_t* block, int64_t size);
    bool ReadLittleEndian(uint8_t* bytes, int64_t n);

    bool m_doesNotOwnData = false;
    uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
};

// Reads a named file whole into a new memory-manager block that the caller frees, storing its
// size; null when there is none. The file layer installs it at start-up, since the file layer
// lies above the streams.
using CStream_FileReader = uint8_t* (*)(const char* name, int32_t* size);
void CStream_SetFileReader(CStream_FileReader reader);

// Inflates a zlib stream from the source's position into the destination: 0, a zlib error code
// (-3 for damaged or truncated data) or -1 when the destination cannot take the output.
int CStream_Inflate(CStream& source, CStream& destination);

// Reads a u32 length at the source's position and inflates that many following bytes into a
// new stream positioned at 0 whose size is the inflated length; null when they do not hold a
// complete zlib stream.
std::unique_ptr<CStream> ZDecompressStream(CStream& source);
