// Back-end choice and the small tables every back end shares.
#include "os/OS_Gfx.h"

#include "os/OS_GfxGL.h"
#include "os/OS_GfxRecord.h"

namespace {
// Keeps one back-end choice for the whole program and answers size questions from fixed rules. The
// choice is read at each call, so it must be set before a system is created; changing it later
// leaves an existing system as it is but alters the composited answer. The size functions do not
// depend on it.
OS_GfxBackend g_backend = OS_GfxBackend::OpenGL;
}  // namespace

void OS_Gfx_UseBackend(OS_GfxBackend backend) { g_backend = backend; }
OS_GfxBackend OS_Gfx_Backend() { return g_backend; }

// A GL desktop always presents through a swap the window system composes.
bool OS_Gfx_DesktopComposited() {
    return g_backend == OS_GfxBackend::OpenGL || OS_GfxRecord_Settings().composited;
}

IGfxSystem* OS_Gfx_CreateSystem(bool extended) {
    return g_backend == OS_GfxBackend::OpenGL ? OS_GfxGL_CreateSystem(extended) : OS_GfxRecord_CreateSystem(extended);
}

int32_t OS_Gfx_FormatBytes(int32_t format) {
    switch (format) {
        case GFX_FMT_A8R8G8B8:
        case GFX_FMT_X8R8G8B8:
        case GFX_FMT_R32F:
        case GFX_FMT_D32:
        case GFX_FMT_D24S8:
            return 4;
        case GFX_FMT_R5G6B5:
        case GFX_FMT_A4R4G4B4:
        case GFX_FMT_R16F:
        case GFX_FMT_D16:
            return 2;
        case GFX_FMT_A8:
            return 1;
        default:
            return 0;
    }
}

uint32_t OS_Gfx_VertexCount(int32_t kind, uint32_t primitiveCount) {
    switch (kind) {
        case GFX_PT_POINTLIST:
            return primitiveCount;
        case GFX_PT_LINELIST:
            return primitiveCount * 2;
        case GFX_PT_LINESTRIP:
            return primitiveCount + 1;
        case GFX_PT_TRIANGLELIST:
            return primitiveCount * 3;
        case GFX_PT_TRIANGLESTRIP:
        case GFX_PT_TRIANGLEFAN:
            // The first triangle takes three vertices and each further one adds one, so 5
            // triangles take 7; a count of 0 still gives 2.
            return primitiveCount + 2;
        default:
            return 0;
    }
}

// Adds up the parts whose bits are set: XYZ, DIFFUSE and TEX1 (0x142) give 12 + 4 + 8 = 24. Other
// bits add nothing.
uint32_t OS_Gfx_FVFSize(uint32_t fvf) {
    uint32_t size = 0;
    if (fvf & GFX_FVF_XYZ) size += 12;
    if (fvf & GFX_FVF_XYZRHW) size += 16;
    if (fvf & GFX_FVF_NORMAL) size += 12;
    if (fvf & GFX_FVF_DIFFUSE) size += 4;
    if (fvf & GFX_FVF_TEX1) size += 8;
    return size;
}
