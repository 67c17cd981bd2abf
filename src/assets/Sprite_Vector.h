// Vector sprites: pre-triangulated shapes with solid, gradient and bitmap fills, arranged per
// frame as display objects with their own matrices, colour transforms and clipping masks. The
// data comes from a "SPRT" entry or a ".qxs" file; everything is checked while it is read, so
// drawing trusts it: every triangle and edge index names a point of its mesh, offsets number one
// per point (or there are none), every display object names an item, and a count that the bytes
// left cannot hold fails the load. Shape coordinates and matrices count twentieths of a pixel;
// bounds are kept in pixels. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "assets/Sprite_Resource.h"

class ImageReader;

inline constexpr int32_t VECTOR_ITEM_SHAPE = 1, VECTOR_ITEM_BITMAP = 2;
inline constexpr int32_t VECTOR_FILL_SOLID = 1, VECTOR_FILL_GRADIENT = 2, VECTOR_FILL_BITMAP = 3;
inline constexpr int32_t VECTOR_GRADIENT_LINEAR = 0, VECTOR_GRADIENT_RADIAL = 1;
inline constexpr float VECTOR_UNIT = 0.05f;  // pixels per twentieth

// A 2D transform of row vectors: x' = x m00 + y m10 + m30, y' = x m01 + y m11 + m31.
struct VectorMatrix {
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1, m30 = 0, m31 = 0;
    // This transform first, then `then`.
    VectorMatrix Then(const VectorMatrix& then) const;
    float X(float x, float y) const { return x * m00 + y * m10 + m30; }
    float Y(float x, float y) const { return x * m01 + y * m11 + m31; }
};

// A colour of bytes red, green, blue, alpha (a little-endian word) as 0xAARRGGBB.
inline uint32_t Vector_ArgbFromBytes(uint32_t word) {
    return (word & 0xFF000000u) | (word & 0xFF) << 16 | (word & 0xFF00) | (word >> 16 & 0xFF);
}

struct VectorPoint {
    float x, y;
};
struct VectorTriangle {
    uint16_t a, b, c;
};
struct VectorEdge {
    uint16_t a, b;
};

struct VectorGradientRecord {
    int32_t ratio;    // 0..255
    uint32_t colour;  // 0xAARRGGBB
};

struct VectorFill {
    int32_t kind = 0;
    uint32_t colour = 0;  // solid, 0xAARRGGBB
    int32_t gradientKind = 0;
    std::vector<VectorGradientRecord> records;
    int32_t texture = -1;  // the gradient's texture slot
    int32_t bitmapKind = 0;  // 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;
    int32_t bitmapItem = -1;  // the bitmap item of that id read before the shape; -1 none
    VectorMatrix matrix;      // gradient and bitmap fills
};

// One fill/line pair of a subshape. Fill edges and offsets make the anti-aliased fringe; a mesh
// whose offsets do not number one per point has none.
struct VectorMesh {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<VectorPoint> fillPoints;
    std::vector<VectorTriangle> fillTriangles;
    std::vector<VectorEdge> fillEdges;
    std::vector<VectorPoint> fillOffsets;
    std::vector<VectorPoint> linePoints;
    std::vector<VectorTriangle> lineTriangles;
    std::vector<VectorEdge> lineEdges;
    std::vector<VectorPoint> lineOffsets;
};

struct VectorSubshape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;  // 0xAARRGGBB
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    int32_t kind = 0;
    int32_t id = 0;
    std::vector<VectorSubshape> subshapes;  // shapes
    int32_t texture = -1;                    // bitmaps: the decoded image's slot
    int32_t width = 0, height = 0;
};

// Colour transform channels in the order blue, green, red, alpha.
struct VectorObject {
    bool visible = false;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;  // 1 or more: a mask for the objects up to that depth
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {};
    int32_t edgeAdd[4] = {};
    float left = 0, right = 0, top = 0, bottom = 0;
    VectorMatrix matrix;
};

struct VectorFrame {
    float left = 0, right = 0, top = 0, bottom = 0;
    std::vector<VectorObject> objects;
};

// A vector sprite's items and timeline. Owns the texture slots of its gradients and bitmaps.
struct VectorSprite {
    std::vector<VectorItem> items;
    float left = 0, right = 0, top = 0, bottom = 0;
    std::vector<VectorFrame> frames;
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> maskRuns;

    VectorSprite() = default;
    VectorSprite(const VectorSprite&) = delete;
    VectorSprite& operator=(const VectorSprite&) = delete;
    ~VectorSprite();
};

// Reads vector data at the reader's cursor, making the gradient textures and decoding the bitmaps
// as it goes. A count that overruns the data records a fault on the reader and answers false;
// bad triangles, edges and objects are left out.
bool VectorSprite_Read(ImageReader& data, VectorSprite& out);

// ARGB of the gradient at ratio 0..255 (held there): 0 without records.
uint32_t VectorGradient_GetColour(const VectorFill& fill, int32_t ratio);
void VectorGradient_MakeTexture(VectorFill& fill);

// The raw fields of a bitmap item as the data carries them.
struct VectorBitmapData {
    int32_t format = 0, width = 0, height = 0;
    const uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    const uint8_t* alpha = nullptr;
    uint32_t alphaLength = 0;
    const uint8_t* palette = nullptr;
    uint32_t paletteLength = 0;
};
// Fills the item's texture, width and height; a failed decode leaves it without texture.
void VectorBitmapFill_Decode(VectorItem& item, const VectorBitmapData& bitmap,
                             const std::vector<uint8_t>& jpegTables);

// Bounds in pixels as a sprite box, each truncated toward zero.
SpriteBox Vector_Box(float left, float top, float right, float bottom);

// a - floor(a / b) x b in float; a when b <= 0.
float Sprite_FMod(float a, float b);
