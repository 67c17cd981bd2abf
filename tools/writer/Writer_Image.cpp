/*
 * Collects chunk bodies in order and turns them into one image in two stages. Build first places
 * and appends each chunk, noting where labels are marked and where they are referenced, and then
 * patches the references once every address is known. A reference may therefore point at a chunk
 * that comes later. The label source is shared by the string pool and the chunk bodies, so one
 * table indexed by label id serves them all.
 */
#include "writer/Writer_Image.h"

#include <algorithm>
#include <optional>
#include <string>

namespace qxwriter {

ChunkBody& ImageWriter::AddChunk(std::string_view tag) {
    if (tag.size() != 4) throw WriterError("chunk tag \"" + std::string(tag) + "\" is not four bytes");
    Chunk chunk{{}, std::make_unique<ChunkBody>(&strings_)};
    std::copy(tag.begin(), tag.end(), chunk.tag.begin());
    chunks_.push_back(std::move(chunk));
    return *chunks_.back().body;
}

void ImageWriter::AddStringChunk() {
    if (hasStringChunk_) throw WriterError("the string pool is placed twice");
    hasStringChunk_ = true;
    // The null body is what makes PlaceChunk emit the pool here.
    chunks_.push_back({{'S', 'T', 'R', 'G'}, nullptr});
}

namespace {

void PutU32At(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) image[at + i] = uint8_t(value >> (8 * i));
}

std::string LabelName(Label label) { return "label " + std::to_string(label.id); }

size_t CheckedLabel(Label label, size_t count) {
    if (label.id >= count) throw WriterError(LabelName(label) + " belongs to another image");
    return label.id;
}

}  // namespace

ChunkBody::Placed ImageWriter::PlaceChunk(const Chunk& chunk, uint64_t start) const {
    if (chunk.body) return chunk.body->Place(start);
    // The pool is emitted only during Build, so a "STRG" chunk placed early still holds strings
    // that were referenced by chunks added after it.
    ChunkBody pool;
    strings_.Emit(pool);
    return pool.Place(start);
}

std::vector<uint8_t> ImageWriter::Build() const {
    if (strings_.Count() > 0 && !hasStringChunk_) throw WriterError("strings are referenced but no \"STRG\" chunk holds them");

    std::vector<uint8_t> image{'F', 'O', 'R', 'M', 0, 0, 0, 0};
    std::vector<std::optional<uint64_t>> labelAt(labels_.Count());
    std::vector<std::pair<size_t, Label>> refs;  // image positions to patch

    for (const Chunk& chunk : chunks_) {
        // The body starts after its tag and length: the first chunk begins at 8, so its body
        // begins at 16.
        const uint64_t start = image.size() + 8;
        ChunkBody::Placed placed = PlaceChunk(chunk, start);
        if (start + placed.bytes.size() > UINT32_MAX) throw WriterError("the image is larger than 4 GiB");

        image.insert(image.end(), chunk.tag.begin(), chunk.tag.end());
        image.insert(image.end(), 4, 0);
        PutU32At(image, image.size() - 4, uint32_t(placed.bytes.size()));
        image.insert(image.end(), placed.bytes.begin(), placed.bytes.end());

        for (auto [label, at] : placed.marks) {
            std::optional<uint64_t>& slot = labelAt[CheckedLabel(label, labelAt.size())];
            if (slot) throw WriterError(LabelName(label) + " is marked twice");
            slot = at;
        }
        // Reference positions are relative to the body and need `start` added, while marks are
        // stored above just as Place returns them.
        for (auto [pos, label] : placed.refs) refs.emplace_back(start + pos, label);
    }

    for (auto [pos, label] : refs) {
        const std::optional<uint64_t>& at = labelAt[CheckedLabel(label, labelAt.size())];
        if (!at) throw WriterError(LabelName(label) + " is referenced but never marked");
        PutU32At(image, pos, uint32_t(*at));
    }
    // The length leaves out the tag and the length word itself, hence 8 less than the size.
    PutU32At(image, 4, uint32_t(image.size() - 8));
    return image;
}

}  // namespace qxwriter
