// A game whose options give a window colour: the runner hands it to the window at start-up, so the
// parts of the window no view covers are cleared in it.
#include <gtest/gtest.h>

#include <vector>

#include "common/Test_LoopGame.h"
#include "common/Test_Screenshot.h"
#include "render/GR_ReadBack.h"
#include "render/GR_Window.h"
#include "writer/Writer_Chunks.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

qxwriter::RoomViewInfo Port(int32_t x, int32_t y) {
    qxwriter::RoomViewInfo view;
    view.visible = true;
    view.xview = x;
    view.yview = y;
    view.wview = view.wport = 320;
    view.hview = view.hport = 240;
    view.xport = x;
    view.yport = y;
    return view;
}

TEST(WindowColourGame, TheOptionsWindowColourClearsWhatNoViewCovers) {
    looptest::GameSpec spec;
    looptest::RoomSpecNamed room;
    room.name = "rm_ports";
    room.flags = 0x1 | 0x2;  // views, cleared in the window colour first
    room.views = {Port(0, 0), Port(320, 240)};
    spec.rooms = {room};
    spec.chunks = [](qxwriter::ImageWriter& writer, const auto&) {
        qxwriter::OptionsInfo options;
        options.windowColour = 0x3366CC;  // 0xBBGGRR
        qxwriter::AddOptionsChunk(writer, options);
    };
    looptest::LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(GR_Window_GetColour(), 0x3366CCu);
    ASSERT_EQ(game.Frames(1), 1);
    int32_t w = kWidth, h = kHeight;
    const std::vector<uint32_t> screen = GR_ReadBackbuffer(kWidth, kHeight, 0, 0, w, h);
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    qxtest::KeepScreenshot("window_colour_between_ports", screen, kWidth, kHeight);
    const auto at = [&](int32_t x, int32_t y) { return screen[size_t(y * kWidth + x)] | 0xFF000000u; };
    EXPECT_EQ(at(500, 100), 0xFFCC6633u);  // between the ports
    EXPECT_EQ(at(100, 400), 0xFFCC6633u);
    EXPECT_EQ(at(100, 100), 0xFFC0C0C0u);  // a port, in the room's colour
    EXPECT_EQ(at(500, 400), 0xFFC0C0C0u);
}

}  // namespace
