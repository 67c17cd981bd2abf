// Windows-bitmap-like images (TBitmap behind IBitmap) that carry pixels between decoders, screen
// and surface captures and CBitmap32, and the loader that wraps decoded pixels as such images.
//
// A TBitmap's block is a bitmap file without its two signature bytes: the 12 bytes of the file
// header's rest (file size, reserved, offset of the pixels counted from the start of the file),
// the 40-byte info header, then the pixel rows, top to bottom, without padding. Bitmaps made here
// put their pixels right after those 52 bytes. 32-bit bitmaps hold bytes blue, green, red, alpha
// per pixel, except those CBitmap32::ToTBitmap makes for PNG writing (red, green, blue, alpha).
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CStream;

// Pixel types by bits per pixel.
inline constexpr int32_t BITMAP_1BIT = 1, BITMAP_4BIT = 2, BITMAP_8BIT = 3, BITMAP_15BIT = 4, BITMAP_16BIT = 5,
                         BITMAP_24BIT = 6, BITMAP_32BIT = 7;
inline constexpr uint32_t BITMAP_HEADER_SIZE = 52;

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void Load(CStream& stream) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetPixelType(int32_t type) = 0;
    virtual int32_t GetPixelType() const = 0;
    // The pixel base, with `row`'s start (null outside the rows) and the stride; null when the
    // block cannot hold stride x height bytes of pixels.
    virtual uint8_t* Lock(int32_t row, uint8_t*& rowPointer, int32_t& stride) = 0;
    virtual void Unlock() = 0;
    virtual void Copy(const IBitmap& other) = 0;
    virtual void Free() = 0;
    virtual int32_t GetConversionFlag() const = 0;
    // Takes a block as a 32-bit image: width and height from its header.
    virtual void Adopt(std::vector<uint8_t> block) = 0;
    // The block as it stands; empty when there is none.
    virtual const std::vector<uint8_t>& GetBlock() const = 0;
};

class TBitmap : public IBitmap {
public:
    // An empty 32-bit bitmap of 0 x 0 (TBitmap::Create).
    TBitmap() = default;

    // A bitmap file ("BM"): rows kept top to bottom and unpadded; 8-bit palette images become
    // 32-bit, an index past the palette black. Offsets, sizes, row padding and the palette are
    // checked against the bytes; a file that fails leaves the bitmap without pixels. Compressed
    // files are refused; rows stored top to bottom (negative height) are taken as they are.
    void Load(CStream& stream) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetPixelType(int32_t type) override;
    int32_t GetPixelType() const override { return m_pixelType; }
    uint8_t* Lock(int32_t row, uint8_t*& rowPointer, int32_t& stride) override;
    void Unlock() override {}
    void Copy(const IBitmap& other) override;
    void Free() override;
    int32_t GetConversionFlag() const override { return 0; }
    void Adopt(std::vector<uint8_t> block) override;
    const std::vector<uint8_t>& GetBlock() const override { return m_block; }

    int32_t GetStride() const { return m_stride; }
    // A row's bytes for reading; null outside the rows or without pixels.
    const uint8_t* Row(int32_t row) const;
    // Sets, frees and copies counted so far (-1 before the first).
    int32_t GetChangeCount() const { return m_changes; }

private:
    void Changed();
    // Width, height, type and stride from the block's header.
    void ReadHeader();
    bool HoldsRows() const;

    std::vector<uint8_t> m_block;
    uint32_t m_pixelAt = BITMAP_HEADER_SIZE;  // offset of the pixels in the block
    int32_t m_pixelType = BITMAP_32BIT;
    int32_t m_width = 0, m_height = 0;
    int32_t m_stride = 0;
    int32_t m_changes = -1;
};

// A bitmap file's bytes through TBitmap::Load.
TBitmap Bitmap_LoadFile(const uint8_t* bytes, uint32_t size);
// The bits-per-pixel of a file to a pixel type; anything unknown is 32-bit.
int32_t Bitmap_TypeFromBits(int32_t bits);
// Bytes per row of a pixel type, without padding (integer division for the sub-byte types).
int32_t Bitmap_Stride(int32_t type, int32_t width);
// A 52-byte header for width x height pixels of `bits` bits, pixels right after it.
std::vector<uint8_t> Bitmap_MakeBlock(int32_t width, int32_t height, int32_t bits, uint32_t pixelBytes);

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsMultiImage() const = 0;
    virtual int32_t GetImageCount() const = 0;
    // A new bitmap of image `index`; null for an index the loader does not hold.
    virtual std::unique_ptr<TBitmap> GetImage(int32_t index) const = 0;
};

// One 32-bit image over a copy of decoded pixels.
class BitmapLoader : public IBitmapLoader {
public:
    static std::unique_ptr<BitmapLoader> Create(const uint32_t* pixels, int32_t width, int32_t height);
    bool IsMultiImage() const override { return false; }
    int32_t GetImageCount() const override { return 1; }
    std::unique_ptr<TBitmap> GetImage(int32_t index) const override;

private:
    std::vector<uint8_t> m_block;
};
