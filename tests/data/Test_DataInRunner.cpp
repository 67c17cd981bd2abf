// The data builtins in games played by the real `runner` program: what a game maker sees on the
// console, in the save area and in how the program ends.
#include <gtest/gtest.h>

#include <string>

#include "common/Test_RunnerGame.h"
#include "common/Test_Support.h"

namespace {

using namespace qxtest;

constexpr int32_t kCreate = 0, kOther = 7, kGameEnd = 3;

RunnerEvent GameEndPrints(const std::string& line) { return {kOther, kGameEnd, Print(PushText(line))}; }

TEST(DataInRunner, AGridResizedToNothingEndsTheGameThroughItsGameEndEvent) {
    TempDir dir;
    RunnerGame game;
    game.events = {
        {kCreate, 0,
         SetGlobal("g", CallOf("ds_grid_create", {PushReal(2), PushReal(2)})) +
             Drop(CallOf("ds_grid_resize", {PushGlobal("g"), PushReal(0), PushReal(4)}))},
        GameEndPrints("game end event"),
    };
    const RunnerEnd end = PlayToEnd(RunnerGameImage(game), dir.Path());
    EXPECT_NE(end.console.find("Can not resize a grid with a dimension of <=0"), std::string::npos) << end.console;
    EXPECT_NE(end.console.find("game end event\n"), std::string::npos) << end.console;
}

}  // namespace
