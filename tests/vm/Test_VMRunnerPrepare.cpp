// The real `runner` program preparing bytecode games before their first room: the
// global-initialisation code runs with the global object as self and other and no event
// running; with the object model on each script's top-level code runs once; code records give
// their scripts' argument counts; and a game that ends there never starts its first room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/Test_VMSupport.h"
#include "writer/Writer_Assembler.h"

namespace {

using vmtest::Printed;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::string Prints(const std::string& text) {
    return "push.s \"" + text + "\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
}

TEST(VMRunnerPrepare, GlobalInitialisationHasTheGlobalObjectAsSelfAndOther) {
    const std::string text =
        vmtest::PlayInRunner(vmtest::PrintingImage({{"push.d 5\npop.v.d self.x\npush.v other.x", "5"}}, {}, 0), {}, 1);
    vmtest::ExpectLinesInOrder(text, {"5"});
}

// Two scripts share one block: scr_top's code starts it, scr_inner's lies inside it (a function
// its top-level code defines). scr_plain has a block of its own.
std::vector<qxwriter::AssemblyUnit> SharedBlockScripts() {
    const std::string top = Prints("top ran") + "exit.i\n";
    const std::string block = top + Prints("inner ran") + "exit.i";
    qxwriter::AssemblyUnit inner{"scr_inner", block};
    inner.blockOffset = uint32_t(qxwriter::AssembledSize(top));
    return {{"scr_top", block}, inner, {"scr_plain", Prints("plain ran") + "exit.i"}};
}

TEST(VMRunnerPrepare, WithTheModelOnEachScriptsTopLevelCodeRunsOnce) {
    const std::string on = vmtest::PlayInRunner(vmtest::PrintingImage({}, SharedBlockScripts(), 0x8000), {}, 1);
    EXPECT_EQ(Count(on, "top ran\n"), 1u) << on;
    EXPECT_EQ(Count(on, "plain ran\n"), 1u) << on;
    EXPECT_EQ(Count(on, "inner ran\n"), 0u) << on;
    const std::string off = vmtest::PlayInRunner(vmtest::PrintingImage({}, SharedBlockScripts(), 0), {}, 1);
    EXPECT_EQ(Count(off, " ran\n"), 0u) << off;
}

// The script's code record gives 3 locals and 2 arguments: its function object's length is 2.
// (The first instance variable's slot is an object's prototype slot, which "length" must not be.)
TEST(VMRunnerPrepare, AScriptsFunctionObjectHasTheArgumentCountOfItsCodeRecord) {
    qxwriter::AssemblyUnit script{"scr_two", "exit.i"};
    script.localsWord = 2u << 16 | 3u;
    const std::string text = vmtest::PlayInRunner(
        vmtest::PrintingImage({{"push.d 0\npop.v.d self.first\npush.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\n"
                                "push.v -9.length",
                                "2"}},
                              {script}, 0x8000),
        {}, 1);
    vmtest::ExpectLinesInOrder(text, {"2"});
}

// A game whose global initialisation runs `init`; its one room's instance says when it is made.
std::vector<uint8_t> EndingGame(const std::string& init) {
    vmtest::RoomGame game;
    game.objects = {{"obj_main", Prints("room started") + "call.i game_end 0\npopz.v"}};
    game.instances = {{0, 0, 0, 100001}};
    game.init = {{"init_end", init}};
    return vmtest::RoomImage(game);
}

TEST(VMRunnerPrepare, GameEndInGlobalInitialisationEndsTheGameBeforeItsFirstRoom) {
    const vmtest::Ended ended = vmtest::PlayToEnd(EndingGame(Prints("ending") + "call.i game_end 0\npopz.v"));
    EXPECT_EQ(ended.code, 0);
    EXPECT_NE(ended.text.find("ending\n"), std::string::npos) << ended.text;
    EXPECT_EQ(ended.text.find("room started"), std::string::npos) << ended.text;
}

TEST(VMRunnerPrepare, AnErrorInGlobalInitialisationNamesNoEvent) {
    const vmtest::Ended ended =
        vmtest::PlayToEnd(EndingGame("push.d -1\nconv.d.v\ncall.i sqrt 1\npopz.v\ncall.i game_end 0\npopz.v"));
    EXPECT_EQ(ended.code, 0);
    const std::string rule(92, '#');
    EXPECT_NE(ended.text.find("ERROR!!! :: " + rule + "\nERROR in\nglobal initialisation code:\n\n\n"
                                                      "Cannot apply sqrt to negative number.\nat init_end\n" + rule),
              std::string::npos)
        << ended.text;
}

}  // namespace
