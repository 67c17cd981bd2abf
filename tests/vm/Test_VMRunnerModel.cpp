// The real `runner` program on a data image whose header switches the script object model on: its
// bytecode builds objects and arrays, reads, writes and deletes their members, runs a with-block
// over an object, declares and reads scope variables, and uses the model's operators; each unit
// prints what it computed.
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
    const char* line;
};

const Printed kUnits[] = {
    {"call.i @@NewObject@@ 0\npop.v.v global.o\npush.d 5\npush.v global.o\npop.v.d -9.field\n"
     "push.v global.o\npush.v -9.field",
     "5"},
    {"call.i @@NewArray@@ 0\npop.v.v global.a\npush.s \"x\"\npush.d 2\nconv.d.v\npush.v global.a\npop.v.s -10.k\n"
     "push.s \"length\"\nconv.s.v\npush.v global.a\npush.v -10.k",
     "3"},
    {"push.d 2\nconv.d.v\npush.v global.a\npush.v -10.k", "x"},
    // A with-block over the object (pushenv with bit 23, to the popenv twelve words on) prints
    // its field plus 100.
    {"push.v global.o\n.word 0xBA80000C\nbody: call.i @@This@@ 0\npush.v -9.field\npush.d 100\n.word 0x0C500100\n"
     "call.i show_debug_message 1\npopz.v\nend: popenv body\npush.s \"with done\"\nconv.s.v",
     "105"},
    {"push.v global.o\npop.v.8 -9.field\npopz.v\npush.v global.o\npush.v -9.field\ncall.i @@typeof@@ 1", "undefined"},
    // The interpreter's scope chain, named from the stack; a declared second local.
    {"push.d 4\npop.v.d local.n\npush.d 6\npop.v.d local.m\npush.i -12\npush.v stack.100000", "4"},
    {"push.d 4\npop.v.d local.n\npush.d 6\npop.v.d local.m\npop.v.9 -12.100001\npush.v -12.100001\n"
     "call.i @@typeof@@ 1",
     "undefined"},
    {"push.s \"1\"\npush.d 2\n.word 0x0C600100", "12"},
    {"push.v global.a\ncall.i @@typeof@@ 1", "object"},
    // The resource object names the room by its index.
    {"push.v global.resource\npush.v -9.room_first", "0"},
    {"push.v global.resource\ncall.i @@typeof@@ 1", "object"},
};

std::vector<uint8_t> BuildImage() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "";
    header.roomOrder = {0};
    header.infoFlags = 0x8000;  // the object model
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::ObjectInfo object;
    object.name = "obj_idle";
    qxwriter::AddObjectChunk(writer, {object}, header.version);
    looptest::RoomSpec room;
    room.name = "room_first";
    looptest::AddRoomChunk(writer, {room});
    std::vector<qxwriter::AssemblyUnit> units;
    std::vector<uint32_t> init;
    for (const Printed& p : kUnits) {
        init.push_back(uint32_t(units.size()));
        units.push_back({"init" + std::to_string(init.size()),
                         std::string(p.listing) + "\ncall.i show_debug_message 1\npopz.v"});
    }
    qxwriter::AddScriptChunk(writer, {});
    qxwriter::AddGlobalInitChunk(writer, init);
    qxwriter::AddAssembledCode(writer, units, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

TEST(VMRunnerModel, ModelBytecodeRunsInTheRunner) {
    qxtest::TempDir dir;
    const std::vector<uint8_t> image = BuildImage();
    qxtest::WriteFile(dir.File("game.win"), std::string(image.begin(), image.end()));
    const std::string debug = qxtest::RunAndStop(
        {qxtest::BinaryDir() + "/runner", "-game", dir.File("game.win"), "-output", dir.File("out.log")}, dir.Path(), 2);
    const std::string text = qxtest::ReadFile(dir.File("out.log")) + debug;
    size_t at = 0;
    for (const Printed& p : kUnits) {
        const size_t found = text.find(std::string(p.line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << p.listing << "\n" << text;
        at = found;
    }
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

}  // namespace
