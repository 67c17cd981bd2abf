// Builder of the shader chunk "SHDR": a table of entries, each its name, type word, the eight
// source texts in pairs, the attribute names and, in the newer layout (type bit 31), a version
// word with the data blocks and offsets that version carries.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/Writer_Image.h"

namespace qxwriter {

struct ShaderInfo {
    std::string name;
    uint32_t type = 2;  // bit 31 marks the newer layout
    // Entry words 2..9: three vertex and fragment pairs for other back ends around the pair of
    // words 6/7. An empty text is written as no text (offset 0).
    std::array<std::string, 8> texts;
    std::vector<std::string> attributes;
    uint32_t version = 2;  // newer layout only
    std::array<std::pair<uint32_t, uint32_t>, 4> blocks{};  // version 1 and later: offset, size
    std::array<uint32_t, 2> extraOffsets{};                 // version 2 and later
};

// A missing shader leaves its slot empty (offset 0).
ChunkBody& AddShaderChunk(ImageWriter& image, const std::vector<std::optional<ShaderInfo>>& shaders);

}  // namespace qxwriter
