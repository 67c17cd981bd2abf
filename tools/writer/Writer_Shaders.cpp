/*
 * Writes each present shader as one record: name, type word, eight text references and attribute
 * names, then the versioned tail if type bit 31 is set.
 */
#include "writer/Writer_Shaders.h"

#include "writer/Writer_Records.h"

namespace qxwriter {

ChunkBody& AddShaderChunk(ImageWriter& image, const std::vector<std::optional<ShaderInfo>>& shaders) {
    return AddRecordTableChunk(image, "SHDR", shaders, [](ChunkBody& body, const ShaderInfo& s) {
        body.StringRef(s.name);
        body.U32(s.type);
        for (const std::string& text : s.texts) {
            if (text.empty()) body.NoString();
            else body.StringRef(text);
        }
        body.U32(uint32_t(s.attributes.size()));
        for (const std::string& attribute : s.attributes) body.StringRef(attribute);
        if (!(s.type & 0x80000000u)) return;
        body.U32(s.version);
        // The conditions accumulate: version 0 adds nothing after its word, version 1 adds four
        // pairs (8 words), and version 2 or higher adds two more pairs (12 words in all).
        if (s.version >= 1)
            for (const auto& [offset, size] : s.blocks) {
                body.U32(offset);
                body.U32(size);
            }
        if (s.version >= 2)
            for (uint32_t offset : s.extraOffsets) {
                body.U32(offset);
                body.U32(0);
            }
    });
}

}  // namespace qxwriter
