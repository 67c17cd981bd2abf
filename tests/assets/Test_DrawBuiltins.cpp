// The graphics builtin family: its registration order, counts and flags; the colour and
// draw-state builtins by a table of cases; argument counts below what a routine reads; and the
// builtins the game draws with, on pixels under OpenGL (headless), kept as a screenshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/Font_Table.h"
#include "assets/Function_Draw.h"
#include "assets/Sprite_Table.h"
#include "common/Test_BuiltinCall.h"
#include "common/Test_Screenshot.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Run_State.h"
#include "os/OS_Gfx.h"
#include "render/GR_Primitive.h"
#include "render/GR_Quad.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_State.h"
#include "render/GR_Text.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"
#include "render/GR_Window.h"

namespace {

using calltest::Call;
using calltest::Num;
using calltest::Str;

std::vector<ScriptValue> Nums(std::initializer_list<double> values) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(Num(v));
    return args;
}

double Real(const char* name, std::initializer_list<double> args) { return Call(name, Nums(args)).Real(); }

class DrawBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_Free();
        Graphics_RegisterBuiltins();
        Runtime_Error_SetCapture(true);
        GR_ResetState();
        Draw_ResetSwitches();
    }
    void TearDown() override {
        Runtime_Error_Reset();
        Code_Function_Free();
        GR_ResetState();
        Draw_ResetSwitches();
        RunState_Reset();
    }
    static int32_t IndexOf(const char* name) {
        const BuiltinTable& table = Code_Function_Table();
        for (int32_t i = 0; i < table.count; ++i)
            if (std::strcmp(table.entries[i].name, name) == 0) return i;
        return -1;
    }
};

TEST_F(DrawBuiltins, TheFamilyRegistersItsNamesInOrderWithTheirCountsAndFlags) {
    const BuiltinTable& table = Code_Function_Table();
    ASSERT_EQ(table.count, 290);
    EXPECT_STREQ(table.entries[0].name, "display_get_width");
    EXPECT_STREQ(table.entries[289].name, "draw_get_swf_aa_level");
    EXPECT_EQ(IndexOf("draw_enable_drawevent"), IndexOf("display_mouse_set") + 1);
    EXPECT_EQ(IndexOf("display_get_windows_vertex_buffer_method"), IndexOf("draw_enable_drawevent") + 1);
    EXPECT_LT(IndexOf("draw_clear_alpha"), IndexOf("draw_point"));
    EXPECT_LT(IndexOf("texture_get_uvs"), IndexOf("draw_set_font"));
    EXPECT_EQ(IndexOf("shader_enable_corner_id"), IndexOf("draw_background_tiled_ext") + 1);
    EXPECT_EQ(IndexOf("tile_get_x"), IndexOf("shader_enable_corner_id") + 1);
    struct Row {
        const char* name;
        int32_t count;
        uint8_t flag;
    };
    for (const Row& row : {Row{"draw_roundrect_ext", 5, 0}, Row{"draw_roundrect_colour_ext", 7, 1},
                           Row{"draw_sprite_ext", 9, 1}, Row{"draw_text", 3, 0}, Row{"tile_set_blend", 2, 1},
                           Row{"display_reset", 1, 1}, Row{"surface_copy_part", 8, 1}}) {
        const BuiltinFunction& entry = table.entries[IndexOf(row.name)];
        EXPECT_EQ(entry.argCount, row.count) << row.name;
        EXPECT_EQ(entry.flag, row.flag) << row.name;
    }
    // The two spellings share one routine.
    EXPECT_EQ(table.entries[IndexOf("draw_text_color")].routine, table.entries[IndexOf("draw_text_colour")].routine);
    EXPECT_EQ(IndexOf("draw_text_colour"), IndexOf("draw_text_color") + 1);
}

TEST_F(DrawBuiltins, ColoursAreMadeAndTakenApartAsTheTableSays) {
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    };
    const Case cases[] = {
        {"make_colour_rgb", {255, 128, 0}, 0x0080FF},
        {"make_color", {1, 2, 3}, 0x030201},
        {"make_colour", {300, 0, 0}, 300},  // not masked: reads back as red 44, green 1
        {"colour_get_red", {300}, 44},
        {"colour_get_green", {300}, 1},
        {"colour_get_red", {-1}, -1},  // truncating remainder of a negative colour
        {"color_get_blue", {255 * 65536}, 255},
        {"colour_get_blue", {511 * 65536}, 255},
        {"colour_get_green", {0x00AB00}, 0xAB},
        {"make_colour_hsv", {0, 255, 255}, 0x0000FF},
        {"make_color_hsv", {256 + 0, 255, 255}, 0x0000FF},  // the low byte of each
        {"colour_get_hue", {0x0000FF}, 0},
        {"colour_get_saturation", {0x0000FF}, 255},
        {"colour_get_value", {0x000080}, 128},
        {"merge_colour", {0x0000FF, 0xFF0000, 0.5}, 0x800080},
        {"merge_color", {0x0000FF, 0xFF0000, 0}, 0x0000FF},
    };
    for (const Case& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.name;
}

TEST_F(DrawBuiltins, TheDrawStateIsSetAndReadBack) {
    Real("draw_set_colour", {0x123456});
    Real("draw_set_alpha", {0.5});
    EXPECT_EQ(Real("draw_get_colour", {}), 0x123456);
    EXPECT_EQ(Real("draw_get_color", {}), 0x123456);
    EXPECT_NEAR(Real("draw_get_alpha", {}), 0.5, 1.0 / 255);  // kept as a byte
    Real("draw_set_alpha", {2});
    EXPECT_EQ(Real("draw_get_alpha", {}), 1);
    Real("shader_enable_corner_id", {1});
    EXPECT_TRUE(GR_Quad_CornerIds());
    struct Level {
        double given, stored;
    };
    for (const Level& l : {Level{0.25, 0.25}, Level{3, 1}, Level{-2, 0}}) {
        Real("draw_set_swf_aa_level", {l.given});
        EXPECT_EQ(Real("draw_get_swf_aa_level", {}), l.stored) << l.given;
    }
    Real("draw_enable_swf_aa", {1});
    EXPECT_TRUE(Draw_VectorAntialiasing());
    Real("draw_enable_drawevent", {0});
    EXPECT_FALSE(Run_AutomaticDraw);
    Real("draw_enable_drawevent", {1});
    EXPECT_TRUE(Run_AutomaticDraw);
    Real("draw_set_halign", {1});
    Real("draw_set_valign", {2});
    EXPECT_EQ(GR_Text_GetHAlign(), 1);
    EXPECT_EQ(GR_Text_GetVAlign(), 2);
    // Setters leave the result undefined.
    EXPECT_EQ(Call("draw_set_colour", Nums({0})).Kind(), uint32_t(VALUE_UNDEFINED));
}

// Compiled code may pass fewer arguments than a routine reads: the missing ones read as 0 or false
// and nothing is read past the arguments passed (the sanitizer would see it).
TEST_F(DrawBuiltins, MissingArgumentsReadAsZero) {
    EXPECT_EQ(Real("make_colour", {300}), 300);
    EXPECT_EQ(Real("merge_colour", {0x0000FF}), 0x0000FF);
    Real("draw_set_alpha", {});
    EXPECT_EQ(Real("draw_get_alpha", {}), 0);
    for (const char* name : {"draw_roundrect_ext", "draw_roundrect_colour_ext", "draw_healthbar", "draw_text_ext",
                             "draw_sprite_general", "draw_text_ext_transformed_colour"})
        Call(name, Nums({1, 2, 3}));
}

// The builtins the game draws with, on pixels.
class DrawBuiltinPixels : public DrawBuiltins {
protected:
    static constexpr int32_t kSize = 96;
    void SetUp() override {
        DrawBuiltins::SetUp();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        ASSERT_TRUE(GR_Window_Create(kSize, kSize));
        ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_View_Set(0, 0, kSize, kSize, 0);
        GR_Draw_Clear(0xFF000000u);
        Font_RegisterServices();
    }
    void TearDown() override {
        Sprite_FreeAll();
        DrawBuiltins::TearDown();
    }
    static std::vector<uint32_t> Screen() {
        GR_Batch_Flush();
        int32_t w = kSize, h = kSize;
        return GR_ReadBackbuffer(kSize, kSize, 0, 0, w, h);
    }
    // An 8 x 8 sprite of one opaque colour (0xAARRGGBB) with its origin at its centre.
    static int32_t SolidSprite(uint32_t argb) {
        const std::vector<uint32_t> pixels(64, argb);
        auto sprite = std::make_unique<CSprite>();
        sprite->m_numb = 1;
        sprite->m_width = sprite->m_height = 8;
        sprite->m_xOrigin = sprite->m_yOrigin = 4;
        sprite->m_boundingRadius = 6;
        sprite->m_textures = {GR_Texture_Create(8, 8, pixels.data(), uint32_t(pixels.size() * 4))};
        return Sprite_Add(std::move(sprite), "spr_solid");
    }
};

TEST_F(DrawBuiltinPixels, TheGamesDrawingBuiltinsDraw) {
    const double red = Real("make_colour_rgb", {255, 0, 0});
    Real("draw_set_colour", {red});
    Real("draw_rectangle", {4, 4, 19, 19, 0});
    Real("draw_set_colour", {Real("make_colour_rgb", {0, 255, 0})});
    Real("draw_line", {0, 30, 95, 30});
    Real("draw_set_colour", {Real("make_colour_rgb", {0, 0, 255})});
    Real("draw_circle", {70, 14, 10, 0});
    Real("draw_circle", {70, 50, 10, 1});
    const int32_t sprite = SolidSprite(0xFFFFFF00u);
    Real("draw_sprite", {double(sprite), 0, 14, 50});
    Real("draw_set_alpha", {1});
    Real("draw_sprite_ext", {double(sprite), 0, 40, 50, 2, 2, 0, 0x0000FF, 1});  // tinted red
    Real("draw_set_colour", {0xFFFFFF});
    Real("draw_set_font", {-1});
    Real("draw_set_halign", {0});
    Real("draw_set_valign", {0});
    {
        std::vector<ScriptValue> args = Nums({4, 70});
        args.push_back(Str("TYPE"));
        Call("draw_text", std::move(args));
    }
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), size_t(kSize * kSize));
    qxtest::KeepScreenshot("draw_builtins", screen, kSize, kSize);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kSize + x)]; };
    EXPECT_EQ(at(10, 10), 0xFFFF0000u) << "filled rectangle";
    EXPECT_TRUE(at(50, 30) == 0xFF00FF00u || at(50, 31) == 0xFF00FF00u) << "line";
    EXPECT_EQ(at(70, 14), 0xFF0000FFu) << "filled circle";
    EXPECT_EQ(at(71, 51), 0xFF000000u) << "the outline circle is hollow";
    EXPECT_EQ(at(14, 50), 0xFFFFFF00u) << "sprite about its origin";
    EXPECT_EQ(at(10, 46), 0xFFFFFF00u) << "sprite's top-left";
    EXPECT_EQ(at(9, 45), 0xFF000000u) << "outside the sprite";
    EXPECT_EQ(at(33, 43), 0xFFFF0000u) << "scaled and tinted sprite";
    int32_t lit = 0;
    for (int32_t y = 70; y < 86; ++y)
        for (int32_t x = 4; x < 60; ++x) lit += at(x, y) == 0xFFFFFFFFu;
    EXPECT_GT(lit, 20) << "the text";
}

TEST_F(DrawBuiltinPixels, AMissingSpriteIsReportedAndDrawsNothing) {
    Real("draw_sprite", {42, 0, 10, 10});
    EXPECT_EQ(Runtime_Error_Text(), "Trying to draw non-existing sprite.");
    Real("draw_background", {42, 0, 0});
    EXPECT_EQ(Runtime_Error_Text(), "Trying to draw non-existing background.");
}

// The alpha test reaches the state cache once a device exists.
TEST_F(DrawBuiltinPixels, TheAlphaTestIsSetAndReadBack) {
    Real("draw_set_alpha_test", {1});
    Real("draw_set_alpha_test_ref_value", {40});
    EXPECT_EQ(Real("draw_get_alpha_test", {}), 1);
    EXPECT_EQ(Real("draw_get_alpha_test_ref_value", {}), 40);
}

}  // namespace
