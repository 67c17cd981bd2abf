// Builds a data image: "FORM", u32 length of the rest, then the chunks in the order they were
// added, each a 4-byte tag, u32 body length and the body. Loaders bring their chunk formats here
// as functions that fill a ChunkBody.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "writer/Writer_Body.h"
#include "writer/Writer_Label.h"
#include "writer/Writer_StringPool.h"

namespace qxwriter {

class ImageWriter {
public:
    ImageWriter() : strings_(labels_) {}
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // A new chunk at the end; `tag` is exactly four bytes. The body stays valid as long as the writer.
    ChunkBody& AddChunk(std::string_view tag);
    // The string pool goes here, as a "STRG" chunk; at most once per image.
    void AddStringChunk();

    Label NewLabel() { return labels_.New(); }
    StringPool& Strings() { return strings_; }

    // Lays out every chunk and patches every reference. Throws WriterError for a label marked twice
    // or referenced and never marked, pooled strings with no "STRG" chunk, or an image past 4 GiB.
    std::vector<uint8_t> Build() const;

private:
    struct Chunk {
        std::array<uint8_t, 4> tag;
        std::unique_ptr<ChunkBody> body;  // null for the string pool's place
    };

    ChunkBody::Placed PlaceChunk(const Chunk& chunk, uint64_t start) const;

    LabelSource labels_;
    StringPool strings_;
    std::vector<Chunk> chunks_;
    bool hasStringChunk_ = false;
};

}  // namespace qxwriter
