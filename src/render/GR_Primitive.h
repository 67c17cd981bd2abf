// Immediate-mode shapes: the draw colour and alpha, points, lines, triangles, rectangles,
// ellipses, rounded rectangles, arrows, buttons, health bars, and the primitives a script builds
// vertex by vertex. Every shape asks the vertex batch for its vertices and writes them in place,
// at the drawing depth, with the device's 1 x 1 white texture, so that every batch is textured.
//
// Script colours are 0xBBGGRR; vertex colours 0xAARRGGBB. A shape given per-vertex colours gives
// them the draw alpha. Most shapes move the points they are given by one pixel right and down,
// where the pixels they light would otherwise fall short; which ones is said at each. Main thread
// only.
#pragma once
#include <cstdint>

// 0xBBGGRR from the low byte of each.
int32_t GR_MakeColour(int32_t red, int32_t green, int32_t blue);
// The vertex colour of a script colour with the byte of alpha x 255 (truncated, held to 0..255).
uint32_t GR_ColourAlphaToARGB(int32_t colour, float alpha);

void GR_Draw_SetColour(int32_t colour);
// Held to 0..1; the byte is alpha x 255 truncated.
void GR_Draw_SetAlpha(float alpha);
// The draw colour as 0xBBGGRR with the alpha byte still in bits 24..31.
uint32_t GR_Draw_GetColour();
float GR_Draw_GetAlpha();
uint8_t GR_Draw_GetAlphaByte();
// The draw colour as vertices carry it.
uint32_t GR_Draw_GetVertexColour();
// Clears the current viewport's colour (0xAABBGGRR, the alpha byte as given), depth (1.0) and
// stencil (0).
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(int32_t colour, float alpha);

// Moved by one pixel.
void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, int32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2);
// A quad along the line; nothing for a line of length 0.
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t colour1, int32_t colour2);
// Not moved.
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t colour1,
                            int32_t colour2, int32_t colour3, bool outline);
// Covers x1..x2 + 1 and y1..y2 + 1; an outline runs through the moved corners and lights them.
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Corner colours top-left, top-right, bottom-right, bottom-left.
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, bool outline);
// Held to 4..64 and rounded down to a multiple of 4; 24 at start.
void GR_Draw_SetCirclePrecision(int32_t precision);
int32_t GR_Draw_GetCirclePrecision();
void GR_Draw_InitCirclePrecision();
// The ellipse that fills the box, moved by one pixel.
void GR_Draw_EllipseCore(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline);
// A filled circle that its run already covers is left out (GR_PrimitiveRun.h); the pixels are
// those of drawing every circle.
void GR_Draw_Circle(float x, float y, float radius, bool outline);
void GR_Draw_CircleColour(float x, float y, float radius, int32_t centre, int32_t edge, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline);
void GR_Draw_RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                           int32_t centre, int32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             int32_t centre, int32_t edge, bool outline);
// A shaft and a head of at most the line's length; nothing for a line of length 0.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float headSize);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
// amount 0..100. Direction 0 fills from the left, 1 the right, 2 the top, 3 the bottom.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minimum,
                       int32_t middle, int32_t maximum, int32_t direction, bool showBack, bool showBorder);

// ---- primitives built vertex by vertex ----
inline constexpr int32_t GR_PRIM_MAX_VERTICES = 1001;
// kind 1..6 as the batch's; texture -1 (none), a texture slot in use, or a texture-page entry's
// handle (GR_TPage.h). Anything else is the fatal error "Illegal texture supplied.".
void GR_Prim_Begin(int32_t kind, int64_t texture);
// Vertices past the 1001st are dropped. u and v count in the page entry's image when it has one.
void GR_Prim_Vertex(float x, float y);
void GR_Prim_VertexColour(float x, float y, int32_t colour, float alpha);
void GR_Prim_VertexTexture(float x, float y, float u, float v);
void GR_Prim_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha);
// Nothing for a kind outside 1..6 or too few vertices for one primitive.
void GR_Prim_End();
void GR_Prim_ResetState();

// The draw colour, the circle precision and the builder back to their start.
void GR_Draw_ResetState();
