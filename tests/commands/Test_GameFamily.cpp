// The "Game.." family as start-up registers it, and its builtins reached by name from a running
// game's code.
#include <gtest/gtest.h>

#include <string>

#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "core/Code_Builtins.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using calltest::Call;
using calltest::Num;

RoomSpecNamed Room(const char* name, std::vector<InstanceSpec> instances = {}) {
    RoomSpecNamed room;
    room.name = name;
    room.instances = std::move(instances);
    return room;
}

TEST(GameFamily, StartUpRegistersItsNamesInOrderBeforeTheMathFamily) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}}}};
    spec.rooms = {Room("room0")};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    const char* const order[] = {"move_random", "place_free", "move_bounce", "move_bounce_solid",
                                 "collision_point", "instance_find", "room_goto", "game_save",
                                 "transition_define", "sleep", "rectangle_in_circle"};
    int32_t previous = -1;
    for (const char* name : order) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, id)) << name;
        EXPECT_GT(id, previous) << name;
        previous = id;
    }
    int32_t first = -1, last = -1, math = -1;
    ASSERT_TRUE(Code_Function_Find("move_random", first));
    ASSERT_TRUE(Code_Function_Find("rectangle_in_circle", last));
    EXPECT_EQ(last - first + 1, 94);
    ASSERT_TRUE(Code_Function_Find("abs", math));
    EXPECT_GT(math, last);
}

TEST(GameFamily, ScriptsCreateInstancesAndWalkTheRoomOrderByName) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, 0}}}, {"obj_b", {{ev_create, 0}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}}), Room("room1")};
    LoopGame game(spec);
    int created = 0;
    double made = -1, count = -1;
    game.On("obj_b_0_0", [&](CInstance*, CInstance*) { ++created; });
    game.On("obj_a_3_0", [&](CInstance* self, CInstance*) {
        if (Room_CurrentIndex != 0 || made >= 0) return;
        made = Call("instance_create", {Num(32), Num(48), Num(1)}, self).Real();
        count = Call("instance_number", {Num(1)}, self).Real();
        Call("room_goto_next", {}, self);
    });
    ASSERT_TRUE(game.Start());
    game.Frames(2);
    EXPECT_GT(made, 100001);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(Room_CurrentIndex, 1);
}

}  // namespace
