// The real `runner` on writer-built games whose bytecode draws and reports what a player sees:
// a 640 x 480 game entering a room whose one port is 800 x 600 shows the whole port in a window
// of that size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "e2e/Test_Bytecode.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Image.h"
#include "writer/Writer_Objects.h"

namespace {

constexpr int32_t kEvDraw = 8, kEvGui = 64;

using e2etest::CallBuiltin;
using e2etest::PrintLine;

// The draw event marks the port's last 4 x 4 pixels red; the GUI event, drawn on the window
// after the room, reports the window's client size and two of its pixels (silver is 12632256).
std::vector<uint8_t> WidePortGame() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    const std::string draw = CallBuiltin("draw_set_colour", {255}) + "popz.v\n" +
                             CallBuiltin("draw_rectangle", {796, 596, 799, 599, 0}) + "popz.v\n";
    const std::string gui = PrintLine("client ", CallBuiltin("window_get_width", {})) +
                            PrintLine("by ", CallBuiltin("window_get_height", {})) +
                            PrintLine("corner ", CallBuiltin("draw_getpixel", {798, 598})) +
                            PrintLine("inside ", CallBuiltin("draw_getpixel", {10, 10}));
    qxwriter::ObjectInfo mark;
    mark.name = "obj_mark";
    mark.events[kEvDraw] = {qxwriter::ObjectEventInfo{0, {0}}, qxwriter::ObjectEventInfo{kEvGui, {1}}};
    qxwriter::AddObjectChunk(writer, {mark}, header.version);
    looptest::RoomSpec room;
    room.name = "rm_wide";
    room.width = room.height = 1000;
    room.flags = 1;
    qxwriter::RoomViewInfo view;
    view.visible = true;
    view.wview = view.wport = 800;
    view.hview = view.hport = 600;
    room.views = {view};
    room.instances = {{0, 0, 0, 100001}};
    looptest::AddRoomChunk(writer, {room});
    qxwriter::AddAssembledCode(writer, {{"obj_mark_draw", draw}, {"obj_mark_gui", gui}}, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

TEST(RunnerRoomWindow, ARoomWithALargerPortShowsTheWholePortInAWindowOfItsSize) {
    qxtest::TempDir dir;
    const std::vector<uint8_t> image = WidePortGame();
    qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));
    // The game's messages go to the output console.
    qxtest::RunAndStop({qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win"), "-output", dir.File("out.log")},
                       dir.Path(), 3);
    const std::string text = qxtest::ReadFile(dir.File("out.log"));
    for (const char* line : {"client 800\n", "by 600\n", "corner 255\n", "inside 1.26323e+007\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

}  // namespace
