// Vector sprite data: the bytes that a kind-1 "SPRT" entry carries after its kind words, and that
// a ".qxs" file holds whole. Header (with the shared JPEG tables and the format version), items
// (shapes of triangulated meshes with their fills, and bitmaps), the timeline of frames and
// display objects, and run-length collision masks. Indices are written as given, so tests can
// write damaged data too.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qxwriter {

// Six matrix values in the order the data keeps them: m00, m10, m30, m01, m11, m31 (a, c, tx,
// b, d, ty); units of twentieths of a pixel.
using VectorMatrixInfo = std::array<float, 6>;
inline constexpr VectorMatrixInfo kVectorIdentity = {1, 0, 0, 0, 1, 0};

struct VectorFillInfo {
    int32_t kind = 1;           // 1 solid, 2 gradient, 3 bitmap
    uint32_t rgba = 0xFFFFFFFF;  // solid: bytes red, green, blue, alpha from the low byte up
    int32_t gradientKind = 0;    // 0 linear, 1 radial
    std::vector<std::pair<int32_t, uint32_t>> records;  // ratio, colour as rgba
    int32_t bitmapKind = 0;      // 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;
    VectorMatrixInfo matrix = kVectorIdentity;
};

struct VectorMeshInfo {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<std::array<float, 2>> fillPoints;
    std::vector<std::array<uint32_t, 3>> fillTriangles;
    std::vector<std::array<float, 2>> linePoints;
    std::vector<std::array<uint32_t, 3>> lineTriangles;
    std::vector<std::array<uint32_t, 2>> fillEdges;
    std::vector<std::array<float, 2>> fillOffsets;
    std::vector<std::array<uint32_t, 2>> lineEdges;
    std::vector<std::array<float, 2>> lineOffsets;
};

struct VectorSubshapeInfo {
    std::vector<VectorFillInfo> fills;
    std::vector<uint32_t> lineColours;  // rgba
    std::vector<VectorMeshInfo> meshes;
};

struct VectorItemInfo {
    int32_t kind = 1;  // 1 shape, 2 bitmap
    int32_t id = 0;
    std::vector<VectorSubshapeInfo> subshapes;
    int32_t format = 6;  // bitmaps: 0..2 JPEG, 3 PNG, 4 GIF, 5 and 8 palette, 6, 7 and 9 raw RGBA
    int32_t width = 0, height = 0;
    std::vector<uint8_t> data, alpha, palette;
};

struct VectorObjectInfo {
    int32_t visible = 1;
    int32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    std::array<int32_t, 4> multiply = {256, 256, 256, 256};  // red, green, blue, alpha
    std::array<int32_t, 4> add = {};
    std::array<int32_t, 4> edgeAdd = {};
    std::array<float, 4> bounds = {};  // left, right, top, bottom
    VectorMatrixInfo matrix = kVectorIdentity;
};

struct VectorFrameInfo {
    std::array<float, 4> bounds = {};  // left, right, top, bottom
    std::vector<VectorObjectInfo> objects;
};

struct VectorDataInfo {
    // Version 4 without tables is written with the short header; anything else with the long one.
    int32_t version = 6;
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItemInfo> items;
    std::array<float, 4> bounds = {};  // left, right, top, bottom, in twentieths
    std::vector<VectorFrameInfo> frames;
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;  // run bytes: (b & 0x7F) + 1 pixels of b >> 7
};

std::vector<uint8_t> BuildVectorData(const VectorDataInfo& info);
// A ".qxs" file of the data.
void WriteVectorFile(const std::string& path, const VectorDataInfo& info);

}  // namespace qxwriter
