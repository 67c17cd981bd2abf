/*
 * Embeds the built-in PNGs in the program's read-only data through inline assembly and hands out
 * views of them by number. The lookups go through Images(), which registers the embedded table on
 * first use unless another was registered before, so no start-up call is needed. Registration
 * checks each directory entry once; later lookups rely on that and read sizes and offsets straight
 * from the table. The state they share is one unguarded global.
 */
#include "assets/BuiltinImages_Table.h"

#include <cstring>

#include "render/GR_Texture.h"

#if !defined(QX_BUILTIN_IMAGES_DIR) || !defined(QX_PARTICLE_SHAPES_DIR) || !defined(QX_BUILTIN_FONT_PNG)
#error "QX_BUILTIN_IMAGES_DIR, QX_PARTICLE_SHAPES_DIR and QX_BUILTIN_FONT_PNG name the built-in images"
#endif

// The assembler lays out the whole table: the count, each image's size and offset as differences
// of its labels, then the images one after the other.
#define QX_ENTRY(n) ".long qx_builtin_image_end_" #n " - qx_builtin_image_" #n ", qx_builtin_image_" #n " - qx_builtin_images\n"
#define QX_IMAGE(n, file)                                                                                           \
    "qx_builtin_image_" #n ":\n"                                                                                     \
    ".incbin \"" file "\"\n"                                                                                         \
    "qx_builtin_image_end_" #n ":\n"
#define QX_SHAPE(n, shape) QX_IMAGE(n, QX_PARTICLE_SHAPES_DIR "/shape_" #shape ".png")
// The count 17 must match the entries and images listed below it, because readers find the first
// image's entry at byte 4 and the others every 8 bytes after it. The closing .previous returns the
// assembler to the section it was in, so the compiler's own output does not land in .rodata.
asm(".section .rodata\n"
    ".balign 4\n"
    ".globl qx_builtin_images\n"
    "qx_builtin_images:\n"
    ".long 17\n"
    QX_ENTRY(0) QX_ENTRY(1) QX_ENTRY(2) QX_ENTRY(3) QX_ENTRY(4) QX_ENTRY(5) QX_ENTRY(6) QX_ENTRY(7) QX_ENTRY(8)
    QX_ENTRY(9) QX_ENTRY(10) QX_ENTRY(11) QX_ENTRY(12) QX_ENTRY(13) QX_ENTRY(14) QX_ENTRY(15) QX_ENTRY(16)
    QX_IMAGE(0, QX_BUILTIN_IMAGES_DIR "/image_0.png")
    QX_SHAPE(1, 0) QX_SHAPE(2, 1) QX_SHAPE(3, 2) QX_SHAPE(4, 3) QX_SHAPE(5, 4) QX_SHAPE(6, 5) QX_SHAPE(7, 6)
    QX_SHAPE(8, 7) QX_SHAPE(9, 8) QX_SHAPE(10, 9) QX_SHAPE(11, 10) QX_SHAPE(12, 11) QX_SHAPE(13, 12) QX_SHAPE(14, 13)
    QX_IMAGE(15, QX_BUILTIN_FONT_PNG)
    QX_IMAGE(16, QX_BUILTIN_IMAGES_DIR "/image_16.png")
    ".globl qx_builtin_images_end\n"
    "qx_builtin_images_end:\n"
    ".previous\n");
#undef QX_SHAPE
#undef QX_IMAGE
#undef QX_ENTRY

// Declared as arrays, so the names stand for the label addresses; pointers would instead load the
// table's first bytes as an address.
extern "C" const uint8_t qx_builtin_images[], qx_builtin_images_end[];

namespace {

struct BuiltinImagesState {
    bool registered = false;
    std::span<const uint8_t> table{};
    int32_t count = 0;
    uint64_t totalSize = 0;
};
BuiltinImagesState g_images;

// memcpy allows any alignment, since a registered table may start at any address. The caller must
// keep at + 4 within the bytes.
uint32_t U32At(std::span<const uint8_t> bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The registered table, the embedded one when none was.
const BuiltinImagesState& Images() {
    if (!g_images.registered) BuiltinImages_Register(BuiltinImages_Embedded());
    return g_images;
}

}  // namespace

std::span<const uint8_t> BuiltinImages_Embedded() {
    return {qx_builtin_images, size_t(qx_builtin_images_end - qx_builtin_images)};
}

bool BuiltinImages_Register(std::span<const uint8_t> table) {
    // Set before the checks, so a refused table leaves a count of 0 and Images() does not fall
    // back to the embedded one.
    g_images = {.registered = true};
    if (table.size() < 4) return false;
    const uint64_t count = U32At(table, 0);
    // Keeps the entry reads below inside the table: 20 bytes have room for (20 - 4) / 8 = 2
    // entries, so a count of 3 is refused.
    if (count > (table.size() - 4) / 8) return false;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t size = U32At(table, 4 + i * 8), offset = U32At(table, 8 + i * 8);
        // The offset is tested first so the subtraction cannot wrap. In a table of 100 bytes,
        // offset 90 with size 10 passes and size 11 fails.
        if (offset > table.size() || size > table.size() - offset) return false;
        total += size;
    }
    g_images = {true, table, int32_t(count), total};
    return true;
}

int32_t BuiltinImages_Count() { return Images().count; }

uint64_t BuiltinImages_TotalSize() { return Images().totalSize; }

std::span<const uint8_t> BuiltinImages_Get(int32_t n) {
    const BuiltinImagesState& s = Images();
    if (n < 0 || n >= s.count) return {};
    // Image 2 has its entry at 4 + 2 * 8 = 20: the size at byte 20, the offset at 24.
    const size_t entry = 4 + size_t(n) * 8;
    return s.table.subspan(U32At(s.table, entry + 4), U32At(s.table, entry));
}

int32_t BuiltinImages_CreateTexture(int32_t n) {
    const std::span<const uint8_t> image = BuiltinImages_Get(n);
    // An image of zero length gives -1 too.
    if (image.empty()) return -1;
    return GR_Texture_CreateFromPNG(image.data(), uint32_t(image.size()), false);
}

void BuiltinImages_Reset() { g_images = {}; }
