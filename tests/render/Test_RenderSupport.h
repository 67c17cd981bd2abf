// Fixtures of the rendering tests: a device on the recording back end made the way start-up makes
// it, and the log lines it wrote; a device on OpenGL (headless) with the means to draw plain and
// textured rectangles onto whatever is bound and to read the back buffer.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Options_Runner.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"

namespace rendertest {

// Every test starts without a device on the recording back end with its default adapter, and ends
// with the OpenGL back end selected again.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        OS_Gfx_UseBackend(OS_GfxBackend::Record);
        OS_GfxRecord_Reset();
        Runner_ResetOptions();
        GR_ResetState();
    }
    void TearDown() override {
        GR_ResetState();
        Runner_ResetOptions();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    }
    // A device as start-up makes it for a 640 x 480 window, with the log of its creation dropped.
    void StartDevice(uint32_t flags = 0) {
        g_GRWindow.baseWidth = 640;
        g_GRWindow.baseHeight = 480;
        ASSERT_TRUE(GR_D3D_Init(640, 480, flags));
        OS_GfxRecord_TakeLog();
    }
};

// A device as start-up makes it on OpenGL (headless under the offscreen driver) for a 64 x 64
// window, inside a scene, so that what is drawn can be read back.
class OpenGLTest : public ::testing::Test {
protected:
    static constexpr int32_t kSize = 64;
    void SetUp() override {
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        Runner_ResetOptions();
        GR_ResetState();
        ASSERT_TRUE(GR_Window_Create(kSize, kSize));
        ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
    }
    void TearDown() override {
        GR_ResetState();
        Runner_ResetOptions();
    }

    // A rectangle of window pixels, in one colour (0xAARRGGBB) times the texture bound at stage 0
    // (white when none is), which it covers from corner to corner. Its corners are moved by half
    // a pixel, so that pixel centres meet texel centres and filtering changes nothing.
    static void DrawRect(float x1, float y1, float x2, float y2, uint32_t colour) {
        x1 -= 0.5f, y1 -= 0.5f, x2 -= 0.5f, y2 -= 0.5f;
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
            float u, v;
        };
        const Vertex v[4] = {{x1, y1, 0, 1, colour, 0, 0}, {x2, y1, 0, 1, colour, 1, 0}, {x1, y2, 0, 1, colour, 0, 1},
                             {x2, y2, 0, 1, colour, 1, 1}};
        GR_Device()->SetFVF(GFX_FVF_XYZRHW | GFX_FVF_DIFFUSE | GFX_FVF_TEX1);
        ASSERT_EQ(GR_Device()->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), GFX_OK);
    }

    // The whole back buffer.
    static std::vector<uint32_t> Screen() {
        int32_t w = kSize, h = kSize;
        return GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h);
    }
};

// The back buffer's pixels, 0xAARRGGBB with rows top first, copied into a lockable target the way
// screen read-back does it; `width` receives the row length.
inline std::vector<uint32_t> ReadBackBuffer(IGfxDevice* device, int32_t& width) {
    GfxSurface* back = nullptr;
    GfxSurface* copy = nullptr;
    EXPECT_EQ(device->GetBackBuffer(&back), GFX_OK);
    GfxSurfaceDesc desc;
    back->GetDesc(desc);
    EXPECT_EQ(device->CreateRenderTarget(desc.width, desc.height, GFX_FMT_A8R8G8B8, 0, true, &copy), GFX_OK);
    EXPECT_EQ(device->StretchRect(back, nullptr, copy, nullptr, GFX_TEXF_NONE), GFX_OK);
    GfxLockedRect locked;
    EXPECT_EQ(copy->LockRect(locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    std::vector<uint32_t> pixels(size_t(desc.width * desc.height));
    for (int32_t row = 0; row < desc.height; ++row)
        std::memcpy(&pixels[size_t(row * desc.width)], static_cast<uint8_t*>(locked.bits) + row * locked.pitch,
                    size_t(desc.width) * 4);
    copy->UnlockRect();
    copy->Release();
    back->Release();
    width = desc.width;
    return pixels;
}

// The log lines that start with `prefix`.
inline std::vector<std::string> Lines(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> found;
    std::copy_if(log.begin(), log.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return found;
}

// Each text appears in `text`, in this order.
inline void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << text;
        at = found + part.size();
    }
}

}  // namespace rendertest
