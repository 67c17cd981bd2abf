// Fonts of a test image drawn on the recording device, so that glyph quads can be read back vertex
// by vertex.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "Test_AssetImage.h"
#include "os/OS_Gfx.h"
#include "os/OS_GfxRecord.h"
#include "render/Test_DrawnVertices.h"

namespace assettest {

// A 640 x 480 recording device; LoadFont adds one font made of the given glyphs on a white page.
class RecordedFontTest : public AssetImageTest {
protected:
    void SetUp() override {
        AssetImageTest::SetUp();
        OS_Gfx_UseBackend(OS_GfxBackend::Record);
        OS_GfxRecord_Reset();
        GR_ResetState();
        g_GRWindow.baseWidth = 640;
        g_GRWindow.baseHeight = 480;
        ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
    }
    void TearDown() override {
        GR_ResetState();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        AssetImageTest::TearDown();
    }
    bool LoadFont(const char* name, int32_t pageWidth, std::vector<qxwriter::GlyphInfo> glyphs) {
        const bool loaded = Load([&](qxwriter::ImageWriter& w, qxwriter::TexturePacker& packer) {
            qxwriter::FontInfo f;
            f.name = name;
            f.page = packer.Add(Solid(pageWidth, 12, 0xFFFFFFFF));
            f.glyphs = std::move(glyphs);
            qxwriter::AddFontChunk(w, {f});
        });
        rendertest::TakeDrawn();
        return loaded;
    }
    // Every vertex drawn since the last call.
    static std::vector<rendertest::DrawnVertex> Vertices() {
        std::vector<rendertest::DrawnVertex> all;
        for (const rendertest::Drawn& d : rendertest::TakeDrawn())
            all.insert(all.end(), d.vertices.begin(), d.vertices.end());
        return all;
    }
};

}  // namespace assettest
