// The real `runner` program on data images whose code is bytecode, assembled by the writer: the
// global-initialisation units run at start-up and print what they computed; a room's instances
// run their bytecode events, with operators, with-loops and recursive script calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/Test_VMSupport.h"
#include "writer/Writer_Assembler.h"

namespace {

using vmtest::Printed;

// Each unit leaves its value to show_debug_message.
const std::vector<Printed> kUnits = {
    {"push.i 5\npop.v.i global.a\npush.v global.a", "5"},
    {"push.s \"hello\"\npop.v.s global.s\npush.g.v s", "hello"},
    {"push.d 2.5\npop.v.d local.x\npush.l.v x", "2.50"},
    {"push.i 4\nconv.i.v\npush.i 6\nconv.i.v\ncall.i scr_second 2", "4"},
    {"push.i 4\nconv.i.v\npush.i 6\nconv.i.v\npush.i 0\nconv.i.v\ncall.i #499999 3", "4"},
    {"call.i scr_empty 0", "0"},
    {"call.i #500001 0", "0"},
    // Builtin variables of the global list, read where no instance runs.
    {"push.b.v room", "0"},
    {"push.b.v fps", "0"},
};

TEST(VMRunner, BytecodeOfTheImageRunsInTheRunner) {
    const std::vector<uint8_t> image =
        vmtest::PrintingImage(kUnits, {{"scr_second", "push.b.v argument1\nret.v"}, {"scr_empty", "exit.i"}}, 0);
    const std::string text = vmtest::PlayInRunner(image, {"-trace"}, 2);
    const size_t at = text.find("script = init1\n");
    ASSERT_NE(at, std::string::npos) << text;
    std::vector<std::string> lines;
    for (const Printed& p : kUnits) lines.push_back(p.line);
    vmtest::ExpectLinesInOrder(text, lines, at);
    EXPECT_NE(text.find("script call = scr_second\n"), std::string::npos);
}

// Three items set their value from their position; the main object's creation sums them in a
// with-loop and prints what the operators make, then ends the game.
constexpr char kItemCreate[] = "push.v self.@x\npush.i 2\nmul.i.v\npop.v.v self.val";
constexpr char kMainCreate[] =
    "push.i 0\nconv.i.v\npop.v.v global.total\n"
    "push.i 0\npushenv end\nbody: push.v global.total\npush.v self.val\nadd.v.v\npop.v.v global.total\n"
    "end: popenv body\n"
    "push.s \"total=\"\npush.v global.total\nconv.v.s\nadd.s.s\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n"
    "push.s \"fib=\"\npush.i 15\nconv.i.v\ncall.i scr_fib 1\nconv.v.s\nadd.s.s\nconv.s.v\n"
    "call.i show_debug_message 1\npopz.v\n"
    "push.i 3\npush.s \"ab\"\nmul.s.i\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n"
    "push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d eq\nconv.b.s\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n"
    "push.s \"shift=\"\npush.i 1\npush.i 33\nshl.i.i\nconv.i.s\nadd.s.s\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n"
    "call.i game_end 0\npopz.v";
constexpr char kFib[] =
    "push.b.v argument0\npush.i 2\nset.i.v lt\nbf rec\npush.b.v argument0\nret.v\n"
    "rec: push.b.v argument0\npush.i 1\nsub.i.v\ncall.i scr_fib 1\n"
    "push.b.v argument0\npush.i 2\nsub.i.v\ncall.i scr_fib 1\nadd.v.v\nret.v";

std::vector<uint8_t> BuildRoomImage() {
    vmtest::RoomGame game;
    game.objects = {{"obj_item", kItemCreate}, {"obj_main", kMainCreate}};
    game.instances = {{10, 0, 0, 100001}, {20, 0, 0, 100002}, {30, 0, 0, 100003}, {0, 0, 1, 100004}};
    game.scripts = {{"scr_fib", kFib}};
    return vmtest::RoomImage(game);
}

TEST(VMRunner, ARoomOfBytecodeObjectsPlaysInTheRunner) {
    const std::string text = vmtest::PlayInRunner(BuildRoomImage(), {}, 1);
    vmtest::ExpectLinesInOrder(text, {"total=120", "fib=610", "ababab", "true", "shift=2"});
}

}  // namespace
