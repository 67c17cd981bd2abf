// The 3D vertex list and its appenders.
#include "render/GR_Prim3D.h"

#include <cstring>

#include "render/GR_Batch.h"
#include "render/GR_Colour.h"
#include "render/GR_Primitive.h"
#include "render/GR_Recorder.h"
#include "render/GR_TPage.h"
#include "render/GR_Texture.h"

namespace {

// Gathers vertices in one static list that the begin, vertex and end calls share, so one primitive
// is built at a time. Beginning fixes the kind and texture, the vertex calls map texture
// coordinates, choose a colour and append, and ending hands the list to the current recorder or
// copies it into the vertex batch. A full list is drawn and restarted from inside the append, so
// callers need not count vertices.
struct VertexList {
    GR_Vertex3D vertices[GR_3D_MAX_VERTICES];
    // Runs parallel to vertices: entry i tells whether vertex i took the draw colour.
    bool drawColour[GR_3D_MAX_VERTICES];
    int32_t count = 0;
    int32_t kind = 0;
    // Is 0 until a valid kind begins, and appended vertices are dropped while it is.
    int32_t capacity = 0;
    GR_3D_Texture texture;
};
VertexList g_list;

// A triangle list keeps whole triangles; the strip's capacity is even, so every cut falls after
// an even number of vertices and the triangles after it keep their winding.
int32_t CapacityOf(int32_t kind) {
    // 999 vertices are 333 triangles; a limit of 1000 would split a triangle between two pieces.
    if (kind == GFX_PT_TRIANGLELIST) return GR_3D_MAX_VERTICES - 1;
    return kind >= GFX_PT_POINTLIST && kind <= GFX_PT_TRIANGLEFAN ? GR_3D_MAX_VERTICES : 0;
}

// Draws the full list and starts it again with the vertices the kind needs to go on: a line
// strip its last, a triangle strip its last two, a fan its hub and last.
void ContinueList() {
    VertexList& l = g_list;
    const int32_t last = l.count - 1;
    // Leaves the count and the vertices as they were, so the ones to keep can still be copied from
    // the drawn list.
    GR_3D_PrimitiveEnd();
    int32_t keep[2] = {};
    int32_t kept = 0;
    if (l.kind == GFX_PT_LINESTRIP) {
        keep[0] = last;
        kept = 1;
    } else if (l.kind == GFX_PT_TRIANGLESTRIP || l.kind == GFX_PT_TRIANGLEFAN) {
        // For a full strip of 1000 these are vertices 998 and 999, for a fan 0 and 999. The list
        // kinds share no vertices and keep none.
        keep[0] = l.kind == GFX_PT_TRIANGLESTRIP ? last - 1 : 0;
        keep[1] = last;
        kept = 2;
    }
    for (int32_t i = 0; i < kept; ++i) {
        l.vertices[i] = l.vertices[keep[i]];
        // The flag travels with its vertex, or a later recolouring would treat the joining
        // vertices wrongly.
        l.drawColour[i] = l.drawColour[keep[i]];
    }
    l.count = kept;
}

void Append(const GR_Vertex3D& vertex, bool drawColour) {
    VertexList& l = g_list;
    if (l.capacity == 0) return;
    // The list is cut only when one more vertex arrives, so exactly 1000 strip vertices are still
    // drawn as one piece by the ending call.
    if (l.count >= l.capacity) ContinueList();
    l.vertices[l.count] = vertex;
    l.drawColour[l.count] = drawColour;
    ++l.count;
}

// Each product plus offset is rounded to single precision before the division.
void Map(float& u, float& v) {
    const GR_3D_Texture& t = g_list.texture;
    if (!t.mapped) return;
    // With cropWidth 64, x 32 and pageWidth 256, u = 0.5 gives 64 pixels across and becomes 0.25.
    const float across = t.cropWidth * u + t.x;
    const float down = t.cropHeight * v + t.y;
    u = across / t.pageWidth;
    v = down / t.pageHeight;
}

uint32_t DrawColour() { return GR_Draw_GetVertexColour() & ~1u; }

// Here the colour is still 0xBBGGRR, so bit 0 belongs to red.
uint32_t OwnColour(int32_t colour, float alpha) {
    return GR_ColourWithAlpha(uint32_t(colour) | 1u, GR_ColourToByte(alpha));
}

// The draw colour is read for each vertex as it is appended, so changing it between two vertices
// affects only the later ones.
void AppendPlain(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Append({x, y, z, nx, ny, nz, DrawColour(), u, v}, true);
}

void AppendColoured(float x, float y, float z, float nx, float ny, float nz, float u, float v, int32_t colour,
                    float alpha) {
    Append({x, y, z, nx, ny, nz, OwnColour(colour, alpha), u, v}, false);
}

}  // namespace

GR_3D_Texture GR_3D_ResolveTexture(int64_t texture) {
    GR_3D_Texture t;
    if (texture >= 0 && texture < GR_TPE_HANDLE_MIN && GR_Texture_Exists(int32_t(texture))) {
        t.slot = int32_t(texture);
        // A plain slot stays unmapped, so its texture coordinates pass through unchanged.
        return t;
    }
    const TexturePageEntry* entry = texture >= GR_TPE_HANDLE_MIN ? GR_TPE_Get(texture) : nullptr;
    if (!entry) return t;
    t.slot = GR_TPE_PageSlot(*entry);
    t.mapped = true;
    t.x = float(entry->x), t.y = float(entry->y);
    t.cropWidth = float(entry->cropWidth), t.cropHeight = float(entry->cropHeight);
    // Without a device texture the page size keeps its default of 1, and Map then gives pixel
    // values instead of dividing by 0.
    if (const DeviceTexture* page = GR_Texture_GetDevice(t.slot)) {
        t.pageWidth = float(page->Width());
        t.pageHeight = float(page->Height());
    }
    return t;
}

void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture) {
    VertexList& l = g_list;
    // Vertices of a primitive that was never ended are discarded here, not drawn.
    l.count = 0;
    l.kind = kind;
    l.capacity = CapacityOf(kind);
    // Resolved once, so the page and rectangle hold for every vertex up to the next begin.
    l.texture = GR_3D_ResolveTexture(texture);
}

void GR_3D_PrimitiveEnd() {
    const VertexList& l = g_list;
    if (CapacityOf(l.kind) == 0 || l.count == 0) return;
    if (GraphicsRecorder* recorder = GR_Recorder_Current()) {
        recorder->Record(l.kind, l.count, l.vertices, l.drawColour);
        return;
    }
    void* out = GR_Batch_AllocVerts(l.kind, GR_Texture_GetDevice(l.texture.slot), GR_VERTEX_NORMAL_TEXTURE,
                                    uint32_t(l.count));
    // The batch's space is filled in one copy because GR_Vertex3D has the batch's 36-byte layout.
    // When no space is given, the vertices are not drawn.
    if (out) std::memcpy(out, l.vertices, sizeof(GR_Vertex3D) * size_t(l.count));
}

void GR_3D_Vertex(float x, float y, float z) { AppendPlain(x, y, z, 0, 0, 0, 0, 0); }

void GR_3D_VertexColour(float x, float y, float z, int32_t colour, float alpha) {
    AppendColoured(x, y, z, 0, 0, 0, 0, 0, colour, alpha);
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v) {
    // Must come before the append, which stores u and v as they are; Map changes these local
    // copies in place.
    Map(u, v);
    AppendPlain(x, y, z, 0, 0, 0, u, v);
}

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha) {
    Map(u, v);
    AppendColoured(x, y, z, 0, 0, 0, u, v, colour, alpha);
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    AppendPlain(x, y, z, nx, ny, nz, 0, 0);
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour, float alpha) {
    AppendColoured(x, y, z, nx, ny, nz, 0, 0, colour, alpha);
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Map(u, v);
    AppendPlain(x, y, z, nx, ny, nz, u, v);
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     int32_t colour, float alpha) {
    Map(u, v);
    AppendColoured(x, y, z, nx, ny, nz, u, v, colour, alpha);
}

void GR_3D_ResetState() {
    g_list.count = 0;
    g_list.kind = 0;
    // Capacity 0 makes vertex calls do nothing until the next begin; the old vertices may stay in
    // the array, since count 0 hides them.
    g_list.capacity = 0;
    g_list.texture = GR_3D_Texture{};
}
