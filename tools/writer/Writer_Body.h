// One chunk's body: little-endian typed writes, alignment and label marks and references.
// Alignment is to absolute image offsets, so the padding is decided only when the image is laid out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "writer/Writer_Label.h"

namespace qxwriter {

class StringPool;

class ChunkBody {
public:
    // Without a pool the body cannot hold string references.
    explicit ChunkBody(StringPool* strings = nullptr) : strings_(strings) {}

    void U8(uint8_t value);
    void U16(uint16_t value);
    void I16(int16_t value);
    void U32(uint32_t value);
    void I32(int32_t value);
    void U64(uint64_t value);
    void F32(float value);
    void F64(double value);
    void Bytes(std::span<const uint8_t> bytes);

    // A string reference to `text`, pooled once per image; NoString writes the 0 of "no text".
    void StringRef(std::string_view text);
    void NoString();

    static constexpr uint32_t kMaxAlignment = 65536;
    // Zero bytes up to the next image offset that is a multiple of `alignment`, a power of two
    // up to kMaxAlignment.
    void Align(uint32_t alignment);
    // `label` names the image offset of the next byte written here.
    void Mark(Label label);
    // A u32 that becomes the image offset of `label`.
    void Ref(Label label);

    // The body as it stands at image offset `start`: padded bytes, the absolute offsets of its
    // marks, and the body-relative positions of its references, for ImageWriter to patch.
    struct Placed {
        std::vector<uint8_t> bytes;
        std::vector<std::pair<Label, uint64_t>> marks;
        std::vector<std::pair<size_t, Label>> refs;
    };
    Placed Place(uint64_t start) const;

private:
    // A position in the unpadded bytes, with the number of alignments requested before it: a mark
    // made right before an Align stays in front of the padding, one made right after lands behind it.
    struct Anchor {
        size_t at;
        size_t alignsBefore;
        Label label;
    };
    struct AlignPoint {
        size_t at;
        uint32_t alignment;
    };

    void PutLE(uint64_t value, size_t size);

    StringPool* strings_;
    std::vector<uint8_t> bytes_;
    std::vector<AlignPoint> aligns_;
    std::vector<Anchor> marks_;
    std::vector<Anchor> refs_;
};

}  // namespace qxwriter
