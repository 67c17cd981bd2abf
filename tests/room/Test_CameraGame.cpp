// Cameras and tiles seen by pixels and in running games: camera_apply on a 640 x 480 window, the
// picture a camera and a legacy view of one rectangle draw, a layer-format room whose view's camera
// follows its instance and maps the mouse, view_current while each view draws, the window a room's
// ports ask for, and a tile drawn between two instances.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/Background_Table.h"
#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "core/Run_State.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Variable_Access.h"
#include "os/OS_Gfx.h"
#include "render/GR_Device.h"
#include "render/GR_Primitive.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Services.h"
#include "render/GR_View.h"
#include "render/GR_ViewMapping.h"
#include "render/GR_Window.h"
#include "runner/Runner_Startup.h"
#include "room/Function_Camera.h"
#include "room/Room_Camera.h"
#include "room/Room_Run.h"
#include "room/Test_RoomGame.h"

namespace {

using looptest::CallBuiltin;
using roomgame::MoveMouse;
using roomgame::Variable;
using roomgame::View;

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;

std::vector<uint32_t> Screen() {
    int32_t w = kWidth, h = kHeight;
    return GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
}

// Two marks of the room, told apart by colour, on black.
void DrawMarks() {
    GR_Draw_Clear(kBlack);
    GR_Draw_SetColour(0x0000FF);
    GR_Draw_Rectangle(100, 50, 119, 59, false);
    GR_Draw_SetColour(0x00FF00);
    GR_Draw_Rectangle(300, 200, 319, 209, false);
}

class CameraPixels : public ::testing::Test {
protected:
    void SetUp() override {
        Runner_ResetModules();
        Camera_InitFunctions();
        OS_Gfx_UseBackend(OS_GfxBackend::OpenGL);
        GR_ResetState();
        ASSERT_TRUE(GR_Window_Create(kWidth, kHeight));
        ASSERT_TRUE(GR_D3D_Init(kWidth, kHeight, 0));
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_SetViewport(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        GR_ResetState();
        Runner_ResetModules();
    }
};

// A 320 x 240 camera at (100, 50) fills the window with that rectangle at twice its size, the
// right way up: the mark at (100, 50) lands in the top-left corner.
TEST_F(CameraPixels, CameraApplyMapsItsRectangleOntoTheWindow) {
    const double camera = CallBuiltin("camera_create_view", nullptr, nullptr, {100, 50, 320, 240});
    CallBuiltin("camera_apply", nullptr, nullptr, {camera});
    DrawMarks();
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    qxtest::KeepScreenshot("camera_apply", screen, kWidth, kHeight);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kWidth + x)] | 0xFF000000u; };
    EXPECT_EQ(at(1, 1), kRed);
    EXPECT_EQ(at(38, 18), kRed);
    EXPECT_EQ(at(42, 10), kBlack);
    EXPECT_EQ(at(10, 22), kBlack);
    EXPECT_EQ(at(410, 310), kGreen);
    EXPECT_EQ(at(410, 170), kBlack);  // not mirrored about the middle
}

// The camera's flipped projection and the device layer's own flip compose to the legacy picture.
TEST_F(CameraPixels, ACameraAndALegacyViewOfOneRectangleDrawTheSamePicture) {
    GR_View_Set(100, 50, 320, 240, 0);
    DrawMarks();
    const std::vector<uint32_t> legacy = Screen();
    CCamera* camera = CCameraManager::CreateCamera();
    camera->viewX = 100, camera->viewY = 50, camera->viewWidth = 320, camera->viewHeight = 240;
    camera->Rebuild();
    camera->Apply();
    DrawMarks();
    const std::vector<uint32_t> throughCamera = Screen();
    ASSERT_EQ(legacy.size(), throughCamera.size());
    EXPECT_TRUE(legacy == throughCamera);
}

// ---- games ----

// A layer-format room of 2000 x 2000 whose one view shows 320 x 240 on the whole window and
// keeps obj_player at its centre.
looptest::GameSpec FollowingGame() {
    looptest::GameSpec spec;
    spec.majorVersion = 2;
    spec.objects = {looptest::ObjectSpec("obj_player", {{ev_step, 0}})};
    looptest::RoomSpecNamed room;
    room.name = "rm_follow";
    room.width = room.height = 2000;
    room.layerFormat = true;
    room.flags = 1;
    qxwriter::RoomViewInfo view = View(0, 0, 320, 240, 0, 0, kWidth, kHeight);
    view.hborder = 160, view.vborder = 120;
    view.object = 0;
    room.views = {view};
    room.instances = {{500, 400, "obj_player", 100001}};
    spec.rooms = {room};
    return spec;
}

TEST(CameraGame, AViewsCameraFollowsItsInstanceAndTheMouseMapsThroughIt) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    looptest::LoopGame game(FollowingGame());
    struct Seen {
        double cameraX, cameraY, mouseX, mouseY;
    };
    std::vector<Seen> seen;
    game.On("obj_player_3_0", [&](CInstance* self, CInstance* other) {
        const double camera = CallBuiltin("view_get_camera", self, other, {0});
        seen.push_back({CallBuiltin("camera_get_view_x", self, other, {camera}),
                        CallBuiltin("camera_get_view_y", self, other, {camera}), Variable("mouse_x"),
                        Variable("mouse_y")});
        self->SetPosition(self->x + 7.5f, self->y);
    });
    ASSERT_TRUE(game.Start());
    const CRoom* room = Room_Current();
    ASSERT_NE(room, nullptr);
    const CCamera* camera = CCameraManager::GetCamera(room->views[0].camera);
    ASSERT_NE(camera, nullptr);
    for (int32_t frame = 1; frame <= 4; ++frame) {
        ASSERT_EQ(game.Frames(1), 1);
        const CInstance* player = looptest::InstancesOf("obj_player").at(0);
        EXPECT_EQ(camera->viewX, std::floor(player->x) - 160) << frame;
        EXPECT_EQ(camera->viewY, 280) << frame;
    }
    // Half a room pixel past the centre: the mapping truncates, and the camera's inverse is a float.
    MoveMouse(kWidth / 2 + 1, kHeight / 2 + 1);
    ASSERT_EQ(game.Frames(1), 1);
    ASSERT_FALSE(seen.empty());
    const Seen& last = seen.back();
    EXPECT_EQ(last.mouseX, last.cameraX + 160);
    EXPECT_EQ(last.mouseY, last.cameraY + 120);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Every window pixel of a 640 x 480 port maps to the same room point through the camera that a
// layer-format view gets as through the legacy view of the same rectangle: the camera's float
// matrices put no point a pixel short.
TEST(CameraGame, ACameraMapsEveryPixelOfItsPortAsTheLegacyViewOfItsRectangle) {
    struct Point {
        int32_t x, y;
        bool operator==(const Point&) const = default;
    };
    std::vector<Point> mapped[2];
    for (const uint32_t version : {1u, 2u}) {
        looptest::GameSpec spec;
        spec.majorVersion = version;
        looptest::RoomSpecNamed room;
        room.name = "rm_mapped";
        room.width = room.height = 2000;
        room.layerFormat = version == 2;
        room.flags = 1;
        room.views = {View(100, 50, kWidth, kHeight, 0, 0, kWidth, kHeight)};
        spec.rooms = {room};
        looptest::LoopGame game(spec);
        ASSERT_TRUE(game.Start());
        ASSERT_EQ(game.Frames(1), 1);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                Point room{-1, -1};
                GR_Window_MapMouseToRoom(x, y, room.x, room.y);
                mapped[version - 1].push_back(room);
            }
    }
    ASSERT_EQ(mapped[0].size(), size_t(kWidth * kHeight));
    ASSERT_EQ(mapped[1].size(), mapped[0].size());
    EXPECT_EQ(mapped[0].front(), (Point{100, 50}));
    EXPECT_EQ(mapped[0].back(), (Point{739, 529}));
    int32_t differing = 0;
    for (size_t i = 0; i < mapped[0].size(); ++i) {
        if (mapped[1][i] == mapped[0][i]) continue;
        if (differing++ == 0)
            ADD_FAILURE() << "window " << i % kWidth << "," << i / kWidth << ": the view gives " << mapped[0][i].x << ","
                          << mapped[0][i].y << ", the camera " << mapped[1][i].x << "," << mapped[1][i].y;
    }
    EXPECT_EQ(differing, 0);
}

// Two views side by side in a legacy room: each draw event sees its own view, and the window takes
// the ports' extent when the room is entered.
TEST(CameraGame, ViewCurrentNamesTheViewBeingDrawnAndThePortsSizeTheWindow) {
    looptest::GameSpec spec;
    spec.objects = {looptest::ObjectSpec("obj_watch", {{8, 0}})};
    looptest::RoomSpecNamed room;
    room.name = "rm_views";
    room.flags = 1;
    room.views = {View(0, 0, 300, 200, 0, 0, 300, 200), View(0, 0, 300, 200, 300, 0, 300, 200)};
    room.instances = {{10, 10, "obj_watch", 100001}};
    spec.rooms = {room};
    looptest::LoopGame game(spec);
    std::vector<double> views;
    game.On("obj_watch_8_0", [&](CInstance*, CInstance*) { views.push_back(Variable("view_current")); });
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(g_GRDevice.width, 600);
    EXPECT_EQ(g_GRDevice.height, 200);
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_EQ(views, (std::vector<double>{0, 1}));
    EXPECT_EQ(Variable("view_current"), 0);
}

// A tile added by tile_add at depth 0 draws between an instance at depth 100 and one at -100.
TEST(TileGame, ATileBetweenTwoInstancesInDepthDrawsBetweenThem) {
    looptest::GameSpec spec;
    spec.objects = {looptest::ObjectSpec("obj_back", {{ev_create, 0}, {8, 0}}, -100, false, 100),
                    looptest::ObjectSpec("obj_front", {{8, 0}}, -100, false, -100)};
    looptest::RoomSpecNamed room;
    room.name = "rm_tiles";
    room.instances = {{0, 0, "obj_front", 100001}, {0, 0, "obj_back", 100002}};
    spec.rooms = {room};
    looptest::LoopGame game(spec);
    const auto rectangle = [](CInstance* self, int32_t colour, double x1, double y1, double x2, double y2) {
        CallBuiltin("draw_set_colour", self, self, {double(colour)});
        CallBuiltin("draw_rectangle", self, self, {x1, y1, x2, y2, 0});
    };
    double tile = -1;
    game.On("obj_back_0_0", [&](CInstance* self, CInstance* other) {
        const int32_t background = Background_CreateNew();
        Background_Get(background)->CreateFilled(40, 40, 0xFF0000, true);  // blue
        tile = CallBuiltin("tile_add", self, other, {double(background), 0, 0, 40, 40, 60, 60, 0});
    });
    game.On("obj_back_8_0", [&](CInstance* self, CInstance*) { rectangle(self, 0x0000FF, 20, 20, 119, 119); });
    game.On("obj_front_8_0", [&](CInstance* self, CInstance*) { rectangle(self, 0x00FF00, 100, 100, 179, 179); });
    ASSERT_TRUE(game.Start());
    ASSERT_GT(tile, 0);
    ASSERT_EQ(game.Frames(1), 1);
    const std::vector<uint32_t> screen = Screen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    qxtest::KeepScreenshot("tile_between_instances", screen, kWidth, kHeight);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kWidth + x)] | 0xFF000000u; };
    EXPECT_EQ(at(30, 30), kRed);        // the deeper instance
    EXPECT_EQ(at(70, 70), 0xFF0000FFu); // the tile over it
    EXPECT_EQ(at(110, 110), kGreen);    // the nearer instance over the tile
    EXPECT_EQ(at(95, 95), 0xFF0000FFu);
}

}  // namespace
