// The draw colour and the shapes.
#include "render/GR_Primitive.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "render/GR_Batch.h"
#include "render/GR_Clear.h"
#include "render/GR_Colour.h"
#include "render/GR_Device.h"
#include "render/GR_PrimitiveRun.h"
#include "render/GR_Texture.h"
#include "render/GR_Transform.h"

namespace {

// Must be a multiple of 4, because it reaches BuildCircleTables without the rounding in
// GR_Draw_SetCirclePrecision.
constexpr int32_t kStartPrecision = 24;
// Each has three equal bytes, so it reads the same as 0xBBGGRR and as 0xRRGGBB and needs no swap.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x808080;

// Written straight into batch memory requested as GR_VERTEX_COLOUR, so the order and size of the
// fields are a fixed layout. Its size is also the stride given to GR_PrimitiveRun_Drawn.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(ColourVertex) == 16);

// The alpha is held twice, in its own byte and in the top byte of colour. GR_Draw_SetColour and
// GR_Draw_SetAlpha both keep the two equal.
struct DrawState {
    uint32_t colour = 0xFF000000;  // vertex colour
    uint8_t alpha = 255;
    // 0 means that the tables are not built yet; Precision() builds them on first use.
    int32_t precision = 0;
    std::vector<float> cosines, sines;  // precision + 1 entries
};
DrawState g_draw;

struct Point {
    float x, y;
};

DeviceTexture* WhiteTexture() { return GR_Texture_GetDevice(g_GRDevice.defaultTextureSlot); }

// Null when the batch gives no room, so callers test the result before writing. The caller must
// then fill all count vertices.
ColourVertex* ColourVertices(int32_t kind, uint32_t count) {
    return static_cast<ColourVertex*>(GR_Batch_AllocVerts(kind, WhiteTexture(), GR_VERTEX_COLOUR, count));
}

GR_PrimVertex* PrimVertices(int32_t kind, uint32_t count) {
    return static_cast<GR_PrimVertex*>(GR_Batch_AllocVerts(kind, WhiteTexture(), GR_VERTEX_PRIM, count));
}

void Put(ColourVertex& v, Point p, uint32_t colour) { v = {p.x, p.y, g_GRTransform.depth, colour}; }
void Put(GR_PrimVertex& v, Point p, uint32_t colour) { v = {p.x, p.y, g_GRTransform.depth, colour, 0.0f, 0.0f}; }

// A script colour with the draw alpha.
uint32_t WithDrawAlpha(int32_t colour) { return GR_ColourWithAlpha(uint32_t(colour), g_draw.alpha); }

// An edge coordinate that is a whole number moves off the pixel boundary.
float OffWholeNumber(float v) { return v == std::floor(v) ? v + 0.01f : v; }

void ColourStrip(int32_t kind, const Point* points, uint32_t count, uint32_t colour) {
    ColourVertex* v = ColourVertices(kind, count);
    if (!v) return;
    for (uint32_t i = 0; i < count; ++i) Put(v[i], points[i], colour);
}

// Serves any primitive kind, not only strips. Both arrays need at least count entries; longer ones
// are cut short, which is how Triangle and GR_Draw_Rectangle share one array between fill and
// outline.
void PrimStrip(int32_t kind, const Point* points, const uint32_t* colours, uint32_t count) {
    GR_PrimVertex* v = PrimVertices(kind, count);
    if (!v) return;
    for (uint32_t i = 0; i < count; ++i) Put(v[i], points[i], colours[i]);
}

// Widens the line by half the width to each side along its normal, which is the direction with x
// and y swapped and one sign turned. From (0, 0) to (10, 0) with width 4, dx = 0 and dy = 2, so
// after the one-pixel move the corners are (1, 3), (11, 3), (11, -1) and (1, -1).
void LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // The length is a divisor below, so a line without one has to leave here.
    if (length == 0) return;
    const float X1 = x1 + 1, Y1 = y1 + 1, X2 = x2 + 1, Y2 = y2 + 1;
    const float dx = (Y2 - Y1) * (width / 2) / length, dy = (X2 - X1) * (width / 2) / length;
    ColourVertex* v = ColourVertices(GFX_PT_TRIANGLEFAN, 4);
    if (!v) return;
    Put(v[0], {X1 - dx, Y1 + dy}, c1);
    Put(v[1], {X2 - dx, Y2 + dy}, c2);
    Put(v[2], {X2 + dx, Y2 - dy}, c2);
    Put(v[3], {X1 + dx, Y1 - dy}, c1);
}

// The fourth point repeats the first to close the outline; the filled triangle reads only the
// first three.
void Triangle(Point p1, Point p2, Point p3, uint32_t c1, uint32_t c2, uint32_t c3, bool outline) {
    const Point points[4] = {p1, p2, p3, p1};
    const uint32_t colours[4] = {c1, c2, c3, c1};
    PrimStrip(outline ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLELIST, points, colours, outline ? 4 : 3);
}

// precision must be above 0, as it divides the angle, and a multiple of 4 so that RoundRect finds
// the quarter turns at whole entries. With 24 the step is 15 degrees and entry 6 stands at 90. The
// extra last entry is the full turn, which lets loops read i + 1 without wrapping.
void BuildCircleTables(int32_t precision) {
    g_draw.precision = precision;
    g_draw.cosines.resize(size_t(precision) + 1);
    g_draw.sines.resize(size_t(precision) + 1);
    for (int32_t i = 0; i <= precision; ++i) {
        const double angle = double(i) * 2.0 * std::numbers::pi / double(precision);
        g_draw.cosines[size_t(i)] = float(std::cos(angle));
        g_draw.sines[size_t(i)] = float(std::sin(angle));
    }
}

// The precision's tables, made at their start size when nothing set them yet.
int32_t Precision() {
    if (g_draw.precision == 0) BuildCircleTables(kStartPrecision);
    return g_draw.precision;
}


// The ellipse's vertices as written into the batch; null when it had no room.
ColourVertex* Ellipse(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                      bool outline) {
    // Has to run before `at` is used, since it may be what fills the tables.
    const int32_t n = Precision();
    const float X1 = x1 + 1, X2 = x2 + 1, Y1 = y1 + 1, Y2 = y2 + 1;
    const Point c{(X1 + X2) / 2, (Y1 + Y2) / 2};
    const float rx = std::fabs(X1 - X2) / 2, ry = std::fabs(Y1 - Y2) / 2;
    const auto at = [&](int32_t i) {
        return Point{g_draw.cosines[size_t(i)] * rx + c.x, g_draw.sines[size_t(i)] * ry + c.y};
    };
    // An outline takes n + 1 points, the last back at the start. A fill takes n separate
    // triangles, 72 vertices at precision 24, and FilledCircle counts on that 3 * n when it
    // reports them to the run.
    ColourVertex* const first = ColourVertices(outline ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLELIST,
                                               uint32_t(outline ? n + 1 : 3 * n));
    ColourVertex* v = first;
    if (!v) return nullptr;
    if (outline) {
        for (int32_t i = 0; i <= n; ++i) Put(v[i], at(i), edgeColour);
        return first;
    }
    for (int32_t i = 0; i < n; ++i, v += 3) {
        Put(v[0], c, centreColour);
        Put(v[1], at(i), edgeColour);
        Put(v[2], at(i + 1), edgeColour);
    }
    return first;
}

// A filled circle in the draw colour, left out where its run already covers it.
void FilledCircle(float x, float y, float radius) {
    // As Ellipse places it.
    const float x1 = x - radius + 1, x2 = x + radius + 1, y1 = y - radius + 1, y2 = y + radius + 1;
    // This must describe exactly the polygon that Ellipse writes. If the two drift apart, the run
    // would judge cover by the wrong shape and leave out circles that should be seen.
    const GR_RunCircle circle{(x1 + x2) / 2, (y1 + y2) / 2, std::fabs(x1 - x2) / 2, Precision()};
    // Besides answering, this call starts a new run when the last one cannot go on, so it has to
    // come before the drawing and not after it.
    if (GR_PrimitiveRun_Hides(g_draw.colour, circle)) return;
    // Taken before Ellipse asks for vertices: GR_PrimitiveRun_Drawn expects the generation to have
    // moved by exactly 1 since, and takes any other step to mean that the batch was drawn and the
    // waiting vertices went with it.
    const uint64_t before = GR_Batch_Generation();
    ColourVertex* v = Ellipse(x - radius, y - radius, x + radius, y + radius, g_draw.colour, g_draw.colour, false);
    // A null v is passed on as well; it makes the run end, since this circle covers nothing.
    GR_PrimitiveRun_Drawn(circle, reinterpret_cast<uint8_t*>(v), uint32_t(3 * circle.sides), sizeof(ColourVertex), before);
}

void RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint32_t centreColour,
               uint32_t edgeColour, bool outline) {
    const int32_t n = Precision();
    const float X1 = x1 + 1, X2 = x2 + 1, Y1 = y1 + 1, Y2 = y2 + 1;
    const Point c{(X1 + X2) / 2, (Y1 + Y2) / 2};
    const float w = std::fabs(X2 - X1), h = std::fabs(Y2 - Y1);
    // Corner sizes are full widths and heights, not radii, and are held to the box. At cornerWidth
    // = w, left and right meet at the centre and the straight top and bottom edges vanish.
    const float cw = std::min(cornerWidth, w), ch = std::min(cornerHeight, h);
    // The arc centres lie half a corner inside the box: with w = 100 and cw = 20, right is c.x +
    // 40, and the arc's reach of 10 brings it to the edge at c.x + 50.
    const float right = c.x + w / 2 - cw / 2, left = c.x - (w / 2 - cw / 2);
    const float bottom = c.y + h / 2 - ch / 2, top = c.y - (h / 2 - ch / 2);
    // Quarter q runs from q n/4 to (q + 1) n/4 around its corner: bottom-right, bottom-left,
    // top-left, top-right; each quarter starts where the last one ended.
    const Point corners[4] = {{right, bottom}, {left, bottom}, {left, top}, {right, top}};
    // Four quarters of n / 4 + 1 points make n + 4; the first vertex and the closing one add two.
    // For n = 24 that is 28 + 2 = 30.
    const uint32_t count = uint32_t(n) + 6;
    GR_PrimVertex* v = PrimVertices(outline ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLEFAN, count);
    if (!v) return;
    // Index 0 is left free for the centre or the doubled start point, which is set after the arcs.
    uint32_t k = 1;
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t i = q * n / 4; i <= (q + 1) * n / 4; ++i) {
            const Point arc{g_draw.cosines[size_t(i)] * cw / 2 + corners[q].x,
                            g_draw.sines[size_t(i)] * ch / 2 + corners[q].y};
            Put(v[k++], arc, edgeColour);
        }
    // Closes the ring with its first arc point. The loop stopped at k = count - 1, so this is the
    // one place at the end still unwritten.
    v[count - 1] = v[1];
    // The outline has no centre, so it doubles the first arc point. That adds a segment of no
    // length and lets both forms use the same count and indices.
    if (outline)
        v[0] = v[1];
    else
        Put(v[0], c, centreColour);
}

void SortedRoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                     uint32_t centreColour, uint32_t edgeColour, bool outline) {
    // Sorting comes first so that the nudge below falls on the right and bottom edges, whichever
    // way round the corners were given. An edge at 10 becomes 10.01, one at 10.5 stays.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    RoundRect(x1, y1, OffWholeNumber(x2), OffWholeNumber(y2), cornerWidth, cornerHeight, centreColour, edgeColour,
              outline);
}

}  // namespace

// Values outside a byte wrap and are not clamped: 256 becomes 0 and -1 becomes 255. Red 255, green
// 128, blue 0 gives 0x0080FF.
int32_t GR_MakeColour(int32_t red, int32_t green, int32_t blue) {
    return int32_t(uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16);
}

// The limits are tested on the float before the cast, because converting a float that does not fit
// an int32_t is undefined. An alpha of 0.5 scales to 127.5 and gives 127.
uint32_t GR_ColourAlphaToARGB(int32_t colour, float alpha) {
    const float scaled = alpha * 255.0f;
    const int32_t byte = scaled >= 255.0f ? 255 : !(scaled > 0.0f) ? 0 : int32_t(scaled);  // NaN is no alpha
    return GR_ColourWithAlpha(uint32_t(colour), uint8_t(byte));
}

void GR_Draw_SetColour(int32_t colour) { g_draw.colour = WithDrawAlpha(colour); }

// Only the top byte of the colour is replaced, so the draw colour survives and the order of
// setting colour and alpha does not matter.
void GR_Draw_SetAlpha(float alpha) {
    g_draw.alpha = GR_ColourToByte(alpha);
    g_draw.colour = GR_ColourSetAlphaByte(g_draw.colour, g_draw.alpha);
}

// Swaps the red and blue bytes and leaves green and alpha in place: 0xFF112233 comes back as
// 0xFF332211.
uint32_t GR_Draw_GetColour() {
    const uint32_t c = g_draw.colour;
    return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
}

// Comes from the stored byte, so a value set may return slightly lower: 0.5 is kept as 127 and
// read as about 0.498.
float GR_Draw_GetAlpha() { return float(g_draw.alpha) / 255.0f; }
uint8_t GR_Draw_GetAlphaByte() { return g_draw.alpha; }
uint32_t GR_Draw_GetVertexColour() { return g_draw.colour; }

void GR_Draw_Clear(uint32_t colour) {
    // Shapes drawn before the clear may still wait in the batch; without the flush they would be
    // drawn after it and show on top.
    GR_Batch_Flush();
    GR_Clear(colour, 1.0f, 0, GR_CLEAR_COLOUR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL);
}

// The mask drops whatever the script colour carries above bit 23, so that only the given alpha
// reaches the top byte.
void GR_Draw_ClearAlpha(int32_t colour, float alpha) {
    GR_Draw_Clear((uint32_t(colour) & 0xFFFFFF) | uint32_t(GR_ColourToByte(alpha)) << 24);
}

void GR_Draw_Point(float x, float y) {
    const Point point{x + 1, y + 1};
    ColourStrip(GFX_PT_POINTLIST, &point, 1, g_draw.colour);
}

void GR_Draw_PointColour(float x, float y, int32_t colour) {
    const Point point{x + 1, y + 1};
    ColourStrip(GFX_PT_POINTLIST, &point, 1, WithDrawAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    const Point points[2] = {{x1 + 1, y1 + 1}, {x2 + 1, y2 + 1}};
    ColourStrip(GFX_PT_LINELIST, points, 2, g_draw.colour);
}

// Writes its two vertices itself because ColourStrip gives every point the same colour.
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2) {
    ColourVertex* v = ColourVertices(GFX_PT_LINELIST, 2);
    if (!v) return;
    Put(v[0], {x1 + 1, y1 + 1}, WithDrawAlpha(colour1));
    Put(v[1], {x2 + 1, y2 + 1}, WithDrawAlpha(colour2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    LineWidth(x1, y1, x2, y2, width, g_draw.colour, g_draw.colour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t colour1, int32_t colour2) {
    LineWidth(x1, y1, x2, y2, width, WithDrawAlpha(colour1), WithDrawAlpha(colour2));
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = g_draw.colour;
    Triangle({x1, y1}, {x2, y2}, {x3, y3}, c, c, c, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t colour1,
                            int32_t colour2, int32_t colour3, bool outline) {
    Triangle({x1, y1}, {x2, y2}, {x3, y3}, WithDrawAlpha(colour1), WithDrawAlpha(colour2), WithDrawAlpha(colour3),
             outline);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    // Sorted before the pixel is added, so the extra pixel always goes to the larger side: 0..9
    // and 9..0 both fill 0..10.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const uint32_t c = g_draw.colour;
    const uint32_t colours[6] = {c, c, c, c, c, c};
    if (outline) {
        const Point ring[5] = {
            {x1 + 1, y1 + 1}, {x2 + 1, y1 + 1}, {x2 + 1, y2 + 1}, {x1 + 1, y2 + 1}, {x1 + 1, y1 + 1}};
        PrimStrip(GFX_PT_LINESTRIP, ring, colours, 5);
        // Lights the four corner pixels on top of the lines. The fifth ring point repeats the
        // first, so four are enough.
        PrimStrip(GFX_PT_POINTLIST, ring, colours, 4);
        return;
    }
    // Only the right and bottom edges move here; the outline above moves all four corners.
    const Point fill[6] = {{x1, y1}, {x2 + 1, y1}, {x2 + 1, y2 + 1}, {x2 + 1, y2 + 1}, {x1, y2 + 1}, {x1, y1}};
    PrimStrip(GFX_PT_TRIANGLELIST, fill, colours, 6);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2,
                             int32_t colour3, int32_t colour4, bool outline) {
    x2 += 1;
    y2 += 1;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x2 = OffWholeNumber(x2);
    y2 = OffWholeNumber(y2);
    // The points are built from the sorted box, so the colours belong to its top-left, top-right,
    // bottom-right and bottom-left, not to the corners as the caller passed them.
    const Point points[5] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    const uint32_t c1 = WithDrawAlpha(colour1);
    const uint32_t colours[5] = {c1, WithDrawAlpha(colour2), WithDrawAlpha(colour3), WithDrawAlpha(colour4), c1};
    // The repeated fifth point closes the outline; in the fan it only adds a triangle without
    // area.
    PrimStrip(outline ? GFX_PT_LINESTRIP : GFX_PT_TRIANGLEFAN, points, colours, 5);
}

void GR_Draw_SetCirclePrecision(int32_t precision) {
    // Clamps first and then rounds down, and as both limits are multiples of 4 the result stays
    // within them: 30 becomes 28, and 3 becomes 4.
    BuildCircleTables(std::clamp(precision, 4, 64) / 4 * 4);
}

int32_t GR_Draw_GetCirclePrecision() { return Precision(); }

void GR_Draw_InitCirclePrecision() { BuildCircleTables(kStartPrecision); }

void GR_Draw_EllipseCore(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline) {
    Ellipse(x1, y1, x2, y2, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void GR_Draw_Circle(float x, float y, float radius, bool outline) {
    // Only a filled circle in the single draw colour goes through the run; outlines and circles
    // with centre and edge colours are always sent to Ellipse.
    if (!outline) return FilledCircle(x, y, radius);
    Ellipse(x - radius, y - radius, x + radius, y + radius, g_draw.colour, g_draw.colour, outline);
}

void GR_Draw_CircleColour(float x, float y, float radius, int32_t centre, int32_t edge, bool outline) {
    GR_Draw_EllipseCore(x - radius, y - radius, x + radius, y + radius, centre, edge, outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    Ellipse(x1, y1, x2, y2, g_draw.colour, g_draw.colour, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t centre, int32_t edge, bool outline) {
    GR_Draw_EllipseCore(x1, y1, x2, y2, centre, edge, outline);
}

// Takes the box as given, without the sorting and the edge nudge that the two functions below get
// from SortedRoundRect.
void GR_Draw_RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                           int32_t centre, int32_t edge, bool outline) {
    RoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline) {
    SortedRoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, g_draw.colour, g_draw.colour, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             int32_t centre, int32_t edge, bool outline) {
    SortedRoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

// The head's base lies size back from the tip, and its corners stand a third of size to either
// side. From (0, 0) to (10, 0) with headSize 6, the base is at (4, 0) and the corners at (4, 2)
// and (4, -2).
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float headSize) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0) return;
    const float size = std::min(headSize, length);
    GR_Draw_Line(x1, y1, x2, y2);
    const float ax = size * (x2 - x1) / length, ay = size * (y2 - y1) / length;
    const float bx = x2 - ax, by = y2 - ay;
    const uint32_t c = g_draw.colour;
    Triangle({bx - ay / 3, by + ax / 3}, {x2, y2}, {bx + ay / 3, by - ax / 3}, c, c, c, false);
}

// The box is split along the diagonal from bottom-left to top-right into a light and a dark half,
// swapped when the button is down. The face in the draw colour must come last, as it covers all
// but a thin rim of them.
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    const int32_t topLeft = int32_t(up ? kWhite : kGrey), bottomRight = int32_t(up ? kGrey : kWhite);
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, topLeft, topLeft, topLeft, false);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, bottomRight, bottomRight, bottomRight, false);
    GR_Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minimum,
                       int32_t middle, int32_t maximum, int32_t direction, bool showBack, bool showBorder) {
    const int32_t black = int32_t(kBlack);
    // Captures the corners by reference: the same helper draws the full background first and, once
    // the switch below has moved an edge, only the filled part.
    const auto box = [&](int32_t colour, bool outline) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, outline);
    };
    if (showBack) {
        box(back, false);
        if (showBorder) box(black, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // An empty bar still shows its background and border, which are drawn by now.
    if (amount == 0) return;
    const float f = amount / 100;
    // Each case moves the one edge opposite the side the bar fills from. For x from 0 to 100 at
    // amount 25, direction 1 sets x1 to 75 and the default sets x2 to 25.
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * f; break;
        case 2: y2 = y1 + (y2 - y1) * f; break;
        case 3: y1 = y2 - (y2 - y1) * f; break;
        default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Two blends meet at 50, where the first arrives at middle. An amount of 75 goes halfway from
    // middle to maximum, (75 - 50) / 50 = 0.5.
    const int32_t bar = int32_t(amount <= 50 ? GR_LerpColour(uint32_t(minimum), uint32_t(middle), amount / 50)
                                             : GR_LerpColour(uint32_t(middle), uint32_t(maximum), (amount - 50) / 50));
    box(bar, false);
    if (showBorder) box(black, true);
}

void GR_Draw_ResetState() {
    // This also empties the circle tables and sets precision to 0, so the next shape that needs
    // them rebuilds them at kStartPrecision.
    g_draw = DrawState{};
    GR_PrimitiveRun_ResetState();
    GR_Prim_ResetState();
}
