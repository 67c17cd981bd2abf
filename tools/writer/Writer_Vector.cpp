/*
 * Serialises a vector sprite description into one byte vector, which can also be written to a
 * file. The data runs in a fixed sequence: header and tables, items, timeline header, frames with
 * their objects, then masks. Items nest as subshapes, fills and meshes, and the format version is
 * passed down to the meshes because it decides which arrays they carry. Counts precede the data
 * they describe, and byte blocks are padded so that the words after them stay on multiples of 4
 * from the start.
 */
#include "writer/Writer_Vector.h"

#include <type_traits>

#include "writer/Writer_Body.h"
#include "writer/Writer_File.h"

namespace qxwriter {

namespace {

constexpr uint32_t kLongHeader = 0x80000000u;
constexpr int32_t kShortHeaderVersion = 4;

// Zero bytes after `length` bytes up to a multiple of 4.
void Pad(ChunkBody& body, uint64_t length) {
    // Works from the block's own length, not the body's position: 5 bytes get three zeros, 8 get
    // none. This aligns the next word only if the block itself began on a multiple of 4.
    for (uint64_t n = length; n % 4 != 0; ++n) body.U8(0);
}

void Matrix(ChunkBody& body, const VectorMatrixInfo& m) {
    for (float value : m) body.F32(value);
}

// Writes elements back to back without a count, so the caller must have written the count already.
// It counts whole elements, not words: two triangles count as 2 but take six words.
template <typename T, size_t N>
void Arrays(ChunkBody& body, const std::vector<std::array<T, N>>& values) {
    for (const auto& value : values)
        for (T part : value) {
            if constexpr (std::is_same_v<T, float>) body.F32(part);
            else body.U32(part);
        }
}

// The kind selects the layout that follows; a kind other than 1, 2 or 3 leaves just its own word.
void Fill(ChunkBody& body, const VectorFillInfo& f) {
    body.I32(f.kind);
    if (f.kind == 1) {
        body.U32(f.rgba);
    } else if (f.kind == 2) {
        body.I32(f.gradientKind);
        Matrix(body, f.matrix);
        for (int i = 0; i < 3; ++i) body.U32(0);
        body.U32(uint32_t(f.records.size()));
        for (const auto& [ratio, colour] : f.records) {
            body.I32(ratio);
            body.U32(colour);
        }
    } else if (f.kind == 3) {
        body.I32(f.bitmapKind);
        body.I32(f.bitmapId);
        Matrix(body, f.matrix);
        for (int i = 0; i < 3; ++i) body.U32(0);
    }
}

void Mesh(ChunkBody& body, const VectorMeshInfo& m, int32_t version) {
    body.U32(0);
    body.I32(m.fillStyle);
    body.I32(m.lineStyle);
    // All counts come before the first array, in the same order as the arrays below. The second
    // count is a constant 0 and has no array. Version 4 writes five counts, version 5 seven and
    // version 6 nine, so a new array needs its count and its data under the same version test.
    for (size_t count : {m.fillPoints.size(), size_t(0), m.fillTriangles.size(), m.linePoints.size(),
                         m.lineTriangles.size()})
        body.U32(uint32_t(count));
    if (version >= 5) {
        body.U32(uint32_t(m.fillEdges.size()));
        body.U32(uint32_t(m.fillOffsets.size()));
    }
    if (version >= 6) {
        body.U32(uint32_t(m.lineEdges.size()));
        body.U32(uint32_t(m.lineOffsets.size()));
    }
    Arrays(body, m.fillPoints);
    Arrays(body, m.fillTriangles);
    Arrays(body, m.linePoints);
    Arrays(body, m.lineTriangles);
    if (version >= 5) {
        Arrays(body, m.fillEdges);
        Arrays(body, m.fillOffsets);
    }
    if (version >= 6) {
        Arrays(body, m.lineEdges);
        Arrays(body, m.lineOffsets);
    }
}

void Item(ChunkBody& body, const VectorItemInfo& item, int32_t version) {
    body.I32(item.kind);
    body.I32(item.id);
    if (item.kind == 1) {
        for (int i = 0; i < 4; ++i) body.F32(0);
        body.U32(uint32_t(item.subshapes.size()));
        for (const VectorSubshapeInfo& sub : item.subshapes) {
            for (size_t count : {sub.fills.size(), sub.lineColours.size(), sub.meshes.size()})
                body.U32(uint32_t(count));
            for (const VectorFillInfo& f : sub.fills) Fill(body, f);
            for (uint32_t colour : sub.lineColours) body.U32(colour);
            for (const VectorMeshInfo& m : sub.meshes) Mesh(body, m, version);
        }
    } else if (item.kind == 2) {
        body.I32(item.format);
        body.I32(item.width);
        body.I32(item.height);
        for (size_t length : {item.data.size(), item.alpha.size(), item.palette.size()}) body.U32(uint32_t(length));
        for (const auto* bytes : {&item.data, &item.alpha, &item.palette}) body.Bytes(*bytes);
        // The three byte blocks run together without gaps, so a single padding covers their sum:
        // lengths 5, 2 and 0 make 7 bytes and get one zero.
        Pad(body, item.data.size() + item.alpha.size() + item.palette.size());
    }
}

void Object(ChunkBody& body, const VectorObjectInfo& o) {
    for (int32_t value : {o.visible, o.item, o.depth, o.clipDepth}) body.I32(value);
    for (const auto* channels : {&o.multiply, &o.add, &o.edgeAdd})
        for (int32_t value : *channels) body.I32(value);
    for (float value : o.bounds) body.F32(value);
    Matrix(body, o.matrix);
    for (int i = 0; i < 3; ++i) body.U32(0);
}

}  // namespace

std::vector<uint8_t> BuildVectorData(const VectorDataInfo& info) {
    ChunkBody body;
    const auto tables = uint32_t(info.jpegTables.size());
    // The top bit of the first word tells the two headers apart and the remaining bits hold the
    // table length. Version 4 with 16 table bytes gives 0x80000010 and then 4; version 6 without
    // tables gives 0x80000000 and then 6.
    if (info.version == kShortHeaderVersion && tables == 0) {
        body.U32(0);
    } else {
        body.U32(kLongHeader | tables);
        body.I32(info.version);
    }
    body.Bytes(info.jpegTables);
    Pad(body, tables);
    body.U32(uint32_t(info.items.size()));
    for (const VectorItemInfo& item : info.items) Item(body, item, info.version);

    body.U32(0);
    body.U32(uint32_t(info.frames.size()));
    for (float value : info.bounds) body.F32(value);
    // The mask count and the shared mask size are written here, ahead of the frames, while the
    // mask bytes come after the last frame.
    body.U32(uint32_t(info.masks.size()));
    body.I32(info.maskWidth);
    body.I32(info.maskHeight);
    for (const VectorFrameInfo& frame : info.frames) {
        body.U32(uint32_t(frame.objects.size()));
        for (float value : frame.bounds) body.F32(value);
        for (const VectorObjectInfo& o : frame.objects) Object(body, o);
    }
    for (const std::vector<uint8_t>& runs : info.masks) {
        body.U32(uint32_t(runs.size()));
        body.Bytes(runs);
        Pad(body, runs.size());
    }
    return body.Place(0).bytes;
}

void WriteVectorFile(const std::string& path, const VectorDataInfo& info) { WriteFileBytes(path, BuildVectorData(info)); }

}  // namespace qxwriter
