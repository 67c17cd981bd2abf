// The window a room needs, as the player sees it: entering a room whose ports or size differ from
// the game header's makes the window's client area, the back buffer and the application surface
// that size, so the whole room shows and the mouse maps one to one; and the player's first resize
// of a keep-aspect game letterboxes the picture and maps the mouse through the bars.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "os/OS_Display.h"
#include "os/OS_Window.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Device.h"
#include "render/GR_ReadBack.h"
#include "room/Test_RoomGame.h"

namespace {

using looptest::CallBuiltin;
using roomgame::MoveMouse;
using roomgame::Push;
using roomgame::Variable;
using roomgame::View;

constexpr uint32_t kRed = 0xFFFF0000u, kSilver = 0xFFC0C0C0u;

struct Picture {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] | 0xFF000000u; }
};

// The whole back buffer at the size the device draws at.
Picture Screen() {
    Picture shot;
    shot.width = g_GRDevice.width;
    shot.height = g_GRDevice.height;
    int32_t w = shot.width, h = shot.height;
    shot.pixels = GR_ReadBackbuffer(shot.width, shot.height, 0, 0, w, h);
    return shot;
}

struct ClientSize {
    int32_t width = 0, height = 0;
};
ClientSize WindowClient() {
    ClientSize size;
    OS_Window_GetClientSize(size.width, size.height);
    return size;
}

bool DesktopHolds(int32_t width, int32_t height) {
    int32_t x, y, w, h;
    return OS_Display_Init() && OS_Display_GetBounds(0, x, y, w, h) && w >= width && h >= height;
}

struct RoomCase {
    const char* what;
    bool views;
    qxwriter::RoomViewInfo view;  // shown 1:1: the view is the port's size
    int32_t roomWidth, roomHeight;
    int32_t width, height;  // the window the room needs
};

// A 640 x 480 game whose room draws a red mark over the last 4 x 4 pixels of what the window
// should show.
TEST(RoomWindow, TheWindowItsBackBufferAndTheApplicationSurfaceTakeTheSizeTheRoomNeeds) {
    if (!DesktopHolds(800, 600)) GTEST_SKIP() << "the desktop is smaller than the rooms";
    const RoomCase cases[] = {
        {"one port of 800 x 600", true, View(0, 0, 800, 600, 0, 0, 800, 600), 1000, 1000, 800, 600},
        {"a view away from the room's corner", true, View(40, 30, 700, 550, 0, 0, 700, 550), 1000, 1000, 700, 550},
        {"no views: the room", false, {}, 720, 540, 720, 540},
    };
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        looptest::GameSpec spec;
        spec.objects = {looptest::ObjectSpec("obj_mark", {{8, 0}})};
        looptest::RoomSpecNamed room;
        room.name = "rm_wide";
        room.width = c.roomWidth, room.height = c.roomHeight;
        if (c.views) {
            room.flags = 1;
            room.views = {c.view};
        }
        room.instances = {{0, 0, "obj_mark", 100001}};
        spec.rooms = {room};
        looptest::LoopGame game(spec);
        // The room point shown at the window's bottom-right pixel.
        const int32_t lastX = c.views ? c.view.xview + c.view.wport - 1 : c.width - 1;
        const int32_t lastY = c.views ? c.view.yview + c.view.hport - 1 : c.height - 1;
        game.On("obj_mark_8_0", [&](CInstance* self, CInstance*) {
            CallBuiltin("draw_set_colour", self, self, {0x0000FF});
            CallBuiltin("draw_rectangle", self, self, {double(lastX - 3), double(lastY - 3), double(lastX), double(lastY), 0});
        });
        ASSERT_TRUE(game.Start());
        const ClientSize client = WindowClient();
        EXPECT_EQ(client.width, c.width);
        EXPECT_EQ(client.height, c.height);
        ASSERT_EQ(game.Frames(1), 1);
        EXPECT_EQ(GR_AppSurface().width, c.width);
        EXPECT_EQ(GR_AppSurface().height, c.height);
        const Picture shot = Screen();
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.pixels.size(), size_t(c.width) * size_t(c.height));
        qxtest::KeepScreenshot(std::string("room_window_") + std::to_string(c.width), shot.pixels, shot.width, shot.height);
        EXPECT_EQ(shot.At(c.width - 1, c.height - 1), kRed);
        EXPECT_EQ(shot.At(c.width - 4, c.height - 4), kRed);
        EXPECT_EQ(shot.At(c.width - 6, c.height - 6), kSilver);
        MoveMouse(c.width - 1, c.height - 1);
        ASSERT_EQ(game.Frames(1), 1);
        EXPECT_EQ(Variable("mouse_x"), lastX);
        EXPECT_EQ(Variable("mouse_y"), lastY);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A room change sizes the window without a display reset's loss of surfaces; a load, which runs
// inside a frame, sizes it for the room loaded.
TEST(RoomWindow, ARoomChangeAndALoadSizeTheWindowAndKeepTheSurfaces) {
    if (!DesktopHolds(800, 600)) GTEST_SKIP() << "the desktop is smaller than the rooms";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    looptest::GameSpec spec;
    spec.objects = {looptest::ObjectSpec("obj_mark", {{8, 0}})};
    looptest::RoomSpecNamed wide;
    wide.name = "rm_wide";
    wide.flags = 1;
    wide.views = {View(0, 0, 800, 600, 0, 0, 800, 600)};
    wide.instances = {{0, 0, "obj_mark", 100001}};
    looptest::RoomSpecNamed small;
    small.name = "rm_small";
    spec.rooms = {wide, small};
    looptest::LoopGame game(spec);
    game.On("obj_mark_8_0", [](CInstance* self, CInstance*) {
        CallBuiltin("draw_set_colour", self, self, {0x0000FF});
        CallBuiltin("draw_rectangle", self, self, {796, 596, 799, 599, 0});
    });
    ASSERT_TRUE(game.Start());
    ASSERT_EQ(game.Frames(1), 1);
    const double surface = CallBuiltin("surface_create", nullptr, nullptr, {16, 16});
    const int32_t buffer = Buffer_Create(1024, buffer_grow, 1);
    CallBuiltin("game_save_buffer", nullptr, nullptr, {double(buffer)});
    CallBuiltin("room_goto", nullptr, nullptr, {1});
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_EQ(WindowClient().width, 640);
    EXPECT_EQ(WindowClient().height, 480);
    EXPECT_EQ(CallBuiltin("surface_exists", nullptr, nullptr, {surface}), 1);

    Buffer_Get(buffer)->Seek(0, 0);
    CallBuiltin("game_load_buffer", nullptr, nullptr, {double(buffer)});
    ASSERT_EQ(game.Frames(1), 1);
    Buffer_Free(buffer);
    EXPECT_EQ(WindowClient().width, 800);
    EXPECT_EQ(WindowClient().height, 600);
    const Picture shot = Screen();
    ASSERT_EQ(shot.pixels.size(), size_t(800 * 600));
    EXPECT_EQ(shot.At(799, 599), kRed);
    EXPECT_EQ(shot.At(790, 590), kSilver);
    EXPECT_EQ(CallBuiltin("surface_exists", nullptr, nullptr, {surface}), 1);
}

// SDL tells of no size at the window's creation, so the player's first resize is the first size
// message there is. A 640 x 480 game made 1000 x 500 shows its picture 666 pixels wide between
// two bars of 166 (and 168), and the mouse maps from the picture's left edge.
TEST(RoomWindow, ThePlayersFirstResizeLetterboxesAKeepAspectGame) {
    if (!DesktopHolds(1000, 500)) GTEST_SKIP() << "the desktop is smaller than the window";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    looptest::GameSpec spec;
    spec.infoFlags = GR_OPTION_KEEP_ASPECT;
    looptest::RoomSpecNamed room;
    room.name = "rm_plain";
    spec.rooms = {room};
    looptest::LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    ASSERT_EQ(game.Frames(2), 2);
    // What the window system does when the player drags the frame.
    SDL_Window* window = OS_Window_Sdl();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1000, 500);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.windowID = SDL_GetWindowID(window);
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.data1 = 1000;
    resized.window.data2 = 500;
    Push(resized);
    Runner_ProcessMessages();
    // The reset comes ten frames after the last size message.
    ASSERT_EQ(game.Frames(12), 12);
    EXPECT_EQ(g_GRDevice.width, 1000);
    EXPECT_EQ(g_GRDevice.height, 500);
    const Picture shot = Screen();
    ASSERT_EQ(shot.pixels.size(), size_t(1000 * 500));
    qxtest::KeepScreenshot("room_window_resized", shot.pixels, shot.width, shot.height);
    for (int32_t x : {0, 100, 164, 836, 999}) EXPECT_NE(shot.At(x, 250), kSilver) << x;
    for (int32_t x : {168, 500, 832}) EXPECT_EQ(shot.At(x, 250), kSilver) << x;
    MoveMouse(170, 10);
    ASSERT_EQ(game.Frames(1), 1);
    EXPECT_EQ(Variable("mouse_x"), 3);
    EXPECT_EQ(Variable("mouse_y"), 9);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace
