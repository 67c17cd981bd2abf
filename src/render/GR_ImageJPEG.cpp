// JPEG decoding through libjpeg from memory. The library's standard error manager would end the
// process on a damaged file; here its fatal errors jump back and fail the one decode. Data that
// ends early fails it too, rather than being made up to the size the header claims; other
// warnings (stray bytes, corrupt data) stay quiet and the decode goes on.
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <utility>

#include "render/GR_Image.h"

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }
void NoMessage(j_common_ptr) {}
void EndEarly(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JumpBack(info);
}

uint32_t PixelFrom(const JSAMPLE* sample, int components) {
    if (components == 1) return 0xFF000000u | uint32_t(sample[0]) * 0x010101u;
    const uint32_t alpha = components == 4 ? sample[3] : 0xFFu;
    return alpha << 24 | uint32_t(sample[0]) << 16 | uint32_t(sample[1]) << 8 | sample[2];
}

// What survives a jump: the caller's.
struct JpegDecode {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    std::vector<JSAMPLE> line;
    GR_DecodedImage image;
};

bool DecodeGuarded(JpegDecode& d, const uint8_t* bytes, uint32_t size) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, bytes, size);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    if (int64_t(d.info.image_width) * int64_t(d.info.image_height) > GR_IMAGE_MAX_PIXELS) return false;
    jpeg_start_decompress(&d.info);
    const int components = d.info.output_components;
    if (components != 1 && components != 3 && components != 4) return false;
    const auto width = size_t(d.info.output_width);
    d.line.resize(width * size_t(components));
    d.image.pixels.resize(width * d.info.output_height);
    while (d.info.output_scanline < d.info.output_height) {
        uint32_t* out = &d.image.pixels[size_t(d.info.output_scanline) * width];
        JSAMPROW row = d.line.data();
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
        for (size_t x = 0; x < width; ++x) out[x] = PixelFrom(&d.line[x * size_t(components)], components);
    }
    jpeg_finish_decompress(&d.info);
    d.image.width = int32_t(d.info.output_width);
    d.image.height = int32_t(d.info.output_height);
    return true;
}

}  // namespace

GR_DecodedImage ImageDecode_JPEG(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size == 0) return {};
    JpegDecode d;
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = JumpBack;
    d.errors.manager.output_message = NoMessage;
    d.errors.manager.emit_message = EndEarly;
    const bool decoded = DecodeGuarded(d, bytes, size);
    jpeg_destroy_decompress(&d.info);
    return decoded ? std::move(d.image) : GR_DecodedImage{};
}
