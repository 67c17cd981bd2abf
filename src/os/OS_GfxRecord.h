// The recording graphics back end: no GPU, every call logged as one line of text, so the layers
// above the device can be tested by what they send. Its adapters, failures and answers are
// settings a test chooses. Resources are real objects (locks hand out real memory), draws and
// copies change nothing.
//
// Log lines are the call's name and its arguments in decimal, resources by name: "tex1",
// "surf2", "vb3", "decl4", "backbuffer", "depth" (the automatic depth-stencil buffer), "null".
//   SetRenderState 7 1 / SetSamplerState 0 5 2 / SetTextureStageState 0 1 4 / SetTexture 0 tex1
#pragma once
#include <string>
#include <vector>

#include "os/OS_Gfx.h"

struct OS_GfxRecordAdapter {
    GfxCaps caps;
    GfxAdapterIdentifier identifier{};
    GfxDesktop desktop;
    bool desktopReadable = true;
    GfxDisplayMode current;
    std::vector<GfxDisplayMode> modes;
    uint32_t sampleCounts = 0x4 | 0x10;  // bit n: n samples supported
};

struct OS_GfxRecordSettings {
    bool composited = true;
    bool systemFails = false;
    int32_t createDeviceFailures = 0;  // the next n CreateDevice calls fail
    int32_t resetFailures = 0;         // the next n Reset calls fail
    GfxResult cooperativeLevel = GFX_OK;
    std::vector<OS_GfxRecordAdapter> adapters;
};

// One adapter of 1024 x 768 at 60 Hz, 32 bits, with a handful of modes; every capability the
// OpenGL back end offers.
OS_GfxRecordAdapter OS_GfxRecord_DefaultAdapter();
// One draw call with the bytes of the vertices it drew (from the vertex buffer bound as stream 0,
// or the caller's memory), so that what was drawn can be compared vertex by vertex.
struct OS_GfxRecordDraw {
    int32_t kind = 0;
    uint32_t primitives = 0;
    uint32_t fvf = 0;  // as last set
    uint32_t stride = 0;
    std::vector<uint8_t> vertices;
};

// Settings a test may change before the system is made; read when it is made and on each call.
OS_GfxRecordSettings& OS_GfxRecord_Settings();
// Settings back to one default adapter, the log emptied.
void OS_GfxRecord_Reset();
const std::vector<std::string>& OS_GfxRecord_Log();
// The log so far, emptied.
std::vector<std::string> OS_GfxRecord_TakeLog();
// The draws so far, emptied (OS_GfxRecord_Reset empties them too).
std::vector<OS_GfxRecordDraw> OS_GfxRecord_TakeDraws();

IGfxSystem* OS_GfxRecord_CreateSystem(bool extended);
