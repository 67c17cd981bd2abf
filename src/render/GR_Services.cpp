// STAND-IN for the drawing; see the header.
#include "render/GR_Services.h"

void GR_Draw_InitCirclePrecision() {}
void VertexFormat_FreeAll() {}
void VertexFormat_FreeTable() {}
void VertexBuffer_FreeAll() {}
void GR_ResetApplicationSurface() {}
int32_t GR_ApplicationSurfaceId() { return int32_t(0xFEEEDEADu); }
int32_t Shader_FindByName(const char*) { return -1; }

void GR_ResetState() {
    GR_Device_ResetState();
    GR_Window_Destroy();
    GR_Window_ResetState();
    g_GPUState.Reset();
    g_GRProjection = GR_ProjectionRecord{};
    GR_Window_ResetViewMappings();
}

namespace {
struct DrawColour {
    uint32_t colour = 0;
    float alpha = 1;
} g_drawColour;
}  // namespace
void GR_Draw_SetColour(int32_t colour) { g_drawColour.colour = uint32_t(colour); }
uint32_t GR_Draw_GetColour() { return g_drawColour.colour; }
float GR_Draw_GetAlpha() { return g_drawColour.alpha; }
void GR_Draw_SetAlpha(float alpha) { g_drawColour.alpha = alpha; }
void GR_Draw_Line(float, float, float, float) {}
void GR_Draw_Arrow(float, float, float, float, float) {}
void GR_Draw_Rectangle(float, float, float, float, bool) {}
void GR_Draw_RectangleColour(float, float, float, float, int32_t, int32_t, int32_t, int32_t, bool) {}
void GR_Draw_Ellipse(float, float, float, float, bool) {}
void GR_Draw_EllipseColour(float, float, float, float, int32_t, int32_t, bool) {}
void GR_Draw_Healthbar(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool) {}
bool GR_Screen_SavePNG(const char*) { return false; }
