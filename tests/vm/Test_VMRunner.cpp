// The real `runner` program on a data image whose code is bytecode, assembled by the writer: the
// global-initialisation units run at start-up and print what they computed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopRooms.h"
#include "common/Test_Program.h"
#include "common/Test_Support.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_Objects.h"

namespace {

struct Printed {
    const char* listing;
    const char* line;  // what it prints
};

// Each unit leaves its value to show_debug_message.
const Printed kUnits[] = {
    {"push.i 5\npop.v.i global.a\npush.v global.a", "5"},
    {"push.s \"hello\"\npop.v.s global.s\npush.g.v s", "hello"},
    {"push.d 2.5\npop.v.d local.x\npush.l.v x", "2.50"},
    {"push.i 4\nconv.i.v\npush.i 6\nconv.i.v\ncall.i scr_second 2", "4"},
    {"push.i 4\nconv.i.v\npush.i 6\nconv.i.v\npush.i 0\nconv.i.v\ncall.i #499999 3", "4"},
    {"call.i scr_empty 0", "0"},
    {"call.i #500001 0", "0"},
};

std::vector<uint8_t> BuildImage() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo object;
    object.name = "obj_idle";
    qxwriter::AddObjectChunk(writer, {object}, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    looptest::AddRoomChunk(writer, {room});

    std::vector<qxwriter::AssemblyUnit> units = {{"scr_second", "push.b.v argument1\nret.v"}, {"scr_empty", "exit.i"}};
    std::vector<uint32_t> init;
    for (const Printed& p : kUnits) {
        init.push_back(uint32_t(units.size()));
        units.push_back({"init" + std::to_string(init.size()),
                         std::string(p.listing) + "\ncall.i show_debug_message 1\npopz.v"});
    }
    qxwriter::AddScriptChunk(writer, {qxwriter::ScriptInfo{"scr_second", 0, {}}, qxwriter::ScriptInfo{"scr_empty", 1, {}}});
    qxwriter::AddGlobalInitChunk(writer, init);
    qxwriter::AddAssembledCode(writer, units, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

TEST(VMRunner, BytecodeOfTheImageRunsInTheRunner) {
    qxtest::TempDir dir;
    const std::vector<uint8_t> image = BuildImage();
    qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));
    const std::string debug = qxtest::RunAndStop(
        {qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win"), "-trace", "-output", dir.File("out.log")}, dir.Path(), 2);
    // The trace and the messages may go to either console.
    const std::string text = qxtest::ReadFile(dir.File("out.log")) + debug;
    size_t at = text.find("script = init1\n");
    ASSERT_NE(at, std::string::npos) << text;
    for (const Printed& p : kUnits) {
        const size_t found = text.find(std::string(p.line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p.listing << "\n" << text;
        at = found;
    }
    EXPECT_NE(text.find("script call = scr_second\n"), std::string::npos);
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

}  // namespace
