// The builtin variables and constants in a running game: registered by the start-up, with the
// side effects that reach events and the room order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "core/Code_Constant.h"
#include "core/Variable_BuiltIn.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Variable_Access.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using Log = std::vector<std::string>;
constexpr int32_t ev_no_more_lives = 6;
constexpr int32_t ev_no_more_health = 9;

RoomSpecNamed Room(std::string name, std::vector<InstanceSpec> instances = {}) {
    RoomSpecNamed room;
    room.name = std::move(name);
    room.instances = std::move(instances);
    return room;
}

// Looks the name up on each call and hands the index to Variable_Set, so the assignment's side
// effects run for the given instance. ARRAY_INDEX_NONE makes it a write to the variable as a
// whole.
bool Assign(CInstance* self, const char* name, double value) {
    ScriptValue v = ScriptValue::FromReal(value);
    return Variable_Set(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_NONE, v);
}

TEST(VariablesInGame, LivesAndHealthRunOutOnce) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_other, ev_no_more_lives}, {ev_other, ev_no_more_health}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}})};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    // Drops whatever start-up logged, so the first step below is compared with its own events
    // only.
    game.TakeLog();
    CInstance* a = Instance_FindById(100001);

    struct Step {
        const char* name;
        double value;
        Log performed;
    };
    // The rows share one running game, so their order matters: the event comes only when a value
    // above 0 falls to 0 or below. Health goes 10, 0.5, 0, -1 and performs its event once, at the
    // step from 0.5 to 0. In "obj_a_7_6 100001" the 7 is the event type, the 6 is ev_no_more_lives
    // and the last number is the instance.
    const Step steps[] = {
        {"lives", 3, {}},
        {"lives", 0, {"obj_a_7_6 100001"}},
        {"lives", 0, {}},  // was not above 0
        {"lives", 0.4, {}},
        {"health", 10, {}},
        {"health", 0.5, {}},
        {"health", 0, {"obj_a_7_9 100001"}},
        {"health", -1, {}},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(Assign(a, step.name, step.value));
        EXPECT_EQ(game.TakeLog(), step.performed) << step.name << " := " << step.value;
    }
}

TEST(VariablesInGame, RoomAssignmentSwitchesAfterTheFrame) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, 0}}, -100, true}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}}), Room("room1")};
    LoopGame game(spec);
    // The check of the current room keeps the handler from assigning again once room 1 is reached.
    game.On("obj_a_3_0", [](CInstance* self, CInstance*) {
        if (Room_CurrentIndex == 0) Assign(self, "room", 1);
    });
    ASSERT_TRUE(game.Start());
    // Start leaves the game in room 0; the one frame that follows runs the step event, and the
    // switch is complete when Frames returns.
    EXPECT_EQ(Room_CurrentIndex, 0);
    game.Frames(1);
    EXPECT_EQ(Room_CurrentIndex, 1);
}

TEST(VariablesInGame, StartUpRegistersVariablesAndConstants) {
    GameSpec spec;
    spec.objects = {{"obj_a", {}}};
    spec.rooms = {Room("room0")};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    // Index 0 is a valid find, which is why the next check accepts 0 as well.
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_GE(Variable_BuiltIn_Find("browser_height"), 0);
    // An ASSERT, so that a missing constant table entry stops the test before the next line
    // follows a pointer.
    ASSERT_NE(Code_Constant_Find("vk_left"), nullptr);
    EXPECT_EQ(Code_Constant_Find("asset_object")->real, 0);
    EXPECT_NE(game.Console().find("Code_Constant_Prepare() \n"), std::string::npos);
}

}  // namespace
