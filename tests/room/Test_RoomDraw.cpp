// Drawing a room in a game run by the real runner on OpenGL (headless): two views of one room
// region, a stretched background, a foreground tiled along the bottom, instances at several depths
// and a tile between them, and a GUI pass; checked by pixels at chosen points, each case kept as
// a screenshot. Also the keep-aspect letterbox of the application surface, the GUI projection,
// view following and the draw-event switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/Background_Table.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "core/Run_State.h"
#include "os/OS_Gfx.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Device.h"
#include "render/GR_Primitive.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"
#include "render/GR_View.h"
#include "render/GR_Window.h"
#include "room/Room_Draw.h"
#include "room/Room_Run.h"

namespace {

using looptest::CallBuiltin;

constexpr int32_t kWidth = 640, kHeight = 480;

// Script colours (0xBBGGRR) and what the back buffer holds of them (0xAARRGGBB, opaque).
struct Colour {
    int32_t script;
    uint32_t screen;
};
constexpr Colour kRed{0x0000FF, 0xFFFF0000}, kGreen{0x00FF00, 0xFF00FF00}, kBlue{0xFF0000, 0xFF0000FF},
    kYellow{0x00FFFF, 0xFFFFFF00}, kBackground{0x404040, 0xFF404040}, kForeground{0xFF00FF, 0xFFFF00FF},
    kTile{0x808000, 0xFF008080};

void Rectangle(CInstance* self, const Colour& colour, double x1, double y1, double x2, double y2) {
    CallBuiltin("draw_set_colour", self, self, {double(colour.script)});
    CallBuiltin("draw_rectangle", self, self, {x1, y1, x2, y2, 0});
}

std::vector<uint32_t> Screen() {
    int32_t w = kWidth, h = kHeight;
    return GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
}

uint32_t At(const std::vector<uint32_t>& screen, int32_t x, int32_t y) { return screen[size_t(y * kWidth + x)]; }

int32_t FilledBackground(int32_t width, int32_t height, const Colour& colour) {
    const int32_t index = Background_CreateNew();
    Background_Get(index)->CreateFilled(width, height, colour.script, true);
    return index;
}

looptest::GameSpec Spec() {
    looptest::GameSpec spec;
    spec.objects = {looptest::ObjectSpec("obj_back", {{8, 0}}, -100, false, 100),
                    looptest::ObjectSpec("obj_front", {{8, 0}}, -100, false, -100),
                    looptest::ObjectSpec("obj_gui", {{8, 64}}, -100, false, 0)};
    looptest::RoomSpecNamed room;
    room.name = "rm_draw";
    room.width = kWidth;
    room.height = kHeight;
    room.instances = {{0, 0, "obj_front", 100001}, {0, 0, "obj_back", 100002}, {0, 0, "obj_gui", 100003}};
    spec.rooms = {room};
    return spec;
}

class RoomDrawing : public ::testing::Test {
protected:
    RoomDrawing() : game_(Spec()) {
        game_.On("obj_back_8_0", [](CInstance* self, CInstance*) { Rectangle(self, kRed, 20, 20, 119, 119); });
        game_.On("obj_front_8_0", [](CInstance* self, CInstance*) {
            Rectangle(self, kGreen, 100, 100, 179, 179);
            Rectangle(self, kGreen, 200, 430, 249, 469);
        });
        game_.On("obj_gui_8_64", [](CInstance* self, CInstance*) { Rectangle(self, kYellow, 600, 10, 629, 39); });
    }

    // The room's dressing: a 16 x 16 background stretched over the room, a foreground 16 pixels high
    // tiled along y 440, a 40 x 40 tile at depth 50 between the two instances; two views side by
    // side showing the same left half of the room.
    void Dress() {
        CRoom* room = Room_Current();
        ASSERT_NE(room, nullptr);
        RoomBackground& back = room->backgrounds[0];
        back = RoomBackground{};
        back.visible = true;
        back.index = FilledBackground(16, 16, kBackground);
        back.htiled = back.vtiled = false;
        back.xscale = kWidth / 16.0f;
        back.yscale = kHeight / 16.0f;
        RoomBackground& front = room->backgrounds[1];
        front = RoomBackground{};
        front.visible = front.foreground = true;
        front.index = FilledBackground(16, 16, kForeground);
        front.y = 440;
        front.vtiled = false;
        RoomTile tile;
        tile.x = tile.y = 60;
        tile.background = FilledBackground(40, 40, kTile);
        tile.width = tile.height = 40;
        tile.depth = 50;
        room->tiles = {tile};
        room->viewsEnabled = true;
        for (int32_t v = 0; v < 2; ++v) {
            RoomView& view = room->views[v];
            view = RoomView{};
            view.visible = true;
            view.xview = 0, view.yview = 0, view.wview = 320, view.hview = 480;
            view.xport = 320 * v, view.yport = 0, view.wport = 320, view.hport = 480;
        }
    }

    looptest::LoopGame game_;
};

TEST_F(RoomDrawing, BackgroundsInstancesAndTilesByDepthThenForegroundsThenTheGUI) {
    ASSERT_TRUE(game_.Start());
    Dress();
    ASSERT_EQ(game_.Frames(1), 1);
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    qxtest::KeepScreenshot("room_draw_order", screen, kWidth, kHeight);

    struct Point {
        int32_t x, y;
        uint32_t expected;
        const char* what;
    };
    const Point points[] = {
        {300, 300, kBackground.screen, "the stretched background"},
        {30, 30, kRed.screen, "the deepest instance"},
        {70, 70, kTile.screen, "the tile over the deeper instance"},
        {110, 110, kGreen.screen, "the nearer instance over the deeper one"},
        {95, 95, kTile.screen, "the tile where the nearer instance is not"},
        {150, 150, kGreen.screen, "the nearer instance alone"},
        {220, 435, kGreen.screen, "the instance above the foreground strip"},
        {220, 445, kForeground.screen, "the foreground over the instance"},
        {5, 450, kForeground.screen, "the foreground tiled from x 0"},
        {350, 30, kRed.screen, "the second view shows the same region"},
        {390, 70, kTile.screen, "the second view's tile"},
        {610, 20, kYellow.screen, "the GUI over the views"},
        {300, 20, kBackground.screen, "no GUI outside its rectangle"},
    };
    for (const Point& p : points)
        EXPECT_EQ(At(screen, p.x, p.y), p.expected) << p.what << " at " << p.x << "," << p.y << std::hex;
}

TEST_F(RoomDrawing, NothingIsDrawnWhileTheDrawEventIsOff) {
    ASSERT_TRUE(game_.Start());
    Dress();
    ASSERT_EQ(game_.Frames(1), 1);
    CallBuiltin("draw_enable_drawevent", nullptr, nullptr, {0});
    EXPECT_FALSE(Run_AutomaticDraw);
    game_.TakeLog();
    ASSERT_EQ(game_.Frames(1), 1);
    for (const std::string& line : game_.TakeLog()) EXPECT_EQ(line.find("_8_"), std::string::npos) << line;
    CallBuiltin("draw_enable_drawevent", nullptr, nullptr, {1});
    ASSERT_EQ(game_.Frames(1), 1);
    const std::vector<std::string> log = game_.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "obj_gui_8_64 100003"), log.end());
}

// The application surface of 640 x 480 onto a 1280 x 720 target keeps its aspect: 960 x 720 from
// x 160, the window colour at each side. (The target is a surface: a back buffer of that size may
// not fit the headless desktop.)
TEST(RoomDrawLetterbox, AKeptAspectDrawsCentredBetweenBars) {
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    GR_ResetState();
    ASSERT_TRUE(GR_Window_Create(64, 64));
    ASSERT_TRUE(GR_D3D_Init(64, 64, 0));
    ASSERT_TRUE(GR_D3D_BeginFrame());
    const int32_t app = GR_Surface_Create(640, 480, -1), window = GR_Surface_Create(1280, 720, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, app));
    GR_Draw_Clear(0xFF0000FFu);  // red
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, window));
    GR_View_Set(0, 0, 1280, 720, 0);
    GR_Draw_Clear(0xFFFF0000u);  // blue
    DrawRoom_AppSurfaceToScreen(app, 0, 0, 1280, 720, true, true);
    const std::vector<uint32_t> screen =
        GR_ReadSurface(GR_Texture_GetDevice(GR_Surface_GetTexture(window)), 0, 0, 1280, 720);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_EQ(screen.size(), size_t(1280 * 720));
    qxtest::KeepScreenshot("room_draw_letterbox", screen, 1280, 720);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * 1280 + x)] | 0xFF000000u; };
    for (int32_t y : {0, 360, 719}) {
        EXPECT_EQ(at(159, y), 0xFF0000FFu) << y;
        EXPECT_EQ(at(160, y), 0xFFFF0000u) << y;
        EXPECT_EQ(at(1119, y), 0xFFFF0000u) << y;
        EXPECT_EQ(at(1120, y), 0xFF0000FFu) << y;
    }
    GR_ResetState();
}

// A view at x 0 and 200 wide following a point at x 100.7 with a border of 32 stays; one nearer its
// edge moves by at most the speed; a view larger than the room ends at a negative position.
TEST(RoomDrawFollow, ViewsFollowWithinBorderRoomAndSpeed) {
    struct Case {
        float position, size, target, border, speed, room, expected;
    };
    const Case cases[] = {
        {0, 200, 100, 32, -1, 1000, 0},     // inside the border: no move
        {0, 200, 190, 32, -1, 1000, 22},    // past the right border
        {0, 200, 190, 32, 5, 1000, 5},      // held to the speed
        {500, 200, 510, 32, -1, 1000, 478}, // past the left border
        {0, 200, 100, 120, -1, 1000, 0},    // a border of half the view centres, clamped at 0
        {0, 1200, 600, 32, -1, 1000, -200}, // larger than the room
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoomView_FollowAxis(c.position, c.size, c.target, c.border, c.speed, c.room), c.expected)
            << c.position << " " << c.target << " " << c.speed;
}

// display_set_gui_size (320, 240) on a 640 x 480 window: scale 2, visible GUI area 320 x 240.
TEST(RoomDrawGUI, AGUISizeScalesToTheDisplay) {
    OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
    GR_ResetState();
    RoomDraw_ResetState();
    ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
    ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
    GUI_SetSize(320, 240);
    GR_Matrix view, inverse;
    float tx, ty, sx, sy;
    GUI_BuildMatrices(view, inverse, tx, ty, sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    GUI_Begin();
    const GR_IntRect area = g_GRView.viewRect;
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 320);
    EXPECT_EQ(area.bottom, 240);
    RoomDraw_ResetState();
    GR_ResetState();
}

}  // namespace
