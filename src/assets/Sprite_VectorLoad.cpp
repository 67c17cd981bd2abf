// Reading vector data: the header with the shared JPEG tables, the items (shapes and bitmaps),
// the timeline of frames and display objects, and the run-length collision masks; then the
// sprite's size, box, origin and reach from what was read.
#include <algorithm>
#include <cmath>

#include "assets/Asset_Files.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Vector.h"
#include "core/Value_Convert.h"
#include "image/Image_Reader.h"
#include "render/GR_Texture.h"

namespace {

// The top bit of the first word tells that a version word comes next; the other 31 bits are the
// length of the JPEG tables. A first word of 0x8000000A means a version follows, then 10 table
// bytes.
constexpr uint32_t kTablesFollowVersion = 0x80000000u;
constexpr int32_t kDefaultVersion = 4;
// Eight words: one skipped, two style numbers and five counts. Versions 5 and 6 store more, so
// this is the least a mesh can take, which is what the check on the mesh count needs.
constexpr uint32_t kMeshHeaderBytes = 32;
constexpr uint32_t kObjectBytes = 100;  // 25 words
constexpr uint32_t kFrameHeaderBytes = 20;
// Every run byte covers at most 128 mask pixels: masks larger than their runs can cover are
// damaged, and would only make the load allocate what the data never describes.
constexpr uint64_t kPixelsPerRunByte = 128;

// Rounds up to whole words: 5 becomes 8, and 8 stays 8. Skipping only the plain length of a byte
// block would leave the next word misread.
uint32_t Padded(uint64_t bytes) { return uint32_t((bytes + 3) & ~uint64_t(3)); }

// Six values in the order m00, m10, m30, m01, m11, m31.
VectorMatrix ReadMatrix(ImageReader& r) {
    VectorMatrix m;
    m.m00 = r.F32();
    m.m10 = r.F32();
    m.m30 = r.F32();
    m.m01 = r.F32();
    m.m11 = r.F32();
    m.m31 = r.F32();
    return m;
}

bool ReadPoints(ImageReader& r, uint32_t count, std::vector<VectorPoint>& out) {
    // The count must pass Fits before the vector is sized, so a damaged count ends the read
    // instead of taking memory for points that are not there. The other readers here keep the same
    // order.
    if (!r.Fits(count, 8, "vector points")) return false;
    out.resize(count);
    for (VectorPoint& p : out) {
        p.x = r.F32();
        p.y = r.F32();
    }
    return r.Ok();
}

// Triangles whose corners all name points are kept; the others are left out.
bool ReadTriangles(ImageReader& r, uint32_t count, size_t points, std::vector<VectorTriangle>& out) {
    if (!r.Fits(count, 12, "vector triangles")) return false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Braces make the three reads happen left to right. All three are done before the test, so
        // a dropped triangle still leaves the reader at the start of the next one.
        const VectorTriangle t{uint16_t(r.U32()), uint16_t(r.U32()), uint16_t(r.U32())};
        if (t.a < points && t.b < points && t.c < points) out.push_back(t);
    }
    return r.Ok();
}

bool ReadEdges(ImageReader& r, uint32_t count, size_t points, std::vector<VectorEdge>& out) {
    if (!r.Fits(count, 8, "vector edges")) return false;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const VectorEdge e{uint16_t(r.U32()), uint16_t(r.U32())};
        if (e.a < points && e.b < points) out.push_back(e);
    }
    return r.Ok();
}

// The fringe needs an offset for every point its edges name.
void KeepFringeOnlyWithOffsets(const std::vector<VectorPoint>& points, std::vector<VectorEdge>& edges,
                               std::vector<VectorPoint>& offsets) {
    // Edges were already held to the point count, so equal sizes mean that each edge end has its
    // offset. A mesh with 10 points and 8 offsets loses its whole fringe.
    if (offsets.size() == points.size()) return;
    edges.clear();
    offsets.clear();
}

bool ReadMesh(ImageReader& r, int32_t version, VectorMesh& mesh) {
    r.Skip(4);
    mesh.fillStyle = r.I32();
    mesh.lineStyle = r.I32();
    const uint32_t points = r.U32(), pairs = r.U32(), triangles = r.U32(), linePoints = r.U32(),
                   lineTriangles = r.U32();
    // These stay 0 for versions that do not store them, and the reads below then take no bytes.
    // Version 5 brings the fill fringe, version 6 the line fringe as well.
    uint32_t fillEdges = 0, fillOffsets = 0, lineEdges = 0, lineOffsets = 0;
    if (version >= 5) {
        fillEdges = r.U32();
        fillOffsets = r.U32();
    }
    if (version >= 6) {
        lineEdges = r.U32();
        lineOffsets = r.U32();
    }
    // The pairs are passed over, not kept. Fits comes first so that pairs * 8 cannot wrap in 32
    // bits.
    if (!ReadPoints(r, points, mesh.fillPoints) || !r.Fits(pairs, 8, "vector pairs")) return false;
    r.Skip(pairs * 8);
    if (!ReadTriangles(r, triangles, mesh.fillPoints.size(), mesh.fillTriangles) ||
        !ReadPoints(r, linePoints, mesh.linePoints) ||
        !ReadTriangles(r, lineTriangles, mesh.linePoints.size(), mesh.lineTriangles) ||
        !ReadEdges(r, fillEdges, mesh.fillPoints.size(), mesh.fillEdges) ||
        !ReadPoints(r, fillOffsets, mesh.fillOffsets) ||
        !ReadEdges(r, lineEdges, mesh.linePoints.size(), mesh.lineEdges) ||
        !ReadPoints(r, lineOffsets, mesh.lineOffsets))
        return false;
    // Edges are stored ahead of their offsets, so the two can be matched only after both are read.
    KeepFringeOnlyWithOffsets(mesh.fillPoints, mesh.fillEdges, mesh.fillOffsets);
    KeepFringeOnlyWithOffsets(mesh.linePoints, mesh.lineEdges, mesh.lineOffsets);
    return true;
}

// Gives the position in the list, not the id. The list holds only the items read so far, so a fill
// finds its bitmap only when that bitmap was stored before the shape; otherwise it gets -1.
int32_t FindBitmapItem(const std::vector<VectorItem>& items, int32_t id) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == VECTOR_ITEM_BITMAP && items[i].id == id) return int32_t(i);
    return -1;
}

bool ReadFill(ImageReader& r, const std::vector<VectorItem>& items, VectorFill& fill) {
    fill.kind = r.I32();
    if (fill.kind == VECTOR_FILL_SOLID) {
        fill.colour = Vector_ArgbFromBytes(r.U32());
    } else if (fill.kind == VECTOR_FILL_GRADIENT) {
        fill.gradientKind = r.I32();
        fill.matrix = ReadMatrix(r);
        r.Skip(12);
        const uint32_t count = r.U32();
        if (!r.Fits(count, 8, "gradient records")) return false;
        fill.records.resize(count);
        for (VectorGradientRecord& record : fill.records) {
            record.ratio = std::clamp(r.I32(), 0, 255);
            record.colour = Vector_ArgbFromBytes(r.U32());
        }
        if (r.Ok()) VectorGradient_MakeTexture(fill);
    } else if (fill.kind == VECTOR_FILL_BITMAP) {
        fill.bitmapKind = r.I32();
        fill.bitmapId = r.I32();
        fill.matrix = ReadMatrix(r);
        r.Skip(12);
        fill.bitmapItem = FindBitmapItem(items, fill.bitmapId);
    }
    return r.Ok();
}

bool ReadSubshape(ImageReader& r, int32_t version, const std::vector<VectorItem>& items, VectorSubshape& sub) {
    const uint32_t fills = r.U32(), lines = r.U32(), meshes = r.U32();
    if (!r.Fits(fills, 4, "fill styles") || !r.Fits(lines, 4, "line colours") ||
        !r.Fits(meshes, kMeshHeaderBytes, "meshes"))
        return false;
    sub.fills.resize(fills);
    for (VectorFill& fill : sub.fills)
        if (!ReadFill(r, items, fill)) return false;
    sub.lineColours.resize(lines);
    for (uint32_t& colour : sub.lineColours) colour = Vector_ArgbFromBytes(r.U32());
    sub.meshes.resize(meshes);
    for (VectorMesh& mesh : sub.meshes)
        if (!ReadMesh(r, version, mesh)) return false;
    return r.Ok();
}

bool ReadShape(ImageReader& r, int32_t version, const std::vector<VectorItem>& items, VectorItem& shape) {
    r.Skip(16);
    const uint32_t count = r.U32();
    if (!r.Fits(count, 12, "subshapes")) return false;
    shape.subshapes.resize(count);
    for (VectorSubshape& sub : shape.subshapes)
        if (!ReadSubshape(r, version, items, sub)) return false;
    return true;
}

const uint8_t* Here(const ImageReader& r) { return r.Bytes() + (r.Position() - r.Begin()); }

bool ReadBitmap(ImageReader& r, const std::vector<uint8_t>& tables, VectorItem& item) {
    VectorBitmapData bitmap;
    bitmap.format = r.I32();
    bitmap.width = r.I32();
    bitmap.height = r.I32();
    bitmap.dataLength = r.U32();
    bitmap.alphaLength = r.U32();
    bitmap.paletteLength = r.U32();
    // Summed in 64 bits, since three 32-bit lengths could wrap and pass the check as a small
    // total.
    const uint64_t total = uint64_t(bitmap.dataLength) + bitmap.alphaLength + bitmap.paletteLength;
    if (!r.Fits(total, 1, "vector bitmap")) return false;
    // The three parts lie back to back and are not copied here: the pointers reach into the
    // reader's own bytes and are good only while those live.
    bitmap.data = Here(r);
    bitmap.alpha = bitmap.data + bitmap.dataLength;
    bitmap.palette = bitmap.alpha + bitmap.alphaLength;
    // One padding covers the three parts together, not each of them.
    r.Skip(Padded(total));
    if (!r.Ok()) return false;
    VectorBitmapFill_Decode(item, bitmap, tables);
    return true;
}

bool ReadItems(ImageReader& r, int32_t version, const std::vector<uint8_t>& tables, std::vector<VectorItem>& items) {
    const uint32_t count = r.U32();
    if (!r.Fits(count, 8, "vector items")) return false;
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        VectorItem item;
        item.kind = r.I32();
        item.id = r.I32();
        // An item of another kind has only its kind and id read, yet still goes in the list:
        // display objects name items by position, and a gap would shift the later ones.
        const bool ok = item.kind == VECTOR_ITEM_SHAPE    ? ReadShape(r, version, items, item)
                        : item.kind == VECTOR_ITEM_BITMAP ? ReadBitmap(r, tables, item)
                                                          : r.Ok();
        // Stored before the result is looked at: a shape that failed halfway may already own
        // gradient textures, and the VectorSprite destructor frees only what is in the list.
        items.push_back(std::move(item));
        if (!ok) return false;
    }
    return true;
}

void ReadBounds(ImageReader& r, float& left, float& right, float& top, float& bottom) {
    left = r.F32() * VECTOR_UNIT;
    right = r.F32() * VECTOR_UNIT;
    top = r.F32() * VECTOR_UNIT;
    bottom = r.F32() * VECTOR_UNIT;
}

// Multipliers and adds come as red, green, blue, alpha; they are kept as blue, green, red, alpha.
void ReadChannels(ImageReader& r, int32_t (&out)[4]) {
    out[2] = r.I32();
    out[1] = r.I32();
    out[0] = r.I32();
    out[3] = r.I32();
}

VectorObject ReadObject(ImageReader& r) {
    VectorObject o;
    o.visible = r.I32() != 0;
    o.item = r.I32();
    o.depth = r.I32();
    o.clipDepth = r.I32();
    ReadChannels(r, o.multiply);
    ReadChannels(r, o.add);
    ReadChannels(r, o.edgeAdd);
    ReadBounds(r, o.left, o.right, o.top, o.bottom);
    o.matrix = ReadMatrix(r);
    r.Skip(12);
    return o;
}

bool ReadFrames(ImageReader& r, uint32_t count, size_t items, std::vector<VectorFrame>& frames) {
    if (!r.Fits(count, kFrameHeaderBytes, "vector frames")) return false;
    frames.resize(count);
    for (VectorFrame& frame : frames) {
        const uint32_t objects = r.U32();
        ReadBounds(r, frame.left, frame.right, frame.top, frame.bottom);
        if (!r.Fits(objects, kObjectBytes, "display objects")) return false;
        for (uint32_t i = 0; i < objects; ++i) {
            const VectorObject o = ReadObject(r);
            // The object was read whole before this test, so leaving it out does not disturb the
            // reader. Those that stay can index the items unchecked.
            if (o.item >= 0 && size_t(o.item) < items) frame.objects.push_back(o);
        }
    }
    return r.Ok();
}

bool ReadMasks(ImageReader& r, uint32_t count, VectorSprite& out) {
    if (!r.Fits(count, 4, "vector masks")) return false;
    out.maskRuns.resize(count);
    uint64_t runBytes = 0;
    for (std::vector<uint8_t>& runs : out.maskRuns) {
        const uint32_t length = r.U32();
        if (!r.Fits(length, 1, "mask runs")) return false;
        runs.assign(Here(r), Here(r) + length);
        runBytes += length;
        r.Skip(Padded(length));
        if (!r.Ok()) return false;
    }
    // A negative width or height counts as 0. The test is on all masks together: two masks of 256
    // by 64 are 32768 pixels, so their runs must hold at least 256 bytes in sum.
    const uint64_t pixels = uint64_t(std::max(out.maskWidth, 0)) * uint64_t(std::max(out.maskHeight, 0));
    if (pixels * count > runBytes * kPixelsPerRunByte) {
        r.Fail("vector masks larger than their runs");
        return false;
    }
    return true;
}

}  // namespace

VectorSprite::~VectorSprite() {
    // Items and fills can each hold a texture; an index below 0 means there is none. This also
    // cleans up after a read that failed partway.
    for (VectorItem& item : items) {
        if (item.texture >= 0) GR_Texture_Free(item.texture);
        for (VectorSubshape& sub : item.subshapes)
            for (VectorFill& fill : sub.fills)
                if (fill.texture >= 0) GR_Texture_Free(fill.texture);
    }
}

// Applies this matrix first and b second. A move of 5 in m30 followed by a b that doubles gives
// m30 = 5 * 2 = 10; the other way round the move stays 5.
VectorMatrix VectorMatrix::Then(const VectorMatrix& b) const {
    VectorMatrix m;
    m.m00 = m00 * b.m00 + m01 * b.m10;
    m.m01 = m00 * b.m01 + m01 * b.m11;
    m.m10 = m10 * b.m00 + m11 * b.m10;
    m.m11 = m10 * b.m01 + m11 * b.m11;
    m.m30 = m30 * b.m00 + m31 * b.m10 + b.m30;
    m.m31 = m30 * b.m01 + m31 * b.m11 + b.m31;
    return m;
}

bool VectorSprite_Read(ImageReader& r, VectorSprite& out) {
    const uint32_t first = r.U32();
    const uint32_t tableLength = first & ~kTablesFollowVersion;
    const int32_t version = (first & kTablesFollowVersion) ? r.I32() : kDefaultVersion;
    if (!r.Fits(tableLength, 1, "JPEG tables")) return false;
    const std::vector<uint8_t> tables(Here(r), Here(r) + tableLength);
    r.Skip(Padded(tableLength));
    if (!r.Ok() || !ReadItems(r, version, tables, out.items)) return false;

    r.Skip(4);
    const uint32_t frames = r.U32();
    ReadBounds(r, out.left, out.right, out.top, out.bottom);
    const uint32_t masks = r.U32();
    out.maskWidth = r.I32();
    out.maskHeight = r.I32();
    // The order matters: ReadFrames checks objects against the finished item list, and ReadMasks
    // needs maskWidth and maskHeight already set. On false, out is left partly filled.
    return r.Ok() && ReadFrames(r, frames, out.items.size(), out.frames) && ReadMasks(r, masks, out);
}

// ---- CSprite's vector data ----

void VectorSpriteDelete::operator()(VectorSprite* vector) const { delete vector; }

void CSprite::FreeVectorData() { m_vector.reset(); }

bool CSprite::LoadVectorData(ImageReader& data, int32_t xOrigin, int32_t yOrigin) {
    // The old data goes before the new is read, so after a failed read the sprite has no vector
    // data, while its size, box and origin are untouched.
    FreeVectorData();
    std::unique_ptr<VectorSprite, VectorSpriteDelete> vector(new VectorSprite);
    if (!VectorSprite_Read(data, *vector)) return false;
    m_vector = std::move(vector);
    m_kind = SPRITE_KIND_VECTOR;
    const VectorSprite& v = *m_vector;
    if (!v.maskRuns.empty()) {
        m_width = v.maskWidth;
        m_height = v.maskHeight;
        // With m_vectorFromImage set, the sprite keeps the collision setting it had; otherwise
        // masks turn precise collision on and their absence turns it off.
        if (!m_vectorFromImage) m_preciseCollision = true;
        SetVectorMasks(v.maskRuns);
        m_vector->maskRuns.clear();
    } else {
        // Taken from the right and bottom edges alone, not from the distance to left and top:
        // bounds from -10 to 90 give a width of 90.
        m_width = Value_RealToInt32(v.right);
        m_height = Value_RealToInt32(v.bottom);
        if (!m_vectorFromImage) m_preciseCollision = false;
    }
    if (!m_vectorFromImage) {
        m_bboxMode = SPRITE_BBOX_AUTOMATIC;
        m_preload = true;
    }
    // With m_vectorFromImage set and precise collision off, the box and origin stay as they were
    // and the two origin arguments go unused.
    if (!m_vectorFromImage || m_preciseCollision) {
        const SpriteBox box = Vector_Box(v.left, v.top, v.right, v.bottom);
        m_bboxLeft = box.left;
        m_bboxRight = box.right;
        m_bboxTop = box.top;
        m_bboxBottom = box.bottom;
        m_xOrigin = xOrigin;
        m_yOrigin = yOrigin;
    }
    m_numb = int32_t(std::min<size_t>(v.frames.size(), INT32_MAX));
    m_transparent = true;
    // Comes after the box and origin are settled, since the radius is worked out from them.
    ComputeVectorRadius();
    return true;
}

bool CSprite::LoadVectorFile(const char* name, int32_t xOrigin, int32_t yOrigin) {
    std::vector<uint8_t> bytes;
    if (!Asset_ReadFile(name, bytes)) return false;
    ImageFault fault;
    // The reader works on bytes, which must outlive it. The fault stays local, so the caller
    // learns that the load failed but not why.
    ImageReader data(bytes.data(), uint32_t(bytes.size()), fault);
    return LoadVectorData(data, xOrigin, yOrigin);
}

SpriteBox Vector_Box(float left, float top, float right, float bottom) {
    return {Value_RealToInt32(left), Value_RealToInt32(top), Value_RealToInt32(right), Value_RealToInt32(bottom)};
}

void CSprite::ComputeVectorRadius() {
    float largest = 0;
    // The radius is the distance from the origin to the farthest box corner: a box from 0 to 30 by
    // 0 to 40 with its origin at 0, 0 gives sqrt(900 + 1600) = 50.
    for (const int32_t cx : {m_bboxLeft, m_bboxRight})
        for (const int32_t cy : {m_bboxTop, m_bboxBottom}) {
            // Subtracted as doubles, so that integers far apart do not overflow.
            const auto dx = float(double(cx) - m_xOrigin), dy = float(double(cy) - m_yOrigin);
            largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
        }
    m_boundingRadius = Value_RealToInt32(largest);
}
