// The frame and the room changes with the compiled test game: the order of the stages, the early
// end of the frame body on a pending room, persistent instances, restart and end of the game,
// and the pacing arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "common/Test_Support.h"
#include "core/Timing_Clock.h"
#include "core/Variable_Names.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "room/Room_Run.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using Log = std::vector<std::string>;

// Leaves the room's own code at its default. A test that needs room code sets it on the returned
// value before putting the room in the game.
RoomSpecNamed Room(std::string name, std::vector<InstanceSpec> instances, int32_t speed = 30, bool persistent = false) {
    RoomSpecNamed room;
    room.name = std::move(name);
    room.instances = std::move(instances);
    room.speed = speed;
    room.persistent = persistent;
    return room;
}

// The log writes an event as object_type_subtype with the instance's id after it. Of these, create
// appears as obj_a_0_0, game start as obj_a_7_2, game end as obj_a_7_3, room start as obj_a_7_4
// and room end as obj_a_7_5.
const std::vector<EventSpec> kRoomEvents = {{ev_create, 0},        {ev_other, ev_game_start}, {ev_other, ev_room_start},
                                            {ev_other, ev_room_end}, {ev_other, ev_game_end}};

// Creation code belongs to its instance: inst_code runs right after the create event of 100001 and
// before 100002 is created. Game start then goes to both instances before the room's code runs,
// and room start comes last. The room's code is logged with id 0 because it runs for no instance
// of the room.
TEST(LoopFrame, StartingRunsCreateCreationCodeGameStartRoomCodeAndRoomStartInThatOrder) {
    GameSpec spec;
    spec.objects = {{"obj_a", kRoomEvents}};
    RoomSpecNamed room = Room("room0", {{0, 0, "obj_a", 100001, "inst_code"}, {0, 0, "obj_a", 100002}});
    room.code = "room_code";
    spec.rooms = {room};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_0_0 100001", "inst_code 100001", "obj_a_0_0 100002", "obj_a_7_2 100001",
                                   "obj_a_7_2 100002", "room_code 0", "obj_a_7_4 100001", "obj_a_7_4 100002"}));
    const std::string console = game.Console();
    for (const char* line : {"Run_Start\n", "**********************************.\nEntering main loop.\n"})
        EXPECT_NE(console.find(line), std::string::npos) << line;
}

// One begin step event prepares a cause for each later stage, so a stage that ran too early, or
// not at all, would change the log. The depths start at 5 and 1; the change to -10 puts obj_a
// below obj_b, and the list as obj_b's step reads it must run 100001, 100002.
TEST(LoopFrame, StagesRunInTheirOrderWithDeferredChangesAfterEach) {
    GameSpec spec;
    spec.objects = {{"obj_a",
                     {{ev_step, ev_step_begin}, {ev_alarm, 0}, {ev_step, 0}, {ev_other, ev_outside}, {ev_step, ev_step_end}},
                     -100,
                     false,
                     5},
                    {"obj_b", {{ev_step, 0}}, -100, false, 1}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}, {0, 0, "obj_b", 100002}})};
    LoopGame game(spec);
    std::vector<int32_t> orderAtStep;
    game.On("obj_a_3_1", [](CInstance* self, CInstance*) {
        // An alarm set to 1 here is due in the alarm stage of the same frame, so obj_a_2_0 is the
        // second entry of the log.
        self->SetAlarm(0, 1);
        self->SetPosition(-50, -50);  // outside the room once motion has run
        self->SetDepth(-10);          // sorted to the head after this stage
    });
    game.On("obj_b_3_0", [&orderAtStep](CInstance*, CInstance*) {
        for (CInstance* i = Room_Current()->active.head; i; i = i->m_pNext) orderAtStep.push_back(i->id);
    });
    ASSERT_TRUE(game.Start());
    // Taking the log empties it, so the entries made while starting do not mix with those of the
    // frame compared below.
    game.TakeLog();
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_1 100001", "obj_a_2_0 100001", "obj_a_3_0 100001", "obj_b_3_0 100002",
                                   "obj_a_7_0 100001", "obj_a_3_2 100001"}));
    EXPECT_EQ(orderAtStep, (std::vector<int32_t>{100001, 100002}));
    EXPECT_EQ(Run_FrameCounter(), 1);
}

// obj_a also has a normal step event, and its absence from the log shows that the stages after the
// begin step were skipped. The switch then runs room end in the old room, creates the new room's
// instance, and runs room start there.
TEST(LoopFrame, APendingRoomEndsTheFrameBodyAndSwitchesRoomsAfterIt) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, ev_step_begin}, {ev_step, 0}, {ev_other, ev_room_end}, {ev_other, ev_room_start}}},
                    {"obj_b", {{ev_create, 0}, {ev_other, ev_room_start}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}}), Room("room1", {{0, 0, "obj_b", 100002}})};
    LoopGame game(spec);
    game.On("obj_a_3_1", [](CInstance*, CInstance*) { New_Room = 1; });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_1 100001", "obj_a_7_5 100001", "obj_b_0_0 100002", "obj_b_7_4 100002"}));
    EXPECT_EQ(Room_CurrentIndex, 1);
    EXPECT_EQ(Run_FrameCounter(), 0);  // the body never reached its end
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(New_Room, NEW_ROOM_NONE);
}

TEST(LoopFrame, APersistentInstanceKeepsItsIdAndVariablesAcrossARoomChange) {
    GameSpec spec;
    spec.objects = {{"obj_keep", {{ev_create, 0}, {ev_step, 0}, {ev_other, ev_room_start}}, -100, true},
                    {"obj_other", {{ev_create, 0}}}};
    spec.rooms = {Room("room0", {{5, 6, "obj_keep", 100001}}), Room("room1", {{0, 0, "obj_other", 100002}})};
    LoopGame game(spec);
    // Slot 0 is written only in the create event and alarm 3 only in the step, so finding both
    // after the switch shows that the instance itself was carried over.
    game.On("obj_keep_0_0", [](CInstance* self, CInstance*) { *self->GetSlot(0) = ScriptValue::FromReal(42); });
    game.On("obj_keep_3_0", [](CInstance* self, CInstance*) {
        // The request is limited to the first room, since this step also runs in the second frame,
        // when room 1 is already the current one. The alarm below is still set in the frame that
        // asks for the change, because a request does not cut the running event short.
        if (Room_CurrentIndex == 0) New_Room = 1;
        self->SetAlarm(3, 7);
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    game.Frames(1);
    // The new room's own instance is created before room start reaches the carried one, and
    // obj_keep gets no second create event.
    EXPECT_EQ(game.TakeLog(), (Log{"obj_keep_3_0 100001", "obj_other_0_0 100002", "obj_keep_7_4 100001"}));
    CInstance* kept = Instance_FindById(100001);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetSlot(0)->real, 42);
    EXPECT_EQ(kept->GetAlarm(3), 7);
    EXPECT_EQ(kept->x, 5);
    EXPECT_EQ(InstancesOf("obj_keep").size(), 1u);
    EXPECT_TRUE(Run_CarriedOver().empty());
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_keep_3_0 100001"}));  // it still runs its events
}

TEST(LoopFrame, AKeptPersistentRoomIsEnteredAgainWithItsInstances) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}, {ev_step, 0}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}}, 30, true), Room("room1", {})};
    LoopGame game(spec);
    game.On("obj_a_3_0", [](CInstance* self, CInstance*) {
        // The room places the instance at x 0, so x 1 on return tells the kept instance from one
        // made afresh from the room's data.
        self->SetPosition(self->x + 1, 0);
        New_Room = 1;
    });
    ASSERT_TRUE(game.Start());
    game.Frames(1);
    EXPECT_EQ(Room_CurrentIndex, 1);
    EXPECT_EQ(Instance_FindById(100001), nullptr);  // left behind in the kept room
    game.TakeLog();
    // Room 1 has no instance that could ask for the way back, so the test switches directly. The
    // log was emptied just before, so it covers the return alone.
    SwitchRoom(0);
    CInstance* back = Instance_FindById(100001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 1);
    EXPECT_TRUE(game.TakeLog().empty());  // no second create event
}

TEST(LoopFrame, RestartEndsTheGameAndStartsTheFirstRoomAgain) {
    GameSpec spec;
    spec.objects = {{"obj_a", kRoomEvents}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}})};
    LoopGame game(spec);
    int32_t restarts = 0;
    game.On("obj_a_7_4", [&restarts](CInstance*, CInstance*) {
        // Room start runs again in the restarted game. Without the counter that second run would
        // ask for another restart, and the frame would end with a request still pending.
        if (restarts++ == 0) New_Room = NEW_ROOM_RESTART_GAME;
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    // Room start asked for the restart while the first room was entered; the first frame acts on it.
    game.Frames(1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_7_5 100001", "obj_a_7_3 100001", "obj_a_0_0 100001", "obj_a_7_2 100001",
                                   "obj_a_7_4 100001"}));
    EXPECT_TRUE(Run_Running);
    EXPECT_EQ(Run_FrameCounter(), 0);
}

// Frames is allowed ten frames but reports one. The end step event is missing from the log, so the
// request also cuts the frame body short, as a pending room does.
TEST(LoopFrame, EndingTheGameStopsTheLoopAfterTheFrame) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, 0}, {ev_step, ev_step_end}, {ev_other, ev_game_end}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}})};
    LoopGame game(spec);
    game.On("obj_a_3_0", [](CInstance*, CInstance*) { New_Room = NEW_ROOM_END_GAME; });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    EXPECT_EQ(game.Frames(10), 1);
    EXPECT_FALSE(Run_Running);
    Run_EndGame();
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_0 100001", "obj_a_7_3 100001"}));
    EXPECT_EQ(Room_Current(), nullptr);
}

// A builtin's fatal error ends the game the way a game end does: after the frame, with the
// game-end events, and never by leaving the process on the spot.
TEST(LoopFrame, ABuiltinsFatalErrorEndsTheGameAfterTheFrameWithItsGameEndEvents) {
    // The resize cases name grid 0, the 2 by 2 grid that the step event creates first, and give it
    // a zero width and a negative height. The game has one room, index 0, so 7 does not exist.
    const struct {
        const char* builtin;
        std::vector<double> args;
        const char* error;
    } cases[] = {
        {"ds_grid_resize", {0, 0, 4}, "Can not resize a grid with a dimension of <=0"},
        {"ds_grid_resize", {0, 3, -1}, "Can not resize a grid with a dimension of <=0"},
        {"room_goto", {7}, "Unexisting room number: 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.builtin);
        GameSpec spec;
        spec.objects = {{"obj_a", {{ev_step, 0}, {ev_other, ev_game_end}}}};
        spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}})};
        LoopGame game(spec);
        // The handler refers to the case by reference, which holds because the game is made and
        // destroyed within one pass of the loop.
        game.On("obj_a_3_0", [&c](CInstance* self, CInstance* other) {
            CallBuiltin("ds_grid_create", self, other, {2, 2});
            CallBuiltin(c.builtin, self, other, c.args);
        });
        ASSERT_TRUE(game.Start());
        game.TakeLog();
        // Declared before the frames and alive to the end of the pass, so it spans the loop and
        // the ending of the game.
        qxtest::ExitTrap trap;
        EXPECT_EQ(game.Frames(10), 1);
        EXPECT_FALSE(Run_Running);
        Run_EndGame();
        EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_0 100001", "obj_a_7_3 100001"}));
        EXPECT_NE(game.Console().find(c.error), std::string::npos) << game.Console();
    }
}

TEST(LoopFrame, AQuitMessageStopsTheLoop) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_step, 0}}}};
    spec.rooms = {Room("room0", {{0, 0, "obj_a", 100001}})};
    LoopGame game(spec);
    game.On("obj_a_3_0", [](CInstance*, CInstance*) { Runner_PostQuit(); });
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(game.Frames(10), 1);
}

TEST(LoopFrame, TheTargetSpeedIsTheRoomSpeedCorrectedToAtLeastOne) {
    GameSpec spec;
    spec.objects = {{"obj_a", {}}};
    spec.rooms = {Room("room0", {}, 45)};
    LoopGame game(spec);
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(Run_TargetSpeed(), 45);
    // Written straight into the room, past any check. The next frame must store the corrected 1 in
    // the room itself, not just pace by it.
    Room_Current()->speed = 0;
    EXPECT_EQ(Run_Frame(), 1);
    EXPECT_EQ(Room_Current()->speed, 1);
}

TEST(LoopTiming, TheFrameWaitIsTheRestOfTheFrameAtMostOneSecond) {
    struct Case {
        int32_t speed;
        int64_t elapsed;
        int64_t wait;
    };
    // Times are in microseconds. At speed 30 a frame is 1000000 / 30 = 33333, less 10000 elapsed
    // leaves 23333. At 60 the frame is 16666, so 20000 elapsed gives 0 and not a negative wait. A
    // clock that went back by 5000000 would give 6000000, which is cut to 1000000. Speed 0 gives
    // the same full second.
    const Case cases[] = {{30, 10000, 23333}, {60, 0, 16666}, {60, 20000, 0},
                          {1, 0, 1000000}, {1, -5000000, 1000000}, {0, 0, 1000000}};
    for (const Case& c : cases) EXPECT_EQ(Run_FrameWait(c.speed, c.elapsed), c.wait) << c.speed << " " << c.elapsed;
}

// At rate 50 each update adds 1000000 / 50 = 20000, so two make 40000, however little real time
// has passed. A paused update adds nothing. Setting the rate to 0 clears the sum, and the rate
// then reads 30 again, as on a new timer.
TEST(LoopTiming, TheGameTimerStepsByItsRateOrFollowsTheClock) {
    CFrameTimer timer;
    EXPECT_EQ(timer.GetRate(), 30);
    timer.SetRate(50);
    timer.Update();
    timer.Update();
    EXPECT_EQ(timer.LastDelta(), 20000);
    EXPECT_EQ(timer.Accumulated(), 40000);
    EXPECT_EQ(timer.GetRate(), 50);
    timer.SetPaused(true);
    timer.Update();
    EXPECT_EQ(timer.Accumulated(), 40000);
    timer.SetRate(0);
    EXPECT_EQ(timer.Accumulated(), 0);
    EXPECT_EQ(timer.GetRate(), 30);
}

}  // namespace
