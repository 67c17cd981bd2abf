// What a person sees of the 3D shapes: a textured block under a directional light and linear fog
// in a perspective projection, drawn on OpenGL and read back, once straight and once from a
// model's recorder. The picture is kept as a test artefact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Test_RenderSupport.h"
#include "common/Test_Screenshot.h"
#include "render/GR_Model.h"
#include "render/GR_Prim3D.h"
#include "render/GR_Transform.h"
#include "render/GR_View.h"

namespace {

using rendertest::OpenGLTest;

constexpr uint32_t kFog = 0xFF0000FFu;      // blue, 0xAARRGGBB
constexpr uint32_t kTexel = 0xFFFFC080u;    // orange
constexpr GR_3D_Box kBlock{-10, -10, -10, 10, 10, 10};

int32_t Channel(uint32_t pixel, int32_t shift) { return int32_t(pixel >> shift & 0xFF); }

class Prim3DPixels : public OpenGLTest {
protected:
    void SetUp() override {
        OpenGLTest::SetUp();
        std::vector<uint32_t> texels(64, kTexel);
        texture_ = GR_Texture_Create(8, 8, texels.data(), 256);
        ASSERT_GE(texture_, 0);
        GR_Draw_SetColour(0xFFFFFF);
        GR_3D_SetMode(true);
        GR_Draw_Clear(0x000000);
        GR_3D_SetProjectionExt({20, -25, -40}, {0, 0, 0}, {0, 0, 1}, 60, 1, 1, 200);
        // The light falls so that the three faces in sight each catch a different share of it.
        GR_State_SetLighting(true);
        GR_Light_SetAmbient(0x202020);
        GR_Light_DefineDirection(0, -0.27f, 0.53f, 0.8f, 0xFFFFFF);
        GR_Light_Enable(0, true);
        GR_State_SetFog(true, 0xFF0000, 30, 80);  // 0xBBGGRR blue
    }

    // Where a point of the world lands on the screen.
    static void Project(float x, float y, float z, int32_t& px, int32_t& py) {
        GR_Matrix view, projection;
        GR_D3D_GetMatrix(GR_MATRIX_VIEW, view);
        GR_D3D_GetMatrix(GR_MATRIX_PROJECTION, projection);
        const float p[4] = {x, y, z, 1};
        float eye[4] = {}, clip[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) eye[c] += p[r] * view.at(r, c);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) clip[c] += eye[r] * projection.at(r, c);
        px = int32_t((clip[0] / clip[3] * 0.5f + 0.5f) * kSize);
        py = int32_t((0.5f - clip[1] / clip[3] * 0.5f) * kSize);
    }

    static uint32_t At(const std::vector<uint32_t>& screen, float x, float y, float z) {
        int32_t px = 0, py = 0;
        Project(x, y, z, px, py);
        EXPECT_TRUE(px >= 0 && py >= 0 && px < kSize && py < kSize) << x << "," << y << "," << z;
        return screen[size_t(py * kSize + px)];
    }

    // The block's faces towards +x, -y and -z are in sight: each lit differently, and on the -z
    // face the far corner shows more fog (blue) and less of the lit texture (red) than the near one.
    void ExpectLitAndFogged(const std::vector<uint32_t>& screen) {
        const uint32_t faces[3] = {At(screen, 10, 0, 0), At(screen, 0, -10, 0), At(screen, 0, 0, -10)};
        for (uint32_t face : faces) EXPECT_GT(Channel(face, 16), Channel(face, 8)) << std::hex << face;  // orange
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                EXPECT_GT(std::abs(Channel(faces[i], 16) - Channel(faces[j], 16)), 12)
                    << std::hex << faces[i] << " " << faces[j];
        const uint32_t nearCorner = At(screen, 7, -7, -10), farCorner = At(screen, -7, 7, -10);
        EXPECT_GT(Channel(farCorner, 0), Channel(nearCorner, 0) + 10) << std::hex << nearCorner << " " << farCorner;
        EXPECT_LT(Channel(farCorner, 16), Channel(nearCorner, 16)) << std::hex << nearCorner << " " << farCorner;
        EXPECT_EQ(screen[0] & 0xFFFFFF, 0u);  // the background stays clear of the block
    }

    int32_t texture_ = -1;
};

TEST_F(Prim3DPixels, ALitFoggedTexturedBlockShadesItsFacesApartAndFogsItsFarSide) {
    GR_3D_DrawBlock(kBlock, texture_, 1, 1);
    GR_Batch_Flush();
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("prim3d_lit_fogged_block", screen, kSize, kSize);
    ExpectLitAndFogged(screen);
}

TEST_F(Prim3DPixels, AModelDrawsTheSameBlockFromItsRecorderAndLeavesTheBatchDrawing) {
    const int32_t model = Model3D_Create();
    const double block[MODEL_SLOTS] = {-10, -10, -10, 10, 10, 10, 1, 1};
    Model3D_AddCommand(model, Model3D_MakeCommand(MODEL_BLOCK, block));
    Model3D_Draw(model, 0, 0, 0, texture_);
    Model3D_Draw(model, 0, 0, 0, texture_);  // from the buffers made by the first draw
    const std::vector<uint32_t> screen = Screen();
    qxtest::KeepScreenshot("prim3d_model_block", screen, kSize, kSize);
    ExpectLitAndFogged(screen);

    // The batch draws again after the recorder's own bindings: a 2D rectangle in the corner.
    GR_3D_SetMode(false);
    GR_State_SetLighting(false);
    GR_State_SetFog(false, 0, 0, 0);
    GR_View_Set(0, 0, kSize, kSize, 0);
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Rectangle(0, 0, 3, 3, false);
    GR_Batch_Flush();
    EXPECT_EQ(Screen()[size_t(1 * kSize + 1)], 0xFF00FF00u);
}

TEST_F(Prim3DPixels, FlatShadingLightsEachFacetOfACylinderEvenly) {
    GR_State_SetFog(false, 0, 0, 0);
    // Two points of the side between ring points 5 (300 degrees) and 6 (all the way round) of six,
    // whose normals catch the light differently.
    const float x5 = 5.0f, y5 = -8.660254f, x6 = 10.0f, y6 = 0.0f;
    auto along = [&](const std::vector<uint32_t>& screen, float t) {
        return At(screen, x5 + (x6 - x5) * t, y5 + (y6 - y5) * t, 0);
    };
    for (bool flat : {false, true}) {
        GR_Draw_Clear(0x000000);
        GR_State_SetShading(!flat);
        GR_3D_DrawCylinder(kBlock, texture_, 1, 1, true, 6);
        GR_Batch_Flush();
        const std::vector<uint32_t> screen = Screen();
        const uint32_t a = along(screen, 0.25f), b = along(screen, 0.75f);
        if (flat) {
            qxtest::KeepScreenshot("prim3d_flat_cylinder", screen, kSize, kSize);
            EXPECT_EQ(a, b) << std::hex << a << " " << b;
        } else {
            EXPECT_GT(Channel(a, 16), Channel(b, 16) + 20) << std::hex << a << " " << b;
        }
    }
}

}  // namespace
