// The runner's shut-down and reset of the drawing modules.
#include "render/GR_Services.h"

#include "render/GR_Model.h"
#include "render/GR_Prim3D.h"
#include "render/GR_Transform.h"

void VertexFormat_FreeAll() { GR_VertexFormat_Shutdown(); }
void VertexFormat_FreeTable() { GR_VertexFormat_ResetState(); }
void VertexBuffer_FreeAll() { GR_VertexBuffer_FreeAll(); }

void GR_ResetState() {
    Model3D_ResetState();  // its recorders' buffers go while the device is there
    GR_3D_ResetState();
    GR_Shader_ResetState();
    GR_VertexBuffer_ResetState();
    GR_VertexFormat_ResetState();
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
