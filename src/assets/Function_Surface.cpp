// The surface builtins: they check the surface and hand the work to the surface module.
#include "assets/Function_Draw.h"
#include "assets/Function_DrawArgs.h"
#include "assets/Function_DrawRoutines.h"
#include "core/Error_Runtime.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Primitive.h"
#include "render/GR_Surface.h"
#include "render/GR_SurfacePixels.h"

namespace {

// These routines turn script arguments into calls on the surface module: creating, resizing,
// choosing targets, drawing, copying, reading pixels and saving. Surfaces go by id, and nothing
// about them is kept here. Where a routine goes through Exists, a missing surface is reported, the
// work is skipped and the result stays as the caller left it. The short drawing forms share the
// module calls of their Ext forms and fill in white, the current alpha or a scale of 1.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kLargestSide = 8192;

// The false marks the error as not fatal, so control can come back here. A caller must skip its
// own work after a report.
void Report(const char* text) { Error_ReportRuntime(text, false); }

// True when the surface exists; else the report.
bool Exists(int32_t id) {
    if (GR_Surface_Exists(id)) return true;
    Report("Trying to use non-existing surface.");
    return false;
}

void SetFlag(ScriptValue& result, bool on) { Draw_SetReal(result, on ? 1 : 0); }

// The room's size, over which the tiled forms draw.
void RoomArea(float& width, float& height) {
    // Zeroed first because the hook may be unset; the tiled draw is then given an area of 0 by 0.
    width = height = 0;
    if (Draw_Hooks().roomSize) Draw_Hooks().roomSize(width, height);
}

void DrawTiled(const DrawArgs& a, float xScale, float yScale, uint32_t colour, float alpha) {
    if (!Exists(a.I(0))) return;
    float width, height;
    RoomArea(width, height);
    GR_Surface_DrawTiled(a.I(0), a.F(1), a.F(2), xScale, yScale, true, true, 0, 0, width, height, colour, alpha);
}

}  // namespace

DRAW_ROUTINE(F_SurfaceCreate) { Draw_SetReal(result, GR_Surface_Create(a.I(0), a.I(1), -1)); }

DRAW_ROUTINE(F_SurfaceCreateExt) {
    Report("surface_create_ext() not supported");
    Draw_SetReal(result, -1);
}

DRAW_ROUTINE(F_SurfaceCreateSpecial) { Draw_SetReal(result, GR_Surface_CreateSpecial(a.I(0), a.I(1), -1, a.I(2))); }

DRAW_ROUTINE(F_SurfaceResize) {
    const int32_t id = a.I(0), width = a.I(1), height = a.I(2);
    // A width of 0 passes: only a height below 1 is refused on that side.
    if (width < 0 || width > kLargestSide || height < 1 || height > kLargestSide) return Report("Invalid surface dimensions");
    // Tested before existence: the application surface is only asked to resize, and the script
    // gets 1 as soon as the request is made. The size limits above hold for it too.
    if (id == GR_ApplicationSurfaceId()) {
        GR_AppSurface_RequestResize(width, height);
        return Draw_SetReal(result, 1);
    }
    if (!GR_Surface_Exists(id)) return Report("Surface does not exist");
    // When the module cannot resize, the result is left untouched and nothing is reported here.
    if (GR_Surface_Resize(id, width, height)) Draw_SetReal(result, 1);
}

// No existence check, so freeing an unknown id raises no report from this routine.
DRAW_ROUTINE(F_SurfaceFree) { GR_Surface_Free(a.I(0), false); }
DRAW_ROUTINE(F_SurfaceExists) { SetFlag(result, GR_Surface_Exists(a.I(0))); }
DRAW_ROUTINE(F_SurfaceGetWidth) { Draw_SetReal(result, GR_Surface_GetWidth(a.I(0))); }
DRAW_ROUTINE(F_SurfaceGetHeight) { Draw_SetReal(result, GR_Surface_GetHeight(a.I(0))); }

DRAW_ROUTINE(F_SurfaceGetTexture) {
    // The slot is widened to pointer size and travels as a pointer value, the form in which the
    // texture builtins read their handles.
    result = ScriptValue::FromPointer(reinterpret_cast<void*>(intptr_t(GR_Surface_GetTexture(a.I(0)))));
}

// Same call as the Ext form with its first argument fixed at 0; in the Ext form the surface id is
// the second argument.
DRAW_ROUTINE(F_SurfaceSetTarget) { SetFlag(result, GR_Surface_SetTarget(0, a.I(0))); }
DRAW_ROUTINE(F_SurfaceSetTargetExt) { SetFlag(result, GR_Surface_SetTarget(a.I(0), a.I(1))); }
DRAW_ROUTINE(F_SurfaceResetTarget) { SetFlag(result, GR_Surface_ResetTarget()); }

DRAW_ROUTINE(F_DrawSurface) {
    if (Exists(a.I(0))) GR_Surface_Draw(a.I(0), a.F(1), a.F(2));
}

DRAW_ROUTINE(F_DrawSurfaceExt) {
    if (Exists(a.I(0)))
        GR_Surface_DrawExt(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), uint32_t(a.I(6)), a.F(7));
}

DRAW_ROUTINE(F_DrawSurfaceStretched) {
    if (Exists(a.I(0))) GR_Surface_DrawStretched(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), kWhite, GR_Draw_GetAlpha());
}

DRAW_ROUTINE(F_DrawSurfaceStretchedExt) {
    if (Exists(a.I(0))) GR_Surface_DrawStretched(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), uint32_t(a.I(5)), a.F(6));
}

// The surface module reports an absent surface itself.
DRAW_ROUTINE(F_DrawSurfacePart) {
    // Scales of 1, white and the current alpha stand where the Ext form reads arguments 7 to 10.
    GR_Surface_DrawPart(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), 1, 1, kWhite, GR_Draw_GetAlpha());
}

DRAW_ROUTINE(F_DrawSurfacePartExt) {
    GR_Surface_DrawPart(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), uint32_t(a.I(9)),
                        a.F(10));
}

DRAW_ROUTINE(F_DrawSurfaceGeneral) {
    if (Exists(a.I(0)))
        GR_Surface_DrawGeneral(a.I(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9),
                               uint32_t(a.I(10)), uint32_t(a.I(11)), uint32_t(a.I(12)), uint32_t(a.I(13)), a.F(14));
}

DRAW_ROUTINE(F_DrawSurfaceTiled) { DrawTiled(a, 1, 1, kWhite, GR_Draw_GetAlpha()); }
DRAW_ROUTINE(F_DrawSurfaceTiledExt) { DrawTiled(a, a.F(3), a.F(4), uint32_t(a.I(5)), a.F(6)); }

DRAW_ROUTINE(F_SurfaceSave) {
    // The saved region starts at 0, 0 and takes the surface's full width and height; the part form
    // reads all four from the script.
    if (Exists(a.I(0))) GR_Surface_SavePNG(a.I(0), a.S(1), 0, 0, GR_Surface_GetWidth(a.I(0)), GR_Surface_GetHeight(a.I(0)));
}

DRAW_ROUTINE(F_SurfaceSavePart) {
    if (Exists(a.I(0))) GR_Surface_SavePNG(a.I(0), a.S(1), a.I(2), a.I(3), a.I(4), a.I(5));
}

DRAW_ROUTINE(F_SurfaceGetPixelExt) {
    if (Exists(a.I(0))) Draw_SetReal(result, GR_Surface_GetPixel(a.I(0), a.I(1), a.I(2)));
}

DRAW_ROUTINE(F_SurfaceGetPixel) {
    // The mask drops the top byte, so 0xFF112233 comes back as 0x112233. The Ext form returns the
    // value whole.
    if (Exists(a.I(0))) Draw_SetReal(result, GR_Surface_GetPixel(a.I(0), a.I(1), a.I(2)) & 0xFFFFFFu);
}

DRAW_ROUTINE(F_SurfaceCopy) {
    // The destination comes first, then its position, so the source id is argument 3.
    const int32_t destination = a.I(0), source = a.I(3);
    // The second check runs only if the first passes, so two missing surfaces give one report.
    if (Exists(destination) && Exists(source))
        GR_Surface_CopyPart(destination, a.I(1), a.I(2), source, 0, 0, GR_Surface_GetWidth(source),
                            GR_Surface_GetHeight(source));
}

DRAW_ROUTINE(F_SurfaceCopyPart) {
    const int32_t destination = a.I(0), source = a.I(3);
    if (Exists(destination) && Exists(source))
        GR_Surface_CopyPart(destination, a.I(1), a.I(2), source, a.I(4), a.I(5), a.I(6), a.I(7));
}
