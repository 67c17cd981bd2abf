// A chunk of the tests' own read from a writer-built image, damaged first where a test asks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "image/Image_Reader.h"
#include "writer/Writer_Image.h"

namespace roomtest {

// Builds `image` with `add(writer)` and a string pool, lets `patch(image, body)` damage it (body:
// the chunk body's image offset) and hands the body to `read`; the fault text, empty when none.
template <typename Add, typename Patch, typename Read>
std::string LoadChunk(std::vector<uint8_t>& image, const char* tag, Add add, Patch patch, Read read) {
    qxwriter::ImageWriter writer;
    add(writer);
    writer.AddStringChunk();
    image = writer.Build();
    const uint32_t at = qxtest::ChunkBodyAt(image, tag);
    patch(image, at);
    ImageFault fault;
    ImageReader whole(image.data(), uint32_t(image.size()), fault);
    ImageReader body = whole.View(at, qxtest::U32At(image, at - 4), tag);
    read(body);
    return fault.text;
}

inline void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace roomtest
