// The graphics builtin family: its registration order, counts and flags; the colour and
// draw-state builtins by a table of cases; argument counts below what a routine reads; and the
// builtins the game draws with, on pixels under OpenGL (headless), kept as a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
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

// Wraps each number as a script value, in order, so a test can write a builtin's arguments as a
// braced list. An empty list gives an empty vector, which is how the getters are called and how a
// call with every argument missing is made.
std::vector<ScriptValue> Nums(std::initializer_list<double> values) {
    std::vector<ScriptValue> args;
    for (double v : values) args.push_back(Num(v));
    return args;
}

// Calls a builtin by its script name and reads the result as a number. The tests use it for
// setters and drawing routines too and simply drop the number; where the kind of the result
// matters they use Call directly.
double Real(const char* name, std::initializer_list<double> args) { return Call(name, Nums(args)).Real(); }

// The family as its registration must add it: name, argument count and flag, in the groups whose
// order fixes the builtin indices; within a group only the set of rows is binding.
const char* const kFamilyGroups[] = {
    // display
    "display_get_width 0 0, display_get_height 0 0, display_get_colordepth 0 0, display_get_frequency 0 0, "
    "display_get_orientation 0 0, display_set_size 2 1, display_set_colordepth 1 1, display_set_frequency 1 1, "
    "display_set_all 4 1, display_test_all 4 1, display_reset 1 1, display_mouse_get_x 0 0, display_mouse_get_y 0 0, "
    "display_mouse_set 2 0, draw_enable_drawevent 1 0, display_get_windows_vertex_buffer_method 0 0, "
    "display_set_windows_vertex_buffer_method 1 0, display_get_windows_alternate_sync 0 0, "
    "display_set_windows_alternate_sync 1 0, display_set_ui_visibility 1 0",
    // window
    "window_set_visible 1 0, window_get_visible 0 0, window_set_fullscreen 1 0, window_get_fullscreen 0 0, "
    "window_set_showborder 1 0, window_get_showborder 0 0, window_set_showicons 1 0, window_get_showicons 0 0, "
    "window_set_stayontop 1 0, window_get_stayontop 0 0, window_set_sizeable 1 0, window_get_sizeable 0 0, "
    "window_set_caption 1 0, window_get_caption 0 0, window_set_min_width 1 0, window_set_max_width 1 0, "
    "window_set_min_height 1 0, window_set_max_height 1 0, window_set_cursor 1 0, window_get_cursor 0 0, "
    "window_set_color 1 0, window_set_colour 1 0, window_get_color 0 0, window_get_colour 0 0, "
    "window_set_position 2 0, window_set_size 2 0, window_set_rectangle 4 0, window_center 0 0, window_default 0 0, "
    "window_get_x 0 0, window_get_y 0 0, window_get_width 0 0, window_get_height 0 0, window_get_visible_rects 4 0, "
    "window_mouse_get_x 0 0, window_mouse_get_y 0 0, window_mouse_set 2 0, window_view_mouse_get_x 1 0, "
    "window_view_mouse_get_y 1 0, window_view_mouse_set 3 0, window_views_mouse_get_x 0 0, "
    "window_views_mouse_get_y 0 0, window_views_mouse_set 2 0",
    // screen
    "screen_save 1 0, screen_save_part 5 0, draw_getpixel_ext 2 0, draw_getpixel 2 0",
    // colour and state
    "draw_set_color 1 0, draw_set_colour 1 0, draw_set_alpha 1 0, draw_get_color 0 0, draw_get_colour 0 0, "
    "draw_get_alpha 0 0, make_color 3 0, make_colour 3 0, make_color_rgb 3 0, make_colour_rgb 3 0, "
    "make_color_hsv 3 0, make_colour_hsv 3 0, color_get_red 1 0, colour_get_red 1 0, color_get_green 1 0, "
    "colour_get_green 1 0, color_get_blue 1 0, colour_get_blue 1 0, color_get_hue 1 0, colour_get_hue 1 0, "
    "color_get_saturation 1 0, colour_get_saturation 1 0, color_get_value 1 0, colour_get_value 1 0, "
    "merge_color 3 0, merge_colour 3 0, draw_set_blend_mode 1 1, draw_set_blend_mode_ext 2 1, "
    "draw_set_color_write_enable 4 1, draw_set_colour_write_enable 4 1, draw_set_alpha_test 1 0, "
    "draw_set_alpha_test_ref_value 1 0, draw_get_alpha_test 0 0, draw_get_alpha_test_ref_value 0 0, draw_clear 1 0, "
    "draw_clear_alpha 2 0",
    // primitives
    "draw_point 2 0, draw_point_color 3 1, draw_point_colour 3 1, draw_line 4 0, draw_line_color 6 1, "
    "draw_line_colour 6 1, draw_line_width 5 0, draw_line_width_color 7 1, draw_line_width_colour 7 1, "
    "draw_rectangle 5 0, draw_rectangle_color 9 1, draw_rectangle_colour 9 1, draw_roundrect 5 0, "
    "draw_roundrect_ext 5 0, draw_roundrect_color 7 1, draw_roundrect_colour 7 1, draw_roundrect_color_ext 7 1, "
    "draw_roundrect_colour_ext 7 1, draw_triangle 7 0, draw_triangle_color 10 1, draw_triangle_colour 10 1, "
    "draw_circle 4 0, draw_circle_color 6 1, draw_circle_colour 6 1, draw_ellipse 5 0, draw_ellipse_color 7 1, "
    "draw_ellipse_colour 7 1, draw_arrow 5 0, draw_button 5 0, draw_healthbar 11 0, draw_path 4 0, "
    "draw_set_circle_precision 1 1, draw_primitive_begin 1 1, draw_primitive_begin_texture 2 1, "
    "draw_primitive_end 0 1, draw_vertex 2 1, draw_vertex_color 4 1, draw_vertex_colour 4 1, "
    "draw_vertex_texture 4 1, draw_vertex_texture_color 6 1, draw_vertex_texture_colour 6 1",
    // textures
    "sprite_get_texture 2 1, background_get_texture 1 1, font_get_texture 1 1, sprite_get_uvs 2 1, "
    "background_get_uvs 2 1, font_get_uvs 2 1, texture_get_uvs 1 1, texture_exists 1 1, texture_get_width 1 1, "
    "texture_get_height 1 1, texture_set_interpolation 1 1, texture_set_interpolation_ext 2 1, "
    "texture_set_blending 1 1, texture_set_repeat 1 1, texture_set_repeat_ext 2 1, texture_preload 1 1, "
    "texture_set_priority 2 1, texture_global_scale 1 1",
    // text, sprites, backgrounds
    "draw_set_font 1 0, draw_set_halign 1 0, draw_set_valign 1 0, string_width 1 0, string_height 1 0, "
    "string_width_ext 3 0, string_height_ext 3 0, draw_text 3 0, draw_text_ext 5 0, draw_text_transformed 6 1, "
    "draw_text_ext_transformed 8 1, draw_text_color 8 1, draw_text_colour 8 1, draw_text_transformed_color 11 1, "
    "draw_text_transformed_colour 11 1, draw_text_ext_color 10 1, draw_text_ext_colour 10 1, "
    "draw_text_ext_transformed_color 13 1, draw_text_ext_transformed_colour 13 1, draw_self 0 0, draw_sprite 4 0, "
    "draw_sprite_ext 9 1, draw_sprite_pos 11 0, draw_sprite_stretched 6 0, draw_sprite_stretched_ext 8 1, "
    "draw_sprite_part 8 0, draw_sprite_part_ext 12 1, draw_sprite_general 16 1, draw_sprite_tiled 4 0, "
    "draw_sprite_tiled_ext 8 1, draw_background 3 0, draw_background_ext 8 1, draw_background_stretched 5 0, "
    "draw_background_stretched_ext 7 1, draw_background_part 7 0, draw_background_part_ext 11 1, "
    "draw_background_general 15 1, draw_background_tiled 3 0, draw_background_tiled_ext 7 1",
    // corner ids
    "shader_enable_corner_id 1 1",
    // tiles
    "tile_get_x 1 0, tile_get_y 1 0, tile_get_left 1 0, tile_get_top 1 0, tile_get_width 1 0, tile_get_height 1 0, "
    "tile_get_depth 1 0, tile_get_visible 1 0, tile_get_xscale 1 0, tile_get_yscale 1 0, tile_get_blend 1 0, "
    "tile_get_alpha 1 0, tile_get_background 1 0, tile_set_visible 2 0, tile_set_background 2 0, "
    "tile_set_region 5 0, tile_set_position 3 0, tile_set_depth 2 0, tile_set_scale 3 0, tile_set_blend 2 1, "
    "tile_set_alpha 2 0, tile_get_count 0 0, tile_get_id 1 0, tile_get_ids 0 0, tile_get_ids_at_depth 1 0, "
    "tile_add 8 0, tile_exists 1 0, tile_delete 1 0, tile_layer_hide 1 0, tile_layer_show 1 0, "
    "tile_layer_delete 1 0, tile_layer_shift 3 0, tile_layer_find 3 0, tile_layer_delete_at 3 0, tile_layer_depth 2 0",
    // surfaces
    "surface_create 2 1, surface_create_ext 3 1, surface_create_special 3 1, surface_resize 3 1, surface_free 1 1, "
    "surface_exists 1 1, surface_get_width 1 1, surface_get_height 1 1, surface_get_texture 1 1, "
    "surface_set_target 1 1, surface_set_target_ext 2 1, surface_reset_target 0 1, draw_surface 3 1, "
    "draw_surface_ext 8 1, draw_surface_stretched 5 1, draw_surface_stretched_ext 7 1, draw_surface_part 7 1, "
    "draw_surface_part_ext 11 1, draw_surface_general 15 1, draw_surface_tiled 3 1, draw_surface_tiled_ext 7 1, "
    "surface_save 2 1, surface_save_part 6 1, surface_getpixel_ext 3 1, surface_getpixel 3 1, surface_copy 4 1, "
    "surface_copy_part 8 1",
    // skeletons
    "skeleton_animation_set 1 1, skeleton_animation_get 0 1, skeleton_animation_get_ext 1 1, "
    "skeleton_animation_get_duration 1 1, skeleton_animation_clear 1 1, skeleton_animation_mix 3 1, "
    "skeleton_animation_set_ext 2 1, skeleton_skin_set 2 1, skeleton_skin_get 2 1, skeleton_attachment_set 2 1, "
    "skeleton_attachment_get 2 1, skeleton_attachment_create 1 1, skeleton_collision_draw_set 1 1, "
    "skeleton_bone_data_get 2 1, skeleton_bone_data_set 2 1, skeleton_bone_state_get 2 1, "
    "skeleton_bone_state_set 2 1, draw_skeleton 11 1, draw_skeleton_time 11 1, draw_skeleton_collision 9 1, "
    "skeleton_animation_list 2 1, skeleton_skin_list 2 1, skeleton_slot_data 2 1",
    // vector antialiasing
    "draw_enable_swf_aa 1 1, draw_set_swf_aa_level 1 1, draw_get_swf_aa_level 0 1",

};

// One row of the expected table. A row whose text ends after the name keeps its -1 values, which
// match no real count or flag, so an incomplete row fails the comparison instead of passing as 0.
struct FamilyRow {
    std::string name;
    int32_t argCount = -1, flag = -1, group = -1;
};

// Parses the group strings into rows in two steps: cut at each comma, then read name, count and
// flag separated by blanks. "display_set_all 4 1" in the first string becomes that name with count
// 4, flag 1, group 0. The adjacent literals of a group are joined by the language into one string,
// so each piece but the last needs its closing comma, or two rows run together.
std::vector<FamilyRow> Family() {
    std::vector<FamilyRow> family;
    // A row's group number is the position of its string in the array, so inserting or moving a
    // string renumbers the groups and changes the order the registration test demands.
    for (int32_t group = 0; group < int32_t(std::size(kFamilyGroups)); ++group) {
        std::istringstream in(kFamilyGroups[group]);
        // The blank left after a comma is skipped by the extraction below. A group must not end in
        // a comma and a blank, though: that would yield one more item and so a row with an empty
        // name.
        for (std::string item; std::getline(in, item, ',');) {
            std::istringstream fields(item);
            FamilyRow row;
            fields >> row.name >> row.argCount >> row.flag;
            row.group = group;
            family.push_back(row);
        }
    }
    return family;
}

// Gives each test a builtin table holding just this family, runtime errors captured as text, and
// render state at its defaults. The state the builtins change is global, so it is reset both
// before and after a test.
class DrawBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied before registering, because the registration test expects exactly 290 entries
        // and compares neighbouring indices.
        Code_Function_Free();
        Graphics_RegisterBuiltins();
        // With capture on, a test can provoke a runtime error and then compare its message through
        // Runtime_Error_Text.
        Runtime_Error_SetCapture(true);
        GR_ResetState();
        Draw_ResetSwitches();
    }
    // Undoes what outlives the fixture object: the captured error, the registered table, the
    // render state, the draw switches and the run state, to which a test may have written through
    // a builtin.
    void TearDown() override {
        Runtime_Error_Reset();
        Code_Function_Free();
        GR_ResetState();
        Draw_ResetSwitches();
        RunState_Reset();
    }
    // Searches the table from the start for an exact, case-sensitive name and returns the first
    // match, or -1 if there is none. Check the result before using it as an index.
    static int32_t IndexOf(const char* name) {
        const BuiltinTable& table = Code_Function_Table();
        for (int32_t i = 0; i < table.count; ++i)
            if (std::strcmp(table.entries[i].name, name) == 0) return i;
        return -1;
    }
};

// Proves that list and table hold the same set: both have 290 entries, no name is listed twice,
// and each listed name is found. An unlisted builtin in the table would therefore either raise the
// count or push out a listed one, and both are reported.
TEST_F(DrawBuiltins, All290RowsAreRegisteredGroupByGroupWithTheirCountsAndFlags) {
    const std::vector<FamilyRow> family = Family();
    // Checks the list itself first, so a lost comma or a dropped row in the strings shows up here
    // and not as a puzzling registration failure.
    ASSERT_EQ(family.size(), 290u);
    const BuiltinTable& table = Code_Function_Table();
    ASSERT_EQ(table.count, 290);
    std::map<std::string, int32_t> groupOf;
    for (const FamilyRow& row : family) {
        // emplace leaves the first entry in place and returns false in second when the name is
        // already there, which exposes a duplicate row.
        EXPECT_TRUE(groupOf.emplace(row.name, row.group).second) << "listed twice: " << row.name;
        const int32_t index = IndexOf(row.name.c_str());
        // Reports the name and goes on, so one run shows all the missing builtins; the continue
        // keeps -1 from being used as an index below.
        if (index < 0) {
            ADD_FAILURE() << "not registered: " << row.name;
            continue;
        }
        const BuiltinFunction& entry = table.entries[index];
        EXPECT_EQ(entry.argCount, row.argCount) << row.name;
        EXPECT_EQ(entry.flag, row.flag) << row.name;
        EXPECT_NE(entry.routine, nullptr) << row.name;
    }
    // The groups follow one another in their order.
    int32_t group = 0;
    // Walks the table in index order and requires that the group number never falls. Groups 0, 0,
    // 1, 2 pass; 0, 1, 0, 1 fails once, at the third entry, because group then takes the lower
    // number and the rest is judged from there.
    for (int32_t i = 0; i < table.count; ++i) {
        const auto found = groupOf.find(table.entries[i].name);
        if (found == groupOf.end()) continue;
        EXPECT_GE(found->second, group) << table.entries[i].name;
        group = found->second;
    }
    // Two places inside the display group where the exact neighbours are fixed as well, beyond the
    // set of rows: draw_enable_drawevent comes directly after display_mouse_set, and the vertex
    // buffer getter directly after that.
    EXPECT_EQ(IndexOf("draw_enable_drawevent"), IndexOf("display_mouse_set") + 1);
    EXPECT_EQ(IndexOf("display_get_windows_vertex_buffer_method"), IndexOf("draw_enable_drawevent") + 1);
    // The two spellings of a name sit side by side and share one routine, as do the two forms of
    // skeleton_animation_get.
    for (const FamilyRow& row : family) {
        const size_t at = row.name.find("colour");
        if (at == std::string::npos) continue;
        // Builds the other spelling by replacing the six letters found: "make_colour_rgb" gives
        // "make_color_rgb". Rows without "colour" were skipped, so each pair is checked once.
        const std::string other = std::string(row.name).replace(at, 6, "color");
        const int32_t a = IndexOf(row.name.c_str()), b = IndexOf(other.c_str());
        ASSERT_GE(b, 0) << other;
        // The distance is taken without its sign, so either spelling may come first.
        EXPECT_EQ(std::abs(a - b), 1) << row.name;
        EXPECT_EQ(table.entries[a].routine, table.entries[b].routine) << row.name;
    }
    EXPECT_EQ(table.entries[IndexOf("skeleton_animation_get")].routine,
              table.entries[IndexOf("skeleton_animation_get_ext")].routine);
}

// Script colours hold red in the low byte, then green, then blue: red 255 with green 128 is
// 0x0080FF. The cases include values beyond a byte and a negative one, to pin down which builtins
// cut their input to a byte and which pass it on.
TEST_F(DrawBuiltins, ColoursAreMadeAndTakenApartAsTheTableSays) {
    struct Case {
        const char* name;
        // The list only refers to its numbers. They live as long as the array of cases below, so a
        // Case copied out to outlive that array would be left with a dangling list.
        std::initializer_list<double> args;
        double expected;
    };
    // Merging red and blue at 0.5 gives 127.5 in both channels, and the expected 0x800080 shows
    // that this becomes 128 and not 127. The hue of 256 in the second hsv case equals hue 0, hence
    // the same pure red as the case before it.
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

// Writes state through the setters and reads it back through a getter builtin, or straight from
// the render or run state where the family has no getter, as for the alignments and the corner
// ids.
TEST_F(DrawBuiltins, TheDrawStateIsSetAndReadBack) {
    Real("draw_set_colour", {0x123456});
    Real("draw_set_alpha", {0.5});
    EXPECT_EQ(Real("draw_get_colour", {}), 0x123456);
    EXPECT_EQ(Real("draw_get_color", {}), 0x123456);
    // 0.5 falls between the bytes 127 and 128, which read back as about 0.498 and 0.502; the
    // tolerance of one byte step accepts either.
    EXPECT_NEAR(Real("draw_get_alpha", {}), 0.5, 1.0 / 255);  // kept as a byte
    // An alpha above 1 is limited to 1.
    Real("draw_set_alpha", {2});
    EXPECT_EQ(Real("draw_get_alpha", {}), 1);
    Real("shader_enable_corner_id", {1});
    EXPECT_TRUE(GR_Quad_CornerIds());
    struct Level {
        double given, stored;
    };
    // The level is held between 0 and 1, and NaN must end as 0. NaN needs its own case because
    // comparisons with it are false, so a simple limit check can let it through. 0.25 is exact in
    // binary, so it can be compared without a tolerance.
    for (const Level& l : {Level{0.25, 0.25}, Level{3, 1}, Level{-2, 0}, Level{std::nan(""), 0}}) {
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
    // Green and blue are missing and count as 0, so the sum stays 300.
    EXPECT_EQ(Real("make_colour", {300}), 300);
    // With the second colour and the amount missing, the amount is 0 and the first colour comes
    // back unchanged.
    EXPECT_EQ(Real("merge_colour", {0x0000FF}), 0x0000FF);
    Real("draw_set_alpha", {});
    EXPECT_EQ(Real("draw_get_alpha", {}), 0);
    // These routines take between 5 and 16 arguments by the table and get three here. No result is
    // compared: the calls are made so that a read past the third argument can be caught.
    for (const char* name : {"draw_roundrect_ext", "draw_roundrect_colour_ext", "draw_healthbar", "draw_text_ext",
                             "draw_sprite_general", "draw_text_ext_transformed_colour"})
        Call(name, Nums({1, 2, 3}));
}

// The builtins the game draws with, on pixels.
class DrawBuiltinPixels : public DrawBuiltins {
protected:
    // Window, view and read-back all share this size, so the coordinates tested must lie between 0
    // and 95.
    static constexpr int32_t kSize = 96;
    // The order matters: the backend is chosen before the window is created, the device follows
    // the window, and drawing needs a begun frame. If one of the assertions fails, the test body
    // is skipped, but TearDown still runs.
    void SetUp() override {
        DrawBuiltins::SetUp();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        ASSERT_TRUE(GR_Window_Create(kSize, kSize));
        ASSERT_TRUE(GR_D3D_Init(kSize, kSize, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        // The view covers the whole window from 0, 0 without turning, so a builtin's coordinates
        // are pixel positions on the screen read back.
        GR_View_Set(0, 0, kSize, kSize, 0);
        // Opaque black is the background that the checks for untouched pixels expect.
        GR_Draw_Clear(0xFF000000u);
        Font_RegisterServices();
    }
    void TearDown() override {
        Sprite_FreeAll();
        DrawBuiltins::TearDown();
    }
    // Returns the picture as 0xAARRGGBB pixels, row after row from the top. Drawing is collected
    // in batches, so the flush has to come first, or the last shapes drawn could be absent from
    // what is read.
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
        // The corner of the square lies about 5.66 from its centre (the root of 4 * 4 + 4 * 4),
        // rounded up to 6.
        sprite->m_boundingRadius = 6;
        // The size is passed in bytes: 64 pixels of 4 bytes each, 256. There is one texture for
        // the one frame set in m_numb.
        sprite->m_textures = {GR_Texture_Create(8, 8, pixels.data(), uint32_t(pixels.size() * 4))};
        // The sprite table takes over ownership; the index returned is what the script builtins
        // expect, and Sprite_FreeAll in TearDown releases the sprite.
        return Sprite_Add(std::move(sprite), "spr_solid");
    }
};

// Draws each shape in a place of its own and then probes single pixels. Script colours have red in
// the low byte while the pixels read back have it above green and blue, so 0x0000FF passed to a
// builtin appears as 0xFFFF0000 on the screen.
TEST_F(DrawBuiltinPixels, TheGamesDrawingBuiltinsDraw) {
    const double red = Real("make_colour_rgb", {255, 0, 0});
    Real("draw_set_colour", {red});
    // The last argument of the rectangle and circle calls selects the outline: 0 fills the shape,
    // 1 draws only its edge.
    Real("draw_rectangle", {4, 4, 19, 19, 0});
    Real("draw_set_colour", {Real("make_colour_rgb", {0, 255, 0})});
    Real("draw_line", {0, 30, 95, 30});
    Real("draw_set_colour", {Real("make_colour_rgb", {0, 0, 255})});
    Real("draw_circle", {70, 14, 10, 0});
    Real("draw_circle", {70, 50, 10, 1});
    const int32_t sprite = SolidSprite(0xFFFFFF00u);
    // With the origin at 4, 4 the sprite covers x 10 to 17 and y 46 to 53.
    Real("draw_sprite", {double(sprite), 0, 14, 50});
    Real("draw_set_alpha", {1});
    // Doubled about its origin, the sprite covers 16 x 16 pixels from 32, 42. The tint multiplies
    // the channels: yellow has full red and green, the tint has only red, so red remains.
    Real("draw_sprite_ext", {double(sprite), 0, 40, 50, 2, 2, 0, 0x0000FF, 1});  // tinted red
    Real("draw_set_colour", {0xFFFFFF});
    // Font -1 is the built-in one, so the text needs no loaded font assets.
    Real("draw_set_font", {-1});
    Real("draw_set_halign", {0});
    Real("draw_set_valign", {0});
    {
        // Nums makes only numbers, so the string is appended as the third argument, after x and y.
        std::vector<ScriptValue> args = Nums({4, 70});
        args.push_back(Str("TYPE"));
        Call("draw_text", std::move(args));
    }
    const std::vector<uint32_t> screen = Screen();
    // Stops the test here if the read-back did not deliver a full picture, because the lambda
    // below indexes without a bounds check.
    ASSERT_EQ(screen.size(), size_t(kSize * kSize));
    qxtest::KeepScreenshot("draw_builtins", screen, kSize, kSize);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kSize + x)]; };
    EXPECT_EQ(at(10, 10), 0xFFFF0000u) << "filled rectangle";
    // Either of two rows is accepted, since a line whose coordinate falls on a pixel border may be
    // rasterised to one side or the other.
    EXPECT_TRUE(at(50, 30) == 0xFF00FF00u || at(50, 31) == 0xFF00FF00u) << "line";
    EXPECT_EQ(at(70, 14), 0xFF0000FFu) << "filled circle";
    EXPECT_EQ(at(71, 51), 0xFF000000u) << "the outline circle is hollow";
    EXPECT_EQ(at(14, 50), 0xFFFFFF00u) << "sprite about its origin";
    EXPECT_EQ(at(10, 46), 0xFFFFFF00u) << "sprite's top-left";
    // One pixel diagonally outside the corner at 10, 46, so the two checks together fix the
    // sprite's edge exactly.
    EXPECT_EQ(at(9, 45), 0xFF000000u) << "outside the sprite";
    EXPECT_EQ(at(33, 43), 0xFFFF0000u) << "scaled and tinted sprite";
    // Counts purely white pixels in the area where the text starts, x 4 to 59 and y 70 to 85. The
    // other shapes end above row 70, so what is counted comes from the text; the low limit leaves
    // the exact glyph shapes open.
    int32_t lit = 0;
    for (int32_t y = 70; y < 86; ++y)
        for (int32_t x = 4; x < 60; ++x) lit += at(x, y) == 0xFFFFFFFFu;
    EXPECT_GT(lit, 20) << "the text";
}

// No sprite or background is added in this test, so index 42 is free in both tables. The second
// message is expected on its own, which shows that a new error replaces the captured text and is
// not appended to it.
TEST_F(DrawBuiltinPixels, AMissingSpriteIsReportedAndDrawsNothing) {
    Real("draw_sprite", {42, 0, 10, 10});
    EXPECT_EQ(Runtime_Error_Text(), "Trying to draw non-existing sprite.");
    Real("draw_background", {42, 0, 0});
    EXPECT_EQ(Runtime_Error_Text(), "Trying to draw non-existing background.");
}

// The alpha test reaches the state cache once a device exists.
TEST_F(DrawBuiltinPixels, TheAlphaTestIsSetAndReadBack) {
    Real("draw_set_alpha_test", {1});
    // The reference value is read back as the same whole number, 40, not as a fraction in the way
    // draw_get_alpha reports alpha.
    Real("draw_set_alpha_test_ref_value", {40});
    EXPECT_EQ(Real("draw_get_alpha_test", {}), 1);
    EXPECT_EQ(Real("draw_get_alpha_test_ref_value", {}), 40);
}

}  // namespace
