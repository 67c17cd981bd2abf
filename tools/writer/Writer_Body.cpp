/*
 * Collects a chunk's bytes without padding and turns them into final bytes once the chunk's image
 * offset is known. The typed writes append to one buffer, while Align, Mark and Ref only record
 * positions in it. Place then inserts the padding and moves the recorded positions by the padding
 * in front of them. References stay zero words until ImageWriter::Build patches them.
 */
#include "writer/Writer_Body.h"

#include <bit>
#include <string>

#include "writer/Writer_StringPool.h"

namespace qxwriter {

void ChunkBody::PutLE(uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes_.push_back(uint8_t(value >> (8 * i)));
}

void ChunkBody::U8(uint8_t value) { PutLE(value, 1); }
void ChunkBody::U16(uint16_t value) { PutLE(value, 2); }
void ChunkBody::I16(int16_t value) { PutLE(uint16_t(value), 2); }
void ChunkBody::U32(uint32_t value) { PutLE(value, 4); }
void ChunkBody::I32(int32_t value) { PutLE(uint32_t(value), 4); }
void ChunkBody::U64(uint64_t value) { PutLE(value, 8); }
// Floats go out as their bit pattern, not converted to an integer: 1.0f becomes the bytes 00 00 80
// 3F.
void ChunkBody::F32(float value) { PutLE(std::bit_cast<uint32_t>(value), 4); }
void ChunkBody::F64(double value) { PutLE(std::bit_cast<uint64_t>(value), 8); }

void ChunkBody::Bytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void ChunkBody::StringRef(std::string_view text) {
    if (!strings_) throw WriterError("this body has no string pool to hold \"" + std::string(text) + "\"");
    Ref(strings_->TextLabel(strings_->Intern(text)));
}

void ChunkBody::NoString() { U32(0); }

void ChunkBody::Align(uint32_t alignment) {
    // A cap keeps a typo from padding an image with gigabytes of zeros.
    if (!std::has_single_bit(alignment) || alignment > kMaxAlignment)
        throw WriterError("alignment " + std::to_string(alignment) + " is not a power of two up to " + std::to_string(kMaxAlignment));
    // No byte is written here, because the amount of padding depends on where the chunk starts.
    aligns_.push_back({bytes_.size(), alignment});
}

void ChunkBody::Mark(Label label) { marks_.push_back({bytes_.size(), aligns_.size(), label}); }

void ChunkBody::Ref(Label label) {
    // The position is taken before the placeholder is written, so it names the word's first byte.
    refs_.push_back({bytes_.size(), aligns_.size(), label});
    U32(0);  // patched by ImageWriter::Build
}

// Changes nothing in the body, so it can be called again with another start. It relies on the
// alignment points being in ascending order, which holds because the buffer only grows.
ChunkBody::Placed ChunkBody::Place(uint64_t start) const {
    Placed placed;
    // padBefore[k]: padding inserted by the first k alignments.
    std::vector<size_t> padBefore{0};
    size_t copied = 0;
    for (const AlignPoint& a : aligns_) {
        placed.bytes.insert(placed.bytes.end(), bytes_.begin() + copied, bytes_.begin() + a.at);
        copied = a.at;
        // The mask gives the remainder because alignments are powers of two. With start 20, 10
        // bytes so far and alignment 8, 30 & 7 is 6 and the padding is 2.
        uint64_t misalign = (start + placed.bytes.size()) & (a.alignment - 1);
        size_t pad = misalign ? a.alignment - misalign : 0;
        placed.bytes.insert(placed.bytes.end(), pad, 0);
        padBefore.push_back(padBefore.back() + pad);
    }
    placed.bytes.insert(placed.bytes.end(), bytes_.begin() + copied, bytes_.end());

    // In that example a mark at 10 made before the Align lands at 30, and one made after it at 32.
    // References get no start added, since they index the placed bytes.
    for (const Anchor& m : marks_) placed.marks.emplace_back(m.label, start + m.at + padBefore[m.alignsBefore]);
    for (const Anchor& r : refs_) placed.refs.emplace_back(r.at + padBefore[r.alignsBefore], r.label);
    return placed;
}

}  // namespace qxwriter
