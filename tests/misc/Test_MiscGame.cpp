// The miscellaneous builtins that act on the running game: event_inherited, alarms, variables by
// name on self and on the global object, and the family's place in start-up's registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_BuiltinCall.h"
#include "common/Test_LoopGame.h"
#include "core/Code_Constant.h"
#include "core/Error_Runtime.h"
#include "core/Run_State.h"
#include "image/Image_Header.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"

namespace {

using namespace looptest;
using calltest::Num;
using calltest::Str;
using Log = std::vector<std::string>;

RoomSpecNamed RoomWith(std::vector<InstanceSpec> instances) {
    RoomSpecNamed room;
    room.name = "room0";
    room.instances = std::move(instances);
    return room;
}

// A game of one instance of "obj_a" whose first step runs `body`.
void RunInStep(const std::function<void(CInstance* self)>& body) {
    // Handlers are named after object, event number and sub-event, so the step event of obj_a is
    // "obj_a_3_0". The body runs inside a real event, with a live instance as self, which the
    // alarm and local variable builtins need.
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, 0}}}};
    spec.rooms = {RoomWith({{0, 0, "obj_a", 100001}})};
    LoopGame game(spec);
    bool ran = false;
    game.On("obj_a_3_0", [&](CInstance* self, CInstance*) {
        // The body runs once, however often the step event comes.
        if (ran) return;
        ran = true;
        // Errors are captured only while the body runs; those from start-up or the rest of the
        // frame are left to the usual handling.
        Runtime_Error_SetCapture(true);
        body(self);
        Runtime_Error_SetCapture(false);
    });
    ASSERT_TRUE(game.Start());
    game.Frames(1);
    // Without this check a handler that was never called would let the test pass with none of the
    // body's expectations tried.
    EXPECT_TRUE(ran);
}

// The restricted mode leaves out the external functions and the constants naming their call types,
// whether the command line, the image's header or a launching game that waits for it asks for it.
TEST(MiscGame, StartUpRegistersTheFamilyWithOrWithoutTheExternalNames) {
    // Each of the last three rows switches on just one of the sources, so each has to bring about
    // the restricted mode alone; the first row has none of them.
    const struct {
        const char* commandLine;
        uint32_t infoFlags;
        bool launched;
        bool restricted;
    } cases[] = {
        {"runner", 0, false, false},
        {"runner -steam", 0, false, true},
        {"runner", kInfoNoExternalCalls, false, true},
        {"runner", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + " flags " + std::to_string(c.infoFlags) +
                     (c.launched ? " launched" : ""));
        GameSpec spec;
        spec.commandLine = c.commandLine;
        spec.infoFlags = c.infoFlags;
        spec.objects = {{"obj_a", {{ev_create, 0}}}};
        spec.rooms = {RoomWith({})};
        LoopGame game(spec);
        // This global is read during start-up and is put back before the result is asserted, so a
        // failed start can't leave it set for later tests.
        Runner_ReturnGame = c.launched;
        const bool started = game.Start();
        Runner_ReturnGame = false;
        ASSERT_TRUE(started);
        int32_t first = -1, last = -1, external = -1;
        ASSERT_TRUE(Code_Function_Find("event_inherited", first));
        ASSERT_TRUE(Code_Function_Find("game_get_speed", last));
        // Only the distance between the family's first and last name is checked, since other
        // functions may be registered before it. It comes to 81 or 102 only if the rows stand
        // together without a gap.
        EXPECT_EQ(last - first + 1, c.restricted ? 81 : 102);
        EXPECT_EQ(Code_Function_Find("external_call8", external), !c.restricted);
        const ScriptValue* cdecl = Code_Constant_Find("dll_cdecl");
        const ScriptValue* stdcall = Code_Constant_Find("dll_stdcall");
        if (c.restricted) {
            EXPECT_EQ(cdecl, nullptr);
            EXPECT_EQ(stdcall, nullptr);
        } else {
            ASSERT_TRUE(cdecl && stdcall);
            EXPECT_EQ(cdecl->real, 0);
            EXPECT_EQ(stdcall->real, 1);
        }
        ASSERT_NE(Code_Constant_Find("ty_string"), nullptr) << "the argument types stay";
    }
}

TEST(MiscGame, EventInheritedRunsTheParentsEventOnSelfAndNothingWithoutAParent) {
    GameSpec spec;
    // The last number of an object is its parent's index in this list: obj_child has 0,
    // obj_parent, and obj_grandchild has 1, obj_child. The other two have no parent.
    spec.objects = {{"obj_parent", {{ev_step, 0}}},
                    {"obj_child", {{ev_step, 0}}, 0},
                    {"obj_orphan", {{ev_step, 0}}},
                    {"obj_grandchild", {{ev_step, 0}}, 1}};
    spec.rooms = {RoomWith({{0, 0, "obj_child", 100001}, {0, 0, "obj_orphan", 100002}, {0, 0, "obj_grandchild", 100003}})};
    LoopGame game(spec);
    // The builtin takes no arguments: which event to inherit, and from which object, has to follow
    // from the event that is running.
    auto inherit = [](CInstance* self, CInstance* other) { CallBuiltin("event_inherited", self, other, {}); };
    game.On("obj_child_3_0", inherit);
    game.On("obj_orphan_3_0", inherit);
    game.On("obj_grandchild_3_0", inherit);
    ASSERT_TRUE(game.Start());
    // Drops whatever start-up logged, so that the comparison below sees one frame only.
    game.TakeLog();
    game.Frames(1);
    // For 100003 the search must go on from the object whose handler is running, not from the
    // instance's own object: obj_child's handler calls event_inherited too, and starting at
    // obj_grandchild again would find obj_child without end. The instance id stays the same all
    // the way up, and the orphan logs only its own event.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_child_3_0 100001", "obj_parent_3_0 100001", "obj_orphan_3_0 100002",
                                   "obj_grandchild_3_0 100003", "obj_child_3_0 100003", "obj_parent_3_0 100003"}));
}

TEST(MiscGame, AlarmsOfSelfByIndexOutsideTwelveIgnored) {
    RunInStep([](CInstance* self) {
        // Values lose their fraction, so 2.9 reads back as 2. Index 11 is the last valid one; 12
        // and -1 store nothing and read as -1 instead of the 5 passed.
        const struct {
            double index, value, read;
        } cases[] = {{3, 7, 7}, {0, 2.9, 2}, {11, -1, -1}, {12, 5, -1}, {-1, 5, -1}};
        for (const auto& c : cases) {
            calltest::Call("alarm_set", {Num(c.index), Num(c.value)}, self);
            EXPECT_EQ(calltest::Call("alarm_get", {Num(c.index)}, self).Real(), c.read) << c.index;
        }
    });
}

// Both holders through the same table: the global object and self.
TEST(MiscGame, VariablesByNameReadWriteAndTellExistence) {
    RunInStep([](CInstance* self) {
        // The names are put together from the holder, for example "variable_" + "global" +
        // "_array_set", so both halves of the family go through identical checks.
        for (const std::string holder : {"global", "local"}) {
            SCOPED_TRACE(holder);
            auto name = [&](const char* rest) { return "variable_" + holder + "_" + rest; };
            auto call = [&](const char* rest, std::vector<ScriptValue> args) {
                // The call is held by pointer so that it lives until the end of the caller's
                // expression, where its result is read.
                return std::make_unique<calltest::Call>(name(rest).c_str(), std::move(args), self);
            };
            const std::string prefix = holder + "_";
            // The holder is part of the variable names too: "local_hp" can't be mistaken for the
            // "global_hp" that the first pass left behind, so the first existence check is
            // meaningful in both passes.
            const std::string hp = prefix + "hp", list = prefix + "list", grid = prefix + "grid";

            EXPECT_EQ(call("exists", {Str(hp.c_str())})->Real(), 0);
            call("set", {Str(hp.c_str()), Num(5)});
            EXPECT_EQ(call("exists", {Str(hp.c_str())})->Real(), 1);
            EXPECT_EQ(call("get", {Str(hp.c_str())})->Real(), 5);

            call("array_set", {Str(list.c_str()), Num(2), Num(9)});
            EXPECT_EQ(call("array_get", {Str(list.c_str()), Num(2)})->Real(), 9);
            call("array2_set", {Str(grid.c_str()), Num(1), Num(3), Str("cell")});
            // The element holds a text here, which shows that arrays are not limited to reals.
            EXPECT_EQ(call("array2_get", {Str(grid.c_str()), Num(1), Num(3)})->Text(), "cell");

            // A negative index names no element: nothing is written and the read gives 0.
            call("array_set", {Str(list.c_str()), Num(-4), Num(1)});
            EXPECT_EQ(call("array_get", {Str(list.c_str()), Num(-4)})->Real(), 0);
            // A negative index is passed over silently, unlike one of 32000 or more, which raises
            // an error.
            EXPECT_FALSE(Runtime_Error_Flag());
        }
    });
}

TEST(MiscGame, IndicesOf32000OrMoreAreReportedAndNothingIsTouched) {
    RunInStep([](CInstance* self) {
        // In the two-dimensional rows just one index is too large, first the second and then the
        // first, so each has to be checked by itself.
        const struct {
            const char* builtin;
            std::vector<double> indices;
        } cases[] = {{"variable_global_array_get", {32000}},
                     {"variable_local_array_get", {40000}},
                     {"variable_global_array2_get", {1, 32000}},
                     {"variable_local_array2_get", {32000, 0}}};
        for (const auto& c : cases) {
            Runtime_Error_ClearFlag();
            // No variable of this name is ever set, so the error has to come from the index and
            // not depend on the array being there.
            std::vector<ScriptValue> args{Str("big")};
            for (double index : c.indices) args.push_back(Num(index));
            const calltest::Call read(c.builtin, std::move(args), self);
            EXPECT_EQ(Runtime_Error_Text(), "Array index >= 32000") << c.builtin;
            EXPECT_FALSE(Runtime_Error_CapturedFatal());
            // A refused read gives undefined, which sets it apart from the 0 read at a negative
            // index.
            EXPECT_EQ(read.Kind(), VALUE_UNDEFINED) << c.builtin;
        }
        Runtime_Error_ClearFlag();
        calltest::Call("variable_global_array_set", {Str("big"), Num(32000), Num(1)}, self);
        EXPECT_TRUE(Runtime_Error_Flag());
        // The refused write must not even create the variable, so the index has to be checked
        // before the array is made.
        EXPECT_EQ(calltest::Call("variable_global_exists", {Str("big")}, self).Real(), 0);
    });
}

}  // namespace
