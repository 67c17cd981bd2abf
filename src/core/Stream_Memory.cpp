/*
 * A growable byte stream over one memory block with a single position that reads, writes, hex
 * conversion and copies share. Writing goes through Reserve, which may replace the block, so
 * pointers from GetData do not outlast a write. A stream either owns its block or borrows a range
 * of another stream's, and Free and Reserve act on that difference. ZDecompressStream ties the
 * parts together: it borrows a length-prefixed range, inflates it into a new stream, then trims
 * and rewinds the result.
 */
#include "core/Stream_Memory.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr int64_t kInflateChunk = 16384;

int HexDigitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Reads text[at + 1] unchecked, so callers loop while at + 1 is below the size.
bool IsHexPair(std::string_view text, size_t at) {
    return HexDigitValue(text[at]) >= 0 && HexDigitValue(text[at + 1]) >= 0;
}

uint8_t HexPairValue(std::string_view text, size_t at) {
    return uint8_t(HexDigitValue(text[at]) << 4 | HexDigitValue(text[at + 1]));
}

// base + offset, clamped to [0, size], for base in [0, size]; never overflows.
int64_t ClampedOffset(int64_t base, int64_t offset, int64_t size) {
    // Compares with the distance left instead of adding first. With base 10 and size 100, offset
    // 95 is at least 90 and gives 100, while -20 is below -10 and gives 0.
    if (offset >= size - base) return size;
    if (offset <= -base) return 0;
    return base + offset;
}

template <typename T>
void StoreLittleEndian(uint8_t* out, T value) {
    // Shifting makes the layout independent of the host's byte order: 0x01020304 is stored as 04
    // 03 02 01.
    for (size_t k = 0; k < sizeof(T); ++k) out[k] = uint8_t(uint64_t(value) >> (8 * k));
}

template <typename T>
T LoadLittleEndian(const uint8_t* in) {
    uint64_t v = 0;
    for (size_t k = 0; k < sizeof(T); ++k) v |= uint64_t(in[k]) << (8 * k);
    return T(v);
}

// zlib's allocations come from the memory manager like every other block of the runtime.
voidpf ZlibAlloc(voidpf, uInt items, uInt size) {
    // Multiplied in 64 bits, because two 32-bit factors could wrap to a small size that passes the
    // check.
    uint64_t total = uint64_t(items) * size;
    if (total == 0 || total > UINT32_MAX) return Z_NULL;
    return MemoryManager_Alloc(uint32_t(total), __FILE__, __LINE__, true);
}

void ZlibFree(voidpf, voidpf p) { MemoryManager_Free(p); }

}  // namespace

CStream::CStream(int64_t initialSize) {
    if (initialSize > 0 && initialSize <= kMaxSize) {
        m_data = static_cast<uint8_t*>(MM_Realloc(nullptr, uint32_t(initialSize)));
        if (m_data) {
            std::memset(m_data, 0, size_t(initialSize));
            m_size = initialSize;
        }
    }
}

CStream::~CStream() { Free(); }

void CStream::SetPosition(int64_t position) { m_position = std::clamp<int64_t>(position, 0, m_size); }

int64_t CStream::Seek(int64_t offset, int base) {
    // Base 0 counts from the start, 1 from the position and 2 from the end; any other base leaves
    // the position alone.
    if (base >= 0 && base <= 2) {
        int64_t from = base == 0 ? 0 : base == 1 ? m_position : m_size;
        m_position = ClampedOffset(from, offset, m_size);
    }
    return m_position;
}

void CStream::Free() {
    if (!m_doesNotOwnData) MemoryManager_Free(m_data);
    m_doesNotOwnData = false;
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
}

// Makes `block` (owned, `size` bytes) the data; the position stays when it still fits.
void CStream::TakeBlock(uint8_t* block, int64_t size) {
    // Saved first, because Free sets the position to zero.
    int64_t position = m_position;
    Free();
    m_data = block;
    m_size = block ? size : 0;
    m_position = std::min(position, m_size);
}

// Grows the block so that `needed` bytes fit after the position. A shared range is never
// reallocated in place: the stream takes its own copy and owns it from then on.
bool CStream::Reserve(int64_t needed) {
    // Both tests subtract, so a huge `needed` cannot overflow a sum.
    if (needed <= m_size - m_position) return true;
    if (needed > kMaxSize - m_position) return false;
    // Doubling keeps repeated small writes cheap: size 100, position 90 and 50 needed bytes give
    // 200, not 140. The whole new block counts as size, so after growth the data ends in unused
    // bytes until Truncate cuts them.
    int64_t newSize = std::min(std::max(2 * m_size, m_position + needed), kMaxSize);
    uint8_t* block;
    if (m_doesNotOwnData) {
        block = static_cast<uint8_t*>(MM_Alloc(uint32_t(newSize), true));
        if (block && m_size > 0) std::memcpy(block, m_data, size_t(m_size));
    } else {
        block = static_cast<uint8_t*>(MM_Realloc(m_data, uint32_t(newSize)));
        if (block) std::memset(block + m_size, 0, size_t(newSize - m_size));
    }
    // The fields change only after this check, so a failed growth leaves the stream describing its
    // old data.
    if (!block) return false;
    m_doesNotOwnData = false;
    m_data = block;
    m_size = newSize;
    return true;
}

int64_t CStream::Read(void* destination, int64_t n) {
    int64_t count = std::min(n, m_size - m_position);
    if (!destination || count <= 0) return 0;
    std::memcpy(destination, m_data + m_position, size_t(count));
    m_position += count;
    return count;
}

int64_t CStream::Write(const void* source, int64_t n) {
    if (!source || n <= 0 || !Reserve(n)) return 0;
    std::memmove(m_data + m_position, source, size_t(n));
    m_position += n;
    return n;
}

// Reads exactly n bytes; when fewer remain, moves to the end and reports false.
bool CStream::ReadLittleEndian(uint8_t* bytes, int64_t n) {
    if (m_size - m_position < n) {
        m_position = m_size;
        return false;
    }
    return Read(bytes, n) == n;
}

// Gives 0 when fewer than four bytes remain, which a caller cannot tell from a stored 0.
int32_t CStream::ReadInteger() {
    uint8_t b[4];
    return ReadLittleEndian(b, 4) ? LoadLittleEndian<int32_t>(b) : 0;
}

int64_t CStream::ReadInt64() {
    uint8_t b[8];
    return ReadLittleEndian(b, 8) ? LoadLittleEndian<int64_t>(b) : 0;
}

double CStream::ReadReal() { return std::bit_cast<double>(ReadInt64()); }

bool CStream::WriteInteger(int32_t value) {
    uint8_t b[4];
    StoreLittleEndian(b, value);
    return Write(b, 4) == 4;
}

bool CStream::WriteInt64(int64_t value) {
    uint8_t b[8];
    StoreLittleEndian(b, value);
    return Write(b, 8) == 8;
}

bool CStream::WriteReal(double value) { return WriteInt64(std::bit_cast<int64_t>(value)); }

bool CStream::WriteString(const char* text) {
    return WriteString(text ? std::string_view(text) : std::string_view());
}

bool CStream::WriteString(std::string_view text) {
    if (text.size() > UINT32_MAX) return false;
    // The length goes out as an unsigned 32-bit prefix without a terminator. Null and empty texts
    // both become a lone zero, which ReadString returns as no value.
    if (!WriteInteger(int32_t(uint32_t(text.size())))) return false;
    return text.empty() || Write(text.data(), int64_t(text.size())) == int64_t(text.size());
}

std::optional<std::string> CStream::ReadString() {
    if (m_size - m_position < 4) {
        m_position = m_size;
        return std::nullopt;
    }
    // Widened through uint32_t so that a prefix of FF FF FF FF becomes 4294967295 and fails the
    // remaining-bytes test, where -1 would pass it.
    int64_t length = uint32_t(ReadInteger());
    if (length == 0) return std::nullopt;
    // The length comes from the data: a text cannot be longer than what is left of it.
    if (length > m_size - m_position) {
        m_position = m_size;
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(m_data + m_position), size_t(length));
    m_position += length;
    return text;
}

// Converts the bytes before the position, not the whole block; at position 0 the result is empty.
std::string CStream::ConvertToHex() const {
    std::string out;
    if (m_position <= 0) return out;
    out.reserve(size_t(2 * m_position));
    for (int64_t k = 0; k < m_position; ++k) {
        out += kHexUpper[m_data[k] >> 4];
        out += kHexUpper[m_data[k] & 15];
    }
    return out;
}

void CStream::ConvertFromHex(std::string_view text) {
    if (text.empty()) return;
    int64_t count = 0;
    // Counts first so that the block has the exact size. Pairs start at even offsets and a last
    // odd character is ignored: "1G2A" gives the single byte 2A.
    for (size_t at = 0; at + 1 < text.size(); at += 2) count += IsHexPair(text, at);
    if (count > kMaxSize) return;
    uint8_t* block = count ? static_cast<uint8_t*>(MM_Alloc(uint32_t(count), false)) : nullptr;
    if (count && !block) return;
    // A pair that is not two digits carries no byte; the bytes of the pairs around it follow on.
    int64_t k = 0;
    for (size_t at = 0; at + 1 < text.size(); at += 2) {
        if (IsHexPair(text, at)) block[k++] = HexPairValue(text, at);
    }
    // Text without a valid pair reaches this with a null block and empties the stream, whereas
    // empty text returned earlier and changed nothing.
    TakeBlock(block, count);
    m_position = 0;
}

int64_t CStream::CopyFrom(CStream& source, int64_t count, bool share) {
    if (&source == this || count < 0) return 0;
    // A count of zero means the whole source from its first byte, whatever its position.
    if (count == 0) {
        int64_t written = Write(source.m_data, source.m_size);
        source.m_position = source.m_size;
        return written;
    }
    int64_t take = std::min(count, source.m_size - source.m_position);
    if (share) {
        // The borrowed range points into the source's block, so the source must outlive this
        // stream and must not reallocate or free its data meanwhile. The position ends behind the
        // range, as it would after a copy.
        Free();
        m_data = source.m_data + source.m_position;
        m_size = m_position = take;
        m_doesNotOwnData = true;
    } else {
        take = Write(source.m_data + source.m_position, take);
    }
    source.m_position += take;
    return take;
}

void CStream::LoadFromBytes(const void* bytes, int64_t length, int64_t skip) {
    skip = std::max<int64_t>(skip, 0);
    int64_t count = bytes && length > skip ? length - skip : 0;
    if (count > kMaxSize) count = 0;
    uint8_t* block = count ? static_cast<uint8_t*>(MM_Alloc(uint32_t(count), false)) : nullptr;
    // Copied before TakeBlock frees the old data, so `bytes` may lie inside this stream's own
    // block.
    if (block) std::memcpy(block, static_cast<const uint8_t*>(bytes) + skip, size_t(count));
    TakeBlock(block, count);
}

namespace {
CStream_FileReader g_fileReader = nullptr;
}  // namespace

void CStream_SetFileReader(CStream_FileReader reader) { g_fileReader = reader; }

void CStream::LoadFromFile(const char* name, int64_t skip) {
    int32_t size = 0;
    uint8_t* bytes = g_fileReader && name ? g_fileReader(name, &size) : nullptr;
    if (!bytes) return Free();
    LoadFromBytes(bytes, size, skip);
    // The reader hands over its block, which must therefore come from the memory manager.
    MemoryManager_Free(bytes);
}

// The position becomes the new size. A borrowed range is only shortened, since its memory belongs
// to the source.
void CStream::Truncate() {
    if (m_position == m_size) return;
    if (m_position == 0) {
        Free();
        return;
    }
    if (!m_doesNotOwnData) {
        auto* block = static_cast<uint8_t*>(MM_Realloc(m_data, uint32_t(m_position)));
        if (!block) return;
        m_data = block;
    }
    m_size = m_position;
}

int CStream_Inflate(CStream& source, CStream& destination) {
    z_stream zs{};
    zs.zalloc = ZlibAlloc;
    zs.zfree = ZlibFree;
    int ret = inflateInit(&zs);
    if (ret != Z_OK) return ret;
    uint8_t out[kInflateChunk];
    while (ret != Z_STREAM_END) {
        int64_t chunk = std::min(kInflateChunk, source.GetSize() - source.GetPosition());
        if (chunk <= 0) break;
        zs.next_in = source.GetData() + source.GetPosition();
        zs.avail_in = uInt(chunk);
        // Moves past the whole chunk before it is inflated, so if the compressed stream ends
        // inside it, the source still stands at the chunk's end.
        source.Seek(chunk, 1);
        do {
            zs.next_out = out;
            zs.avail_out = uInt(kInflateChunk);
            ret = inflate(&zs, Z_NO_FLUSH);
            // No preset dictionary is available, and this positive code would otherwise miss the
            // error test below.
            if (ret == Z_NEED_DICT) ret = Z_DATA_ERROR;
            // Z_BUF_ERROR is left out on purpose: it only means no progress was possible, as when
            // output filled exactly and the input is used up. The next chunk then continues.
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                inflateEnd(&zs);
                return ret;
            }
            int64_t have = kInflateChunk - zs.avail_out;
            if (have > 0 && destination.Write(out, have) != have) {
                inflateEnd(&zs);
                return -1;
            }
        } while (zs.avail_out == 0 && ret != Z_STREAM_END);
    }
    inflateEnd(&zs);
    // Input that runs out before the stream's end is damaged data, not a short success.
    return ret == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

std::unique_ptr<CStream> ZDecompressStream(CStream& source) {
    uint32_t length = uint32_t(source.ReadInteger());
    // A zero length would make CopyFrom take the whole source; there is simply nothing to inflate.
    CStream packed;
    if (length > 0) packed.CopyFrom(source, length, true);
    // CopyFrom leaves the position at the end, where the inflater would find no input.
    packed.SetPosition(0);
    dbg_printf("ZDecompressStream %d\n", int32_t(length));
    auto result = std::make_unique<CStream>();
    // A zero length also ends here with null, because no end of stream was seen. The source has
    // already moved past the packed bytes.
    if (CStream_Inflate(packed, *result) != Z_OK) return nullptr;
    dbg_printf("Done ZDecompressStream\n");
    // Growth doubles the block; readers of the result take its size as the inflated length.
    result->Truncate();
    result->SetPosition(0);
    return result;
}
