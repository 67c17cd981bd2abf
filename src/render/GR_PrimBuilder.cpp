// Primitives a script builds vertex by vertex.
#include <algorithm>
#include <cstring>

#include "core/Error_Runtime.h"
#include "render/GR_Batch.h"
#include "render/GR_Primitive.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

// Where a page entry's image lies in its texture, copied when the primitive begins: the entry may
// be freed before the primitive ends.
struct PageMapping {
    // While this is off, Append passes u and v through unchanged; while it is on, they are
    // fractions of the crop.
    bool on = false;
    float x = 0, y = 0, width = 0, height = 0;  // source corner and crop size, pixels
    // These stay 1 when the slot has no device texture, which keeps Append's divisions defined.
    float textureWidth = 1, textureHeight = 1;
};

// The one primitive under construction. GR_Prim_End only reads it, so the vertices stay until the
// next GR_Prim_Begin or GR_Prim_ResetState sets count to 0.
struct Builder {
    int32_t kind = 0;
    int32_t slot = -1;
    PageMapping page;
    GR_PrimVertex vertices[GR_PRIM_MAX_VERTICES];
    int32_t count = 0;
};
Builder g_builder;

// Integer division counts whole primitives only: 7 vertices make 2 listed triangles, or 5 in a
// strip or fan. The max keeps an empty strip from going negative and wrapping to a huge unsigned
// count.
uint32_t PrimitiveCount(int32_t kind, int32_t vertices) {
    switch (kind) {
        case GFX_PT_POINTLIST: return uint32_t(vertices);
        case GFX_PT_LINELIST: return uint32_t(vertices / 2);
        case GFX_PT_LINESTRIP: return uint32_t(std::max(vertices - 1, 0));
        case GFX_PT_TRIANGLELIST: return uint32_t(vertices / 3);
        case GFX_PT_TRIANGLESTRIP:
        case GFX_PT_TRIANGLEFAN: return uint32_t(std::max(vertices - 2, 0));
        default: return 0;
    }
}

void MapPage(const TexturePageEntry& entry) {
    PageMapping& m = g_builder.page;
    m = {true, float(entry.x), float(entry.y), float(entry.cropWidth), float(entry.cropHeight), 1, 1};
    g_builder.slot = GR_TPE_PageSlot(entry);
    if (const DeviceTexture* texture = GR_Texture_GetDevice(g_builder.slot)) {
        m.textureWidth = float(texture->Width());
        m.textureHeight = float(texture->Height());
    }
}

// With a page entry, u and v move from the crop into the whole texture: a crop 32 wide at x = 64
// in a texture 256 wide turns u = 0.5 into (64 + 16) / 256 = 0.3125.
void Append(float x, float y, float u, float v, uint32_t colour) {
    Builder& b = g_builder;
    if (b.count >= GR_PRIM_MAX_VERTICES) return;
    const PageMapping& m = b.page;
    if (m.on) {
        u = (m.x + m.width * u) / m.textureWidth;
        v = (m.y + m.height * v) / m.textureHeight;
    }
    // Depth is read for each vertex, so a depth change between two calls shows within one
    // primitive.
    b.vertices[b.count++] = {x, y, g_GRTransform.depth, colour, u, v};
}

}  // namespace

void GR_Prim_Begin(int32_t kind, int64_t texture) {
    Builder& b = g_builder;
    b.count = 0;
    b.kind = kind;
    b.slot = -1;
    b.page = PageMapping{};
    if (texture == -1) return;
    // The range test comes before the narrowing to int32_t; without it a large page handle could
    // be cut down to the number of a live slot.
    if (texture >= 0 && texture <= INT32_MAX && GR_Texture_Exists(int32_t(texture))) {
        b.slot = int32_t(texture);
        return;
    }
    if (const TexturePageEntry* entry = GR_TPE_Get(texture)) {
        MapPage(*entry);
        return;
    }
    Error_ReportRuntime("Illegal texture supplied.", true);
}

void GR_Prim_Vertex(float x, float y) { Append(x, y, 0, 0, GR_Draw_GetVertexColour()); }

void GR_Prim_VertexColour(float x, float y, int32_t colour, float alpha) {
    Append(x, y, 0, 0, GR_ColourAlphaToARGB(colour, alpha));
}

void GR_Prim_VertexTexture(float x, float y, float u, float v) { Append(x, y, u, v, GR_Draw_GetVertexColour()); }

void GR_Prim_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha) {
    Append(x, y, u, v, GR_ColourAlphaToARGB(colour, alpha));
}

void GR_Prim_End() {
    const Builder& b = g_builder;
    // An unknown kind counts as 0 primitives, so this one test turns away both bad kinds and short
    // vertex lists.
    if (PrimitiveCount(b.kind, b.count) < 1) return;
    // The device texture is looked up here from the slot, not kept from GR_Prim_Begin.
    void* out = GR_Batch_AllocVerts(b.kind, GR_Texture_GetDevice(b.slot), GR_VERTEX_PRIM, uint32_t(b.count));
    if (out) std::memcpy(out, b.vertices, sizeof(GR_PrimVertex) * size_t(b.count));
}

void GR_Prim_ResetState() {
    g_builder.kind = 0;
    g_builder.slot = -1;
    g_builder.page = PageMapping{};
    g_builder.count = 0;
}
