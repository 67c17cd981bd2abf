// 3D primitives built vertex by vertex, and the six shapes built from them (block, cylinder,
// cone, ellipsoid, wall, floor). Vertices collect in one fixed list of 1000 and go to the vertex
// batch as 36-byte vertices when the primitive ends; a long strip or fan is cut into pieces that
// share their joining vertices. While a graphics recorder is current (GR_Recorder.h) an ending
// primitive is recorded instead of drawn, which is how 3D models compile.
//
// Colours: a vertex without a colour of its own takes the draw colour with its lowest bit cleared;
// one with its own colour (0xBBGGRR) has the lowest bit of its red set. The list also remembers
// which vertices took the draw colour, so that a recording can be recoloured without mistaking an
// own colour that happens to equal the draw colour for it. Main thread only.
#pragma once
#include <cstdint>

// Position, normal, colour 0xAARRGGBB, texture coordinates: the batch's vertex type 36.
struct GR_Vertex3D {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GR_Vertex3D) == 36);

inline constexpr int32_t GR_3D_MAX_VERTICES = 1000;

// A texture argument as drawing uses it: -1 none, a texture slot in use, or a live texture-page
// entry handle, whose page is the texture and whose rectangle texture coordinates are mapped
// into. Anything else, a stale handle among them, draws untextured.
struct GR_3D_Texture {
    int32_t slot = -1;
    bool mapped = false;
    float x = 0, y = 0, cropWidth = 0, cropHeight = 0;  // of the page entry, pixels
    float pageWidth = 1, pageHeight = 1;                // of the page's texture
};
GR_3D_Texture GR_3D_ResolveTexture(int64_t texture);

// Empties the list and fixes kind (1..6 as the batch's) and texture. Other kinds hold no
// vertices and draw nothing.
void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture);
// Draws (or records) what the list holds and leaves it filled: ending twice draws twice.
void GR_3D_PrimitiveEnd();

// Missing parts take normal (0, 0, 0), the draw colour and u = v = 0. Texture coordinates given
// are mapped into the page entry's rectangle when the texture is one.
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, int32_t colour, float alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, int32_t colour, float alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int32_t colour, float alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     int32_t colour, float alpha);

// The shapes between two corners, with texture repeats across (h) and up (v). Each draws with
// texture repeat on and restores the repeat flag afterwards. Steps are held to 3..128.
struct GR_3D_Box {
    float x1, y1, z1, x2, y2, z2;
};
void GR_3D_DrawBlock(const GR_3D_Box& box, int64_t texture, float h, float v);
void GR_3D_DrawCylinder(const GR_3D_Box& box, int64_t texture, float h, float v, bool closed, int32_t steps);
void GR_3D_DrawCone(const GR_3D_Box& box, int64_t texture, float h, float v, bool closed, int32_t steps);
void GR_3D_DrawEllipsoid(const GR_3D_Box& box, int64_t texture, float h, float v, int32_t steps);
// Nothing for a wall with no length across x and y, or a floor with none across x and z.
void GR_3D_DrawWall(const GR_3D_Box& box, int64_t texture, float h, float v);
void GR_3D_DrawFloor(const GR_3D_Box& box, int64_t texture, float h, float v);

// The list back to its start.
void GR_3D_ResetState();
