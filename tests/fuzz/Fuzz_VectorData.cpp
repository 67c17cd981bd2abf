// Arbitrary bytes as vector sprite data (a "SPRT" entry's or a ".qxs" file's). A load either
// fails with a fault on its reader or gives data that drawing may trust: every index in range,
// offsets one per point or none; every frame of a loaded sprite is then drawn, upright, turned,
// mirrored and tiled, into the batch (without a device it only fills plain memory). Seeded with
// data the writer made.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fuzz_Support.h"
#include "assets/Sprite_Resource.h"
#include "assets/Sprite_Vector.h"
#include "core/Options_Runner.h"
#include "image/Image_Reader.h"
#include "writer/Writer_Vector.h"

namespace {

using namespace qxwriter;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

VectorMeshInfo Square(float size, int32_t fillStyle, int32_t lineStyle) {
    VectorMeshInfo m;
    m.fillStyle = fillStyle;
    m.lineStyle = lineStyle;
    m.fillPoints = m.linePoints = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    m.fillTriangles = m.lineTriangles = {{0, 1, 2}, {0, 2, 3}};
    m.fillEdges = m.lineEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    m.fillOffsets = m.lineOffsets = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    return m;
}

// A bitmap, a shape with a solid, a gradient and a bitmap fill and a line, two frames with a mask.
VectorDataInfo Scene(int32_t version, int32_t bitmapFormat) {
    VectorDataInfo info;
    info.version = version;
    VectorItemInfo bitmap;
    bitmap.kind = 2;
    bitmap.id = 3;
    bitmap.format = bitmapFormat;
    bitmap.width = bitmap.height = 2;
    bitmap.data = std::vector<uint8_t>(16, 0x80);
    bitmap.palette = {1, 2, 3, 4};
    VectorFillInfo solid, gradient, picture;
    gradient.kind = 2;
    gradient.gradientKind = version == 6 ? 1 : 0;
    gradient.records = {{0, 0xFF0000FF}, {128, 0x80FFFFFF}, {255, 0xFFFF0000}};
    picture.kind = 3;
    picture.bitmapId = 3;
    VectorItemInfo shape;
    shape.id = 4;
    shape.subshapes.push_back({{solid, gradient, picture}, {0xFF00FF00}, {Square(400, 0, 0), Square(800, 1, -1),
                                                                          Square(200, 2, 0)}});
    info.items = {bitmap, shape};
    VectorObjectInfo mask, drawn;
    mask.item = drawn.item = 1;
    mask.clipDepth = 3;
    drawn.depth = 2;
    info.frames = {{{}, {mask, drawn}}, {{}, {drawn}}};
    info.bounds = {0, 800, 0, 800};
    info.maskWidth = info.maskHeight = 4;
    info.masks = {{0x83, 0x0B}, {0x8F}};
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_Options.createTexturesOnDemand = true;
    fuzzsupport::Plant(argc, argv,
                       {{"v4-raw", Text(BuildVectorData(Scene(4, 6)))},
                        {"v5-palette", Text(BuildVectorData(Scene(5, 5)))},
                        {"v6-radial", Text(BuildVectorData(Scene(6, 9)))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ImageFault fault;
    ImageReader reader(bytes.data(), uint32_t(bytes.size()), fault);
    CSprite sprite;
    const bool loaded = sprite.LoadVectorData(reader, 3, 4);
    if (loaded == fault.failed) std::abort();
    if (!loaded) return 0;
    const VectorSprite& v = *sprite.GetVectorData();
    for (const VectorItem& item : v.items)
        for (const VectorSubshape& sub : item.subshapes)
            for (const VectorMesh& mesh : sub.meshes) {
                for (const VectorTriangle& t : mesh.fillTriangles)
                    if (t.a >= mesh.fillPoints.size() || t.b >= mesh.fillPoints.size() || t.c >= mesh.fillPoints.size())
                        std::abort();
                if (!mesh.fillOffsets.empty() && mesh.fillOffsets.size() != mesh.fillPoints.size()) std::abort();
            }
    for (const VectorFrame& frame : v.frames)
        for (const VectorObject& o : frame.objects)
            if (o.item < 0 || size_t(o.item) >= v.items.size()) std::abort();
    for (int32_t frame = -1; frame < 3; ++frame) {
        sprite.DrawVector(frame, 3, 4, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
        sprite.DrawVector(frame, 0, 0, 50, 20, -2, 0.5f, 33, 0x00FF00, 0.5f);
    }
    sprite.DrawVectorTiled(0, 5, 5, 0.5f, 0.5f, true, true, 0, 0, 64, 64, 0xFFFFFF, 1);
    return 0;
}
