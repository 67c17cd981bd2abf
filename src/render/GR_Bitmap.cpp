/*
 * Reads BMP files into one block of memory and gives access to its rows. Loading goes from the
 * stream through ReadLayout, which checks sizes and offsets before a pixel is touched, to Unpack,
 * which builds a new block, and ReadHeader, which sets the bitmap's fields from it. A block lacks
 * the two signature bytes, so offsets stored in its header are two higher than positions in the
 * block. TBitmap's setters change the fields but not the block, so Lock and Row compare the two on
 * each call. BitmapLoader keeps a 32-bit block and gives each TBitmap a copy.
 */
#include "render/GR_Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Stream_Memory.h"
#include "render/GR_Image.h"

namespace {

// Offsets in a block (the file without its two signature bytes).
constexpr uint32_t kFileSizeAt = 0, kPixelOffsetAt = 8, kHeaderSizeAt = 12, kWidthAt = 16, kHeightAt = 20,
                   kPlanesAt = 24, kBitsAt = 26, kCompressionAt = 28, kColoursUsedAt = 44;
constexpr uint32_t kSignatureSize = 2;
constexpr uint32_t kInfoHeaderSize = 40;

// Checks no bounds: the caller makes sure the block reaches past the field. The copy takes the
// bytes in the machine's own order, which fits the little-endian file only on a little-endian
// machine.
uint32_t U32At(const std::vector<uint8_t>& block, uint32_t at) {
    uint32_t value = 0;
    std::memcpy(&value, block.data() + at, 4);
    return value;
}
uint16_t U16At(const std::vector<uint8_t>& block, uint32_t at) {
    uint16_t value = 0;
    std::memcpy(&value, block.data() + at, 2);
    return value;
}
void PutU32(std::vector<uint8_t>& block, uint32_t at, uint32_t value) { std::memcpy(block.data() + at, &value, 4); }
void PutU16(std::vector<uint8_t>& block, uint32_t at, uint16_t value) { std::memcpy(block.data() + at, &value, 2); }

// A bitmap file's layout, each part checked against the bytes there are.
struct BmpLayout {
    int32_t width = 0, height = 0;  // height positive; `topDown` says the order of the rows
    bool topDown = false;
    int32_t bits = 0;
    uint32_t pixelAt = 0;     // in the block
    uint32_t fileStride = 0;  // rows padded to 4 bytes
    uint32_t paletteAt = 0;
    uint32_t paletteCount = 0;
};

bool ReadLayout(const std::vector<uint8_t>& block, BmpLayout& layout) {
    if (block.size() < BITMAP_HEADER_SIZE) return false;
    const uint32_t headerSize = U32At(block, kHeaderSizeAt);
    const auto width = int32_t(U32At(block, kWidthAt));
    const auto height = int32_t(U32At(block, kHeightAt));
    layout.bits = U16At(block, kBitsAt);
    const uint32_t pixelOffset = U32At(block, kPixelOffsetAt);
    // A header size within the block also keeps the palette position below from overflowing.
    // INT32_MIN is refused because it has no positive counterpart for the negation that follows.
    if (headerSize < kInfoHeaderSize || headerSize > block.size() || U32At(block, kCompressionAt) != 0 ||
        width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 16 && layout.bits != 24 &&
        layout.bits != 32)
        return false;
    layout.width = width;
    layout.height = height < 0 ? -height : height;
    layout.topDown = height < 0;
    if (int64_t(layout.width) * layout.height > GR_IMAGE_MAX_PIXELS) return false;
    // Rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which gives 16 bytes for
    // 15 in use.
    layout.fileStride = (uint32_t(width) * uint32_t(layout.bits) + 31) / 32 * 4;
    layout.paletteAt = 12 + headerSize;
    // Keeps pixelAt at or after paletteAt for palette images, so the unsigned subtraction for
    // `room` cannot wrap.
    if (pixelOffset < kSignatureSize + layout.paletteAt && layout.bits <= 8) return false;
    if (pixelOffset < kSignatureSize + BITMAP_HEADER_SIZE) return false;
    layout.pixelAt = pixelOffset - kSignatureSize;
    // Summed in 64 bits so that large values cannot wrap and pass. After this, any row that
    // FileRow returns lies inside the block.
    if (uint64_t(layout.pixelAt) + uint64_t(layout.fileStride) * uint64_t(layout.height) > block.size()) return false;
    if (layout.bits <= 8) {
        // Zero declared colours mean the full number for the depth. An 8-bit file that declares 0
        // but has 400 bytes between palette and pixels gets min(256, 256, 100) = 100 entries.
        const uint32_t declared = U32At(block, kColoursUsedAt);
        const uint32_t most = 1u << layout.bits;
        const uint32_t room = (layout.pixelAt - layout.paletteAt) / 4;
        layout.paletteCount = std::min({declared == 0 ? most : declared, most, room});
    }
    return true;
}

// The file's row that holds picture row `row`.
const uint8_t* FileRow(const std::vector<uint8_t>& block, const BmpLayout& layout, int32_t row) {
    // Files normally store the bottom row first: with a height of 10, picture row 0 is stored row
    // 9.
    const int32_t stored = layout.topDown ? row : layout.height - 1 - row;
    return block.data() + layout.pixelAt + size_t(stored) * layout.fileStride;
}

uint32_t PaletteColour(const std::vector<uint8_t>& block, const BmpLayout& layout, uint8_t index) {
    // An index past the palette gives opaque black instead of reading pixel data as colours.
    // Entries are stored blue, green, red, and their fourth byte is ignored: 0x10, 0x20, 0x30
    // become 0xFF302010.
    if (index >= layout.paletteCount) return 0xFF000000u;
    const uint8_t* entry = block.data() + layout.paletteAt + size_t(index) * 4;
    return 0xFF000000u | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
}

// A new block of the picture's rows, top to bottom and unpadded; 8-bit palette images as 32-bit.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& file, const BmpLayout& layout) {
    const bool palette = layout.bits == 8;
    const int32_t bits = palette ? 32 : layout.bits;
    const int32_t stride = Bitmap_Stride(Bitmap_TypeFromBits(bits), layout.width);
    std::vector<uint8_t> block =
        Bitmap_MakeBlock(layout.width, layout.height, bits, uint32_t(stride) * uint32_t(layout.height));
    for (int32_t row = 0; row < layout.height; ++row) {
        const uint8_t* from = FileRow(file, layout, row);
        uint8_t* to = block.data() + BITMAP_HEADER_SIZE + size_t(row) * size_t(stride);
        if (!palette) {
            // The unpadded stride is never longer than the file's, so the copy stays inside the
            // row; a 24-bit row 5 pixels wide copies 15 of its 16 bytes.
            std::memcpy(to, from, size_t(stride));
            continue;
        }
        for (int32_t x = 0; x < layout.width; ++x) {
            const uint32_t colour = PaletteColour(file, layout, from[x]);
            std::memcpy(to + size_t(x) * 4, &colour, 4);
        }
    }
    return block;
}

}  // namespace

// A depth not listed counts as 32-bit, and Bitmap_Stride treats unknown types the same way.
int32_t Bitmap_TypeFromBits(int32_t bits) {
    switch (bits) {
        case 1: return BITMAP_1BIT;
        case 4: return BITMAP_4BIT;
        case 8: return BITMAP_8BIT;
        case 15: return BITMAP_15BIT;
        case 16: return BITMAP_16BIT;
        case 24: return BITMAP_24BIT;
        default: return BITMAP_32BIT;
    }
}

int32_t Bitmap_Stride(int32_t type, int32_t width) {
    switch (type) {
        case BITMAP_1BIT: return width / 8;
        case BITMAP_4BIT: return width / 2;
        case BITMAP_8BIT: return width;
        case BITMAP_15BIT:
        case BITMAP_16BIT: return width * 2;
        case BITMAP_24BIT: return width * 3;
        default: return width * 4;
    }
}

// Pixels and unset header fields are zero, which also means uncompressed. The height is written as
// given, positive although Unpack fills the rows from the top, so a block's rows must not be read
// by the file's bottom-up rule.
std::vector<uint8_t> Bitmap_MakeBlock(int32_t width, int32_t height, int32_t bits, uint32_t pixelBytes) {
    std::vector<uint8_t> block(BITMAP_HEADER_SIZE + size_t(pixelBytes), 0);
    PutU32(block, kFileSizeAt, uint32_t(block.size()) + kSignatureSize);
    PutU32(block, kPixelOffsetAt, BITMAP_HEADER_SIZE + kSignatureSize);
    PutU32(block, kHeaderSizeAt, kInfoHeaderSize);
    PutU32(block, kWidthAt, uint32_t(width));
    PutU32(block, kHeightAt, uint32_t(height));
    PutU16(block, kPlanesAt, 1);
    PutU16(block, kBitsAt, uint16_t(bits));
    return block;
}

// ---- TBitmap ----

TBitmap Bitmap_LoadFile(const uint8_t* bytes, uint32_t size) {
    CStream stream;
    if (bytes && size > 0) stream.Write(bytes, int64_t(size));
    // Writing leaves the position at the end, where Load would find nothing. Null or empty input
    // leaves the stream empty, and the result is a bitmap without a block.
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.Load(stream);
    return bitmap;
}

void TBitmap::Load(CStream& stream) {
    if (stream.GetPosition() >= stream.GetSize()) return;
    uint16_t signature = 0;
    // The value is the letters "BM" read as a little-endian number.
    if (stream.Read(&signature, 2) != 2 || signature != 0x4D42) return;
    std::vector<uint8_t> file(size_t(stream.GetSize() - stream.GetPosition()));
    stream.Read(file.data(), int64_t(file.size()));
    // Up to here a stream that is no bitmap leaves the old picture as it was. From here on the old
    // block is gone, and a bad layout leaves the bitmap without one but with its old width and
    // height.
    Free();
    BmpLayout layout;
    if (!ReadLayout(file, layout)) return;
    m_block = Unpack(file, layout);
    ReadHeader();
}

// Counts setter calls and Free. Writing through the pointer from Lock does not move the count.
void TBitmap::Changed() { ++m_changes; }

// An existing block is not resized. If the new width needs more bytes than it holds, Lock and Row
// return null; after Free, Lock makes a block of the new size.
void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    m_stride = Bitmap_Stride(m_pixelType, m_width);
    Changed();
}

void TBitmap::SetHeight(int32_t height) {
    m_height = height;
    Changed();
}

void TBitmap::SetPixelType(int32_t type) {
    m_pixelType = type;
    m_stride = Bitmap_Stride(m_pixelType, m_width);
    Changed();
}

bool TBitmap::HoldsRows() const {
    // The signs are tested first, because a negative value cast to unsigned would become huge. A
    // block made for 10 rows fails here once the height is set to 11.
    return m_width >= 0 && m_height >= 0 && m_stride >= 0 &&
           uint64_t(m_pixelAt) + uint64_t(m_stride) * uint64_t(m_height) <= m_block.size();
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t*& rowPointer, int32_t& stride) {
    rowPointer = nullptr;
    stride = m_stride;
    // A bitmap described only by its setters gets its zeroed block at the first lock.
    if (m_block.empty() && m_width >= 0 && m_height >= 0 && m_stride >= 0 &&
        int64_t(m_width) * m_height <= GR_IMAGE_MAX_PIXELS) {
        // Indexed by pixel type, so the order must follow the numbering of the BITMAP_ types.
        // Types outside 1 to 7 take the last entry, 32, which agrees with the default stride.
        const int32_t bits[] = {0, 1, 4, 8, 15, 16, 24, 32};
        m_block = Bitmap_MakeBlock(m_width, m_height, bits[m_pixelType >= 1 && m_pixelType <= 7 ? m_pixelType : 7],
                                   uint32_t(m_stride) * uint32_t(m_height));
        m_pixelAt = BITMAP_HEADER_SIZE;
    }
    if (!HoldsRows()) return nullptr;
    uint8_t* base = m_block.data() + m_pixelAt;
    // A row outside the picture leaves rowPointer null, yet the base is still returned; callers
    // that use the row must check it separately.
    if (row >= 0 && row < m_height) rowPointer = base + size_t(row) * size_t(m_stride);
    return base;
}

// Unlike Lock, it never makes a block; an empty bitmap gives null.
const uint8_t* TBitmap::Row(int32_t row) const {
    if (m_block.empty() || !HoldsRows() || row < 0 || row >= m_height) return nullptr;
    return m_block.data() + m_pixelAt + size_t(row) * size_t(m_stride);
}

// Width, height, type and stride stay, so a later Lock makes a blank picture of the same size.
void TBitmap::Free() {
    m_block.clear();
    m_block.shrink_to_fit();
    m_pixelAt = BITMAP_HEADER_SIZE;
    Changed();
}

void TBitmap::Copy(const IBitmap& other) {
    // `other` must be a different bitmap, since its block is read after this one is cleared. Where
    // it has a block, the header in that block overrides the fields copied before.
    Free();
    m_width = other.GetWidth();
    m_height = other.GetHeight();
    m_pixelType = other.GetPixelType();
    m_stride = Bitmap_Stride(m_pixelType, m_width);
    if (!other.GetBlock().empty()) {
        m_block = other.GetBlock();
        ReadHeader();
    }
}

void TBitmap::Adopt(std::vector<uint8_t> block) {
    m_block = std::move(block);
    ReadHeader();
    // Set over whatever depth the header names, so the block handed in must hold 32-bit pixels.
    m_pixelType = BITMAP_32BIT;
    m_stride = m_width * 4;
}

void TBitmap::ReadHeader() {
    if (m_block.size() < BITMAP_HEADER_SIZE) {
        m_block.clear();
        return;
    }
    const uint32_t offset = U32At(m_block, kPixelOffsetAt);
    // An offset below 2 would wrap in the subtraction and is replaced by the usual position. One
    // that is too large is kept, and HoldsRows refuses it later.
    m_pixelAt = offset >= kSignatureSize ? offset - kSignatureSize : BITMAP_HEADER_SIZE;
    m_width = int32_t(U32At(m_block, kWidthAt));
    m_height = int32_t(U32At(m_block, kHeightAt));
    m_pixelType = Bitmap_TypeFromBits(U16At(m_block, kBitsAt));
    m_stride = Bitmap_Stride(m_pixelType, m_width);
}

// ---- BitmapLoader ----

std::unique_ptr<BitmapLoader> BitmapLoader::Create(const uint32_t* pixels, int32_t width, int32_t height) {
    // `pixels` must hold width * height values; they are copied, so the caller keeps its own. A
    // zero width or height is allowed and gives a block with a header only.
    if (!pixels || width < 0 || height < 0 || int64_t(width) * height > GR_IMAGE_MAX_PIXELS) return nullptr;
    auto loader = std::make_unique<BitmapLoader>();
    const size_t bytes = size_t(width) * size_t(height) * 4;
    loader->m_block = Bitmap_MakeBlock(width, height, 32, uint32_t(bytes));
    std::memcpy(loader->m_block.data() + BITMAP_HEADER_SIZE, pixels, bytes);
    return loader;
}

std::unique_ptr<TBitmap> BitmapLoader::GetImage(int32_t index) const {
    if (index != 0) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    // Adopt takes its block by value, so this passes a copy, and changes to the picture do not
    // reach the loader.
    bitmap->Adopt(m_block);
    return bitmap;
}
