// STAND-IN for the drawing; see the header.
#include "render/GR_Services.h"

#include "render/GR_Transform.h"

void VertexFormat_FreeAll() {}
void VertexFormat_FreeTable() {}
void VertexBuffer_FreeAll() {}
int32_t Shader_FindByName(const char*) { return -1; }

void GR_ResetState() {
    GR_Device_ResetState();
    GR_Window_Destroy();
    GR_Window_ResetState();
    g_GPUState.Reset();
    g_GRProjection = GR_ProjectionRecord{};
    Layers_InUse = false;
    GR_Window_ResetViewMappings();
    GR_ResetApplicationSurface();
    GR_TPE_ResetState();
    GR_Draw_ResetState();
    GR_Quad_ResetState();
}

bool GR_Screen_SavePNG(const char*) { return false; }
