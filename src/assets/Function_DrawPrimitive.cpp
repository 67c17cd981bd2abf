// The primitive drawing builtins: points, lines, shapes, bars and the primitives a script builds
// vertex by vertex. Outline switches go through the boolean reader unless a routine says otherwise.
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "render/GR_Colour.h"
#include "render/GR_Primitive.h"

namespace {
// Used for both radii by the two forms that take none from the script.
constexpr float kRoundRectRadius = 10;
// DrawArgs::P also gives -1 for a missing argument, so a textured begin called without its texture
// starts just as the plain one does.
constexpr int32_t kNoTexture = -1;
}  // namespace

DRAW_ROUTINE(F_DrawPoint) { GR_Draw_Point(a.F(0), a.F(1)); }
DRAW_ROUTINE(F_DrawPointColour) { GR_Draw_PointColour(a.F(0), a.F(1), a.I(2)); }
DRAW_ROUTINE(F_DrawLine) { GR_Draw_Line(a.F(0), a.F(1), a.F(2), a.F(3)); }
DRAW_ROUTINE(F_DrawLineColour) { GR_Draw_LineColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.I(5)); }
DRAW_ROUTINE(F_DrawLineWidth) { GR_Draw_LineWidth(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)); }
DRAW_ROUTINE(F_DrawLineWidthColour) {
    GR_Draw_LineWidthColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.I(6));
}
DRAW_ROUTINE(F_DrawRectangle) { GR_Draw_Rectangle(a.F(0), a.F(1), a.F(2), a.F(3), a.B(4)); }
DRAW_ROUTINE(F_DrawRectangleColour) {
    GR_Draw_RectangleColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.I(5), a.I(6), a.I(7), a.B(8));
}
DRAW_ROUTINE(F_DrawRoundRect) {
    GR_Draw_RoundRect(a.F(0), a.F(1), a.F(2), a.F(3), kRoundRectRadius, kRoundRectRadius, a.B(4));
}
// The radii take arguments 4 and 5, which moves the outline switch to 6. It is compared with 0 as
// a float, so 0.25 already counts as on.
DRAW_ROUTINE(F_DrawRoundRectExt) { GR_Draw_RoundRect(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.Above0(6)); }
DRAW_ROUTINE(F_DrawRoundRectColour) {
    // With the radii fixed, the colours sit at 4 and 5 and the outline at 6; the extended form
    // below has each of them two places later.
    GR_Draw_RoundRectColour(a.F(0), a.F(1), a.F(2), a.F(3), kRoundRectRadius, kRoundRectRadius, a.I(4), a.I(5),
                            a.B(6));
}
DRAW_ROUTINE(F_DrawRoundRectColourExt) {
    // The outline goes through the boolean reader here, unlike in F_DrawRoundRectExt.
    GR_Draw_RoundRectColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.I(7), a.B(8));
}
DRAW_ROUTINE(F_DrawTriangle) { GR_Draw_Triangle(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.Above0(6)); }
DRAW_ROUTINE(F_DrawTriangleColour) {
    GR_Draw_TriangleColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.I(7), a.I(8), a.B(9));
}
DRAW_ROUTINE(F_DrawCircle) { GR_Draw_Circle(a.F(0), a.F(1), a.F(2), a.B(3)); }
DRAW_ROUTINE(F_DrawCircleColour) { GR_Draw_CircleColour(a.F(0), a.F(1), a.F(2), a.I(3), a.I(4), a.B(5)); }
DRAW_ROUTINE(F_DrawEllipse) { GR_Draw_Ellipse(a.F(0), a.F(1), a.F(2), a.F(3), a.B(4)); }
DRAW_ROUTINE(F_DrawEllipseColour) { GR_Draw_EllipseColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.I(5), a.B(6)); }
DRAW_ROUTINE(F_DrawArrow) { GR_Draw_Arrow(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)); }
DRAW_ROUTINE(F_DrawButton) { GR_Draw_Button(a.F(0), a.F(1), a.F(2), a.F(3), a.B(4)); }
// The middle colour lies halfway between the minimum and maximum colours.
DRAW_ROUTINE(F_DrawHealthbar) {
    const int32_t minimum = a.I(6), maximum = a.I(7);
    // The script passes no middle colour, so it is worked out here: a minimum of 0x0000FF and a
    // maximum of 0x00FF00 give a mix of about half red and half green.
    const int32_t middle = int32_t(GR_MergeColour(uint32_t(minimum), uint32_t(maximum), 0.5f));
    // The three bar colours must go in the order minimum, middle, maximum.
    GR_Draw_Healthbar(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), minimum, middle, maximum, a.I(8), a.B(9),
                      a.B(10));
}
DRAW_ROUTINE(F_DrawSetCirclePrecision) { GR_Draw_SetCirclePrecision(a.I(0)); }

// A script begins, adds its vertices one call at a time and then ends. These routines keep nothing
// between the calls; the primitive being built lives behind GR_Prim.
DRAW_ROUTINE(F_DrawPrimitiveBegin) { GR_Prim_Begin(a.I(0), kNoTexture); }
// The widening is signed, so -1 stays -1 where a pointer has 32 bits.
DRAW_ROUTINE(F_DrawPrimitiveBeginTexture) { GR_Prim_Begin(a.I(0), int64_t(a.P(1))); }
DRAW_ROUTINE(F_DrawPrimitiveEnd) { GR_Prim_End(); }
// Passes a position only; the colour and alpha are left to GR_Prim.
DRAW_ROUTINE(F_DrawVertex) { GR_Prim_Vertex(a.F(0), a.F(1)); }
DRAW_ROUTINE(F_DrawVertexColour) { GR_Prim_VertexColour(a.F(0), a.F(1), a.I(2), a.F(3)); }
DRAW_ROUTINE(F_DrawVertexTexture) { GR_Prim_VertexTexture(a.F(0), a.F(1), a.F(2), a.F(3)); }
DRAW_ROUTINE(F_DrawVertexTextureColour) {
    // The texture pair takes arguments 2 and 3, so the colour is at 4 and the alpha at 5, against
    // 2 and 3 in F_DrawVertexColour.
    GR_Prim_VertexTextureColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.F(5));
}
