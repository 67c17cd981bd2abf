// PNG reading and writing through libpng. libpng reports errors by longjmp, so each routine that
// sets the jump point keeps only plain locals; everything that must survive a jump lives in a
// record owned by its caller.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/Console.h"
#include "data/LoadSave_FOpen.h"
#include "render/GR_Image.h"
#include "render/GR_Texture.h"

namespace {

// Turns PNG bytes in memory into pixel words, finds their size or length, and encodes RGBA rows
// through a caller's sink. Decoding and size queries pass through ReadReported, ReadPNG and
// ReadGuarded, which fill one PngRead owned by the public function; encoding passes through
// WriteGuarded with a PngWrite. Both directions share the quiet handlers, so an error raised in a
// callback lands at the setjmp of the guarded routine, which returns false and leaves its caller
// to destroy the libpng structures.
constexpr uint32_t kSignatureSize = 8;

// The decode record of one ReadPNG.
struct PngRead {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // Starts past the signature, which ReadPNG compares directly in `bytes`; png_set_sig_bytes
    // tells libpng not to expect it again.
    uint32_t cursor = kSignatureSize;
    int32_t width = -1, height = -1;
    uint64_t rawBytes = 0;  // the filtered rows as stored, before any expansion
    GR_DecodedImage* image = nullptr;  // null: the header only
    // Pointers into the image's pixels, one for each row. They are valid only while that vector is
    // not resized.
    std::vector<png_bytep> rows;
};

// libpng's default handlers print to stderr; a failed decode is reported by its result instead.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// Copies from the cursor; asking for more than is left is an error, never a read past the end.
void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    PngRead& record = *static_cast<PngRead*>(png_get_io_ptr(png));
    // ReadPNG refuses sizes below 8 and the cursor moves only by checked counts, so it stays
    // within `size` and this unsigned subtraction cannot wrap.
    if (count > record.size - record.cursor) png_error(png, "truncated");
    std::memcpy(out, record.bytes + record.cursor, count);
    record.cursor += uint32_t(count);
}

// Every colour type and depth to 8-bit blue, green, red, alpha.
void Normalise(png_structp png, png_infop info) {
    // The png_set calls below only request conversions; the info keeps describing the stored
    // format until png_read_update_info. The tests therefore see the file's own colour type.
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, transparency chunk to alpha
    png_set_strip_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    // Opaque filler is added only if neither an alpha channel nor a transparency chunk supplies
    // the fourth byte.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
}

// A picture whose raw rows could not come from this many compressed bytes is refused before its
// buffer is made: deflate expands at most about 1032 times.
bool Plausible(png_structp png, png_infop info, const PngRead& record) {
    const int64_t pixels = int64_t(record.width) * int64_t(record.height);
    // The row-size test guards the buffer: libpng writes whole rows through the row pointers, and
    // each has room for just `width` four-byte pixels. The factor 1100 leaves a margin over
    // deflate's limit, so 100 input bytes may claim at most 110000 raw bytes.
    return pixels > 0 && pixels <= GR_IMAGE_MAX_PIXELS && record.rawBytes <= uint64_t(record.size) * 1100 &&
           png_get_rowbytes(png, info) == size_t(record.width) * 4;
}

bool ReadGuarded(png_structp png, png_infop info, PngRead& record) {
    // Has to precede the libpng calls below, because QuietError jumps here from whichever of them
    // fails.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &record, ReadFromMemory);
    png_set_sig_bytes(png, int(kSignatureSize));
    png_read_info(png, info);
    // Taken before Normalise changes the row size; the added 1 is each row's filter byte. A 100 x
    // 50 image in 8-bit RGB gives (300 + 1) * 50 = 15050, although its converted rows take 400
    // bytes each.
    record.rawBytes = (uint64_t(png_get_rowbytes(png, info)) + 1) * png_get_image_height(png, info);
    Normalise(png, info);
    png_read_update_info(png, info);
    record.width = int32_t(png_get_image_width(png, info));
    record.height = int32_t(png_get_image_height(png, info));
    // A size query ends here, before the Plausible test, so it can report dimensions that a full
    // decode would refuse.
    if (!record.image) return true;
    if (!Plausible(png, info, record)) return false;
    record.image->pixels.resize(size_t(record.width) * size_t(record.height));
    record.rows.resize(size_t(record.height));
    for (int32_t row = 0; row < record.height; ++row)
        record.rows[size_t(row)] = reinterpret_cast<png_bytep>(&record.image->pixels[size_t(row) * size_t(record.width)]);
    png_read_image(png, record.rows.data());
    return true;
}

bool ReadPNG(PngRead& record) {
    // The length test comes first because the comparison reads eight bytes.
    if (record.size < kSignatureSize || png_sig_cmp(record.bytes, 0, kSignatureSize) != 0) {
        dbg_printf("Not a PNG\n");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    const bool read = info && end && ReadGuarded(png, info, record);
    // Reached on success and failure alike, and also when only one of the two info structures was
    // created.
    png_destroy_read_struct(&png, &info, &end);
    return read;
}

// A wrong signature logs two lines, the one from ReadPNG and the one here; null bytes log only
// this one.
bool ReadReported(PngRead& record) {
    if (record.bytes && ReadPNG(record)) return true;
    dbg_printf("ReadPNG :: a PNG error occured\n");
    return false;
}

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// ---- writing ----

// What the writer reports when libpng gives up at each step.
enum WriteStep { kInitIo, kHeader, kBytes, kEnd };
// Indexed by WriteStep, so the order of the strings has to match the enumerators.
const char* const kWriteFailures[] = {
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes\n",
    "[write_png_file] Error during end of write\n",
};

struct PngWrite {
    GR_PNG_Sink sink = nullptr;
    void* context = nullptr;
    int32_t width = 0, height = 0;
    // Set before each stage begins. Since the record belongs to GR_PNG_Encode, the value is still
    // there after a jump and selects the message.
    WriteStep step = kInitIo;
    std::vector<png_bytep> rows;
};

void WriteToSink(png_structp png, png_bytep bytes, size_t count) {
    PngWrite& record = *static_cast<PngWrite*>(png_get_io_ptr(png));
    if (!record.sink(record.context, bytes, count)) png_error(png, "write failed");
}
// Passing null instead would make libpng fall back on its own flush, which treats the context
// pointer as a FILE.
void FlushNothing(png_structp) {}

bool WriteGuarded(png_structp png, png_infop info, PngWrite& record) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &record, WriteToSink, FlushNothing);
    record.step = kHeader;
    // libpng raises an error for a zero width or height, and a negative one becomes too large when
    // cast, so both are reported as header failures.
    png_set_IHDR(png, info, png_uint_32(record.width), png_uint_32(record.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    record.step = kBytes;
    png_write_image(png, record.rows.data());
    record.step = kEnd;
    png_write_end(png, nullptr);
    return true;
}

bool WriteToBufferFile(void* context, const uint8_t* bytes, size_t size) {
    // With an item size of 1 the result is compared as a byte count; a short write returns false
    // and ends the encoding.
    return BufferFile_Write(bytes, 1, int32_t(size), static_cast<BufferFile*>(context)) == int32_t(size);
}

}  // namespace

GR_DecodedImage GR_PNG_Load(const uint8_t* bytes, uint32_t size) {
    GR_DecodedImage image;
    PngRead record;
    record.bytes = bytes;
    record.size = size;
    record.image = &image;
    // Returns a fresh result because a decode that fails midway has already sized and partly
    // filled `image`.
    if (!ReadReported(record)) return GR_DecodedImage{};
    image.width = record.width;
    image.height = record.height;
    return image;
}

bool GR_PNG_GetSize(const uint8_t* bytes, uint32_t size, bool scaled, int32_t& width, int32_t& height) {
    PngRead record;
    record.bytes = bytes;
    record.size = size;
    width = height = -1;
    if (!ReadReported(record)) return false;
    const int32_t scale = scaled ? GR_Texture_GetGlobalScale() : 1;
    // Integer division drops the remainder: a width of 100 at scale 3 gives 33. The scale must not
    // be zero.
    width = record.width / scale;
    height = record.height / scale;
    return true;
}

uint32_t GR_PNG_DataLength(const uint8_t* bytes, uint32_t bound) {
    if (!bytes || bound < kSignatureSize || png_sig_cmp(bytes, 0, kSignatureSize) != 0) return 0;
    // Kept in 64 bits so that adding a chunk length near the 32-bit limit cannot wrap past the
    // bound check.
    uint64_t at = kSignatureSize;
    while (at + 12 <= bound) {
        // The 12 bytes are a chunk's length, type and checksum fields. From offset 8, a 13-byte
        // IHDR ends at 33, and an empty IEND there would end at 45. Checksums are not verified.
        const uint64_t end = at + 12 + BigEndian(bytes + at);
        if (end > bound) return 0;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return uint32_t(end);
        at = end;
    }
    return 0;
}

bool GR_PNG_Encode(const uint8_t* rgba, int32_t width, int32_t height, GR_PNG_Sink sink, void* context) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) {
        dbg_printf("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        dbg_printf("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngWrite record;
    record.sink = sink;
    record.context = context;
    record.width = width;
    record.height = height;
    if (rgba && width > 0 && height > 0) {
        record.rows.resize(size_t(height));
        // Rows point straight into the caller's buffer without a copy, so it must stay alive
        // during the call. At width 10, row 3 starts at byte 120.
        for (int32_t row = 0; row < height; ++row)
            record.rows[size_t(row)] = const_cast<png_bytep>(rgba + size_t(row) * size_t(width) * 4);
    }
    const bool written = WriteGuarded(png, info, record);
    if (!written) dbg_printf("%s", kWriteFailures[record.step]);
    png_destroy_write_struct(&png, &info);
    return written;
}

bool write_png_file(const char* name, const uint8_t* rgba, int32_t width, int32_t height) {
    BufferFile* file = name ? BufferFile_Open(name, "wb") : nullptr;
    if (!file) return false;
    const bool encoded = GR_PNG_Encode(rgba, width, height, WriteToBufferFile, file);
    // The close stands on the left so that it runs even when encoding failed; swapping the
    // operands would leave the file open in that case.
    return BufferFile_Close(file) && encoded;
}
