// The real `runner` program on a data image whose header switches the script object model on: its
// bytecode builds objects and arrays, reads, writes and deletes their members, runs a with-block
// over an object, declares and reads scope variables, uses the model's operators and catches
// exceptions; each unit prints what it computed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/Test_VMSupport.h"

namespace {

using vmtest::Printed;

const std::vector<Printed> kUnits = {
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
    // A try hook (catch at byte 76) around a call of a script that throws a string: the catch
    // leaves the caught value, which is printed.
    {"push.i -1\nconv.i.v\npush.i 76\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
     "call.i scr_throw 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\npush.s \"no throw\"\nconv.s.v\nb done\n"
     "call.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\ndone:",
     "thrown by the script"},
    // The same around a callv of a number (catch at byte 100): the native TypeError's message.
    {"push.i -1\nconv.i.v\npush.i 100\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n"
     "push.i 1\nconv.i.v\npush.d 5\nconv.d.v\ncall.v 0\npopz.v\ncall.i @@try_unhook@@ 0\npopz.v\n"
     "push.s \"no throw\"\nconv.s.v\nb done\n"
     "call.i @@try_unhook@@ 0\npopz.v\ncall.i @@finish_catch@@ 0\npopz.v\npush.v -9.message\ndone:",
     "Invalid callv target #2"},
};

const std::vector<qxwriter::AssemblyUnit> kScripts = {
    vmtest::FunctionScript("scr_throw",
                           "push.s \"thrown by the script\"\nconv.s.v\ncall.i @@throw@@ 1\npopz.v\npush.i 4\nconv.i.v\nret.v"),
};

TEST(VMRunnerModel, ModelBytecodeRunsInTheRunner) {
    // Header bit 15: the object model.
    const std::string text = vmtest::PlayInRunner(vmtest::PrintingImage(kUnits, kScripts, 0x8000), {}, 2);
    std::vector<std::string> lines;
    for (const Printed& p : kUnits) lines.push_back(p.line);
    vmtest::ExpectLinesInOrder(text, lines);
}

}  // namespace

namespace {

// A try inside a with-loop's body: the loop over three items throws each item's id in its pass
// and catches it there, printing it, and goes on to the next item.
TEST(VMRunnerModel, ATryInsideAWithLoopCatchesInEachPass) {
    vmtest::RoomGame game;
    const std::string loop =
        vmtest::TryInEachPass("", 0, "", "push.v self.@id", "call.i show_debug_message 1\npopz.v");
    game.objects = {{"obj_item", ""}, {"obj_main", loop + "\npush.s \"loop done\"\nconv.s.v\ncall.i show_debug_message 1\n"
                                                         "popz.v\ncall.i game_end 0\npopz.v"}};
    game.instances = {{0, 0, 0, 100001}, {0, 0, 0, 100002}, {0, 0, 0, 100003}, {0, 0, 1, 100004}};
    game.infoFlags = 0x8000;
    const std::string text = vmtest::PlayInRunner(vmtest::RoomImage(game), {}, 1);
    vmtest::ExpectLinesInOrder(text, {"100003", "100002", "100001", "loop done"});
}

}  // namespace

namespace {

// Global-initialisation code that hands its try hook a catch offset the verifier never saw ends
// the game with a report when it throws, instead of resuming anywhere.
TEST(VMRunnerModel, AComputedCatchOffsetEndsTheGameWithAReport) {
    vmtest::RoomGame game;
    game.objects = {{"obj_idle", ""}};
    game.init = {{"init_thrower", vmtest::CatchOffsetFromAnotherPath()}};
    game.infoFlags = 0x8000;
    const vmtest::Ended ended = vmtest::PlayToEnd(vmtest::RoomImage(game));
    EXPECT_NE(ended.code, 0);
    EXPECT_NE(ended.text.find("ERROR!!! :: "), std::string::npos) << ended.text;
    EXPECT_NE(ended.text.find("The exception handler at offset 4000 does not fit the cells on the stack"), std::string::npos)
        << ended.text;
}

}  // namespace

namespace {

// A method called on a plain object: its self is the object, which has no instance fields.
// `read` is the method's listing, which leaves the value printed.
vmtest::RoomGame MethodGame(const std::string& read) {
    vmtest::RoomGame game;
    game.scripts = {vmtest::FunctionScript("scr_method", read + "\ncall.i show_debug_message 1\npopz.v\nexit.i")};
    game.objects = {{"obj_main",
                     "call.i @@NewObject@@ 0\npop.v.v global.o\npush.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\n"
                     "push.v global.o\npop.v.v -9.m\npush.v global.o\npush.v global.o\npush.v -9.m\ncall.v 0\npopz.v\n"
                     "call.i game_end 0\npopz.v"}};
    game.instances = {{0, 0, 0, 100001}};
    game.infoFlags = 0x8000;
    return game;
}

// Builtin variables of the global list are read there; those of an instance are refused.
TEST(VMRunnerModel, AMethodOnAPlainObjectReadsGlobalBuiltinVariables) {
    vmtest::ExpectLinesInOrder(vmtest::PlayInRunner(vmtest::RoomImage(MethodGame("push.b.v room_speed")), {}, 1), {"30"});
    const vmtest::Ended refused = vmtest::PlayToEnd(vmtest::RoomImage(MethodGame("push.b.v x")));
    EXPECT_NE(refused.code, 0);
    EXPECT_NE(refused.text.find("DoPushBuiltin :: variable x read without an instance"), std::string::npos)
        << refused.text;
}

}  // namespace

namespace {

// script_execute of a function object calls it; a script in slot 0, which a function object read
// as a script index would name, stays idle. Through the interpreter's own path and through the
// builtin (called as the builtin-names object's function).
TEST(VMRunnerModel, ScriptExecuteCallsAFunctionObject) {
    const std::vector<qxwriter::AssemblyUnit> scripts = {
        vmtest::FunctionScript("scr_wrong", "push.s \"slot 0 ran\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\nexit.i"),
        vmtest::FunctionScript("scr_twice", "push.b.v argument0\npush.i 2\nmul.i.v\nret.v"),
    };
    const char* makeF = "push.i 100001\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.f\n";
    const char* arguments = "push.i 21\nconv.i.v\npush.v global.f\n";
    const std::string viaInterpreter = std::string(makeF) + arguments + "call.i script_execute 2";
    const std::string viaBuiltin = std::string(makeF) + arguments +
                                   "call.i @@GlobalScope@@ 0\ncall.i @@GlobalScope@@ 0\npush.v -9.vn\n"
                                   "push.v -9.script_execute\ncall.v 2";
    for (const std::string& listing : {viaInterpreter, viaBuiltin}) {
        const std::string text =
            vmtest::PlayInRunner(vmtest::PrintingImage({{listing.c_str(), "42"}}, scripts, 0x8000), {}, 1);
        vmtest::ExpectLinesInOrder(text, {"42"});
        EXPECT_EQ(text.find("slot 0 ran"), std::string::npos) << listing;
    }
}

}  // namespace
