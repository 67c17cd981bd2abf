#include <gtest/gtest.h>

#include "common/Test_LoopGame.h"
#include "vm/VM_Services.h"

using looptest::GameSpec;
using looptest::LoopGame;

// A compiled game never enters the interpreter: no code object is bound to bytecode and no unit
// runs, frame after frame.
TEST(VMCompiledGames, AGameOfCompiledCodeRunsWithoutTheInterpreter) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{0, 0}, {3, 0}, {8, 0}}}};
    looptest::RoomSpecNamed room;
    room.name = "room0";
    room.instances = {{10, 10, "obj_a", 100001}, {20, 20, "obj_a", 100002}};
    spec.rooms = {room};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(game.Frames(600), 600);
    EXPECT_EQ(VM_Counters().binds, 0);
    EXPECT_EQ(VM_Counters().runs, 0);
    EXPECT_FALSE(game.TakeLog().empty());
}
