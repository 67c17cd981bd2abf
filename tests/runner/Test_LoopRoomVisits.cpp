// Walking the room order with the room requests in a running game: a kept room shows its active
// and deactivated instances again, a room that is not kept starts afresh, and asking for a room
// past the last one stops the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Test_LoopGame.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "room/Command_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"
#include "runner/Runner_Loop.h"

namespace {

using namespace looptest;
using Log = std::vector<std::string>;
using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);

void Request(Routine routine) {
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    routine(result, nullptr, nullptr, 0, nullptr);
}

std::vector<int32_t> Ids(const InstanceList& list) {
    std::vector<int32_t> ids;
    for (CInstance* i = list.head; i; i = i->m_pNext) ids.push_back(i->id);
    return ids;
}

TEST(LoopRoomVisits, AKeptRoomReturnsWithItsListsAndTheEndOfTheOrderStopsTheGame) {
    GameSpec spec;
    spec.objects = {{"obj_a", {{ev_create, 0}, {ev_step, 0}}}};
    RoomSpecNamed kept{"room_kept", 30, true, "", {{0, 0, "obj_a", 100001}, {0, 0, "obj_a", 100002}}};
    RoomSpecNamed passing{"room_passing", 30, false, "", {{0, 0, "obj_a", 100003}}};
    RoomSpecNamed last;
    last.name = "room_last";
    spec.rooms = {kept, passing, last};
    LoopGame game(spec);
    int32_t visits = 0;
    game.On("obj_a_3_0", [&](CInstance* self, CInstance*) {
        if (self->id == 100001 && visits++ == 0) {
            CInstance* sleeper = Instance_FindById(100002);
            sleeper->deactivated = true;
            InstanceArray::AddUnique(ActivationChangeList(), sleeper);
            Request(F_RoomGotoNext);
        } else if (self->id == 100003) {
            Request(F_RoomGotoPrevious);
        } else if (self->id == 100001) {
            Request(F_RoomGotoNext);
        }
    });
    ASSERT_TRUE(game.Start());
    game.TakeLog();
    EXPECT_EQ(Room_Find("room_passing"), 1);
    EXPECT_EQ(Room_NextTileId, 10000000);  // seeded by the header

    game.Frames(1);
    EXPECT_EQ(Room_CurrentIndex, 1);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_0 100001", "obj_a_0_0 100003"}));

    game.Frames(1);
    EXPECT_EQ(Room_CurrentIndex, 0);
    EXPECT_EQ(Ids(Room_Current()->active), (std::vector<int32_t>{100001}));
    EXPECT_EQ(Ids(Room_Current()->deactivated), (std::vector<int32_t>{100002}));
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_0 100003"}));  // no create event on the way back

    game.Frames(1);
    EXPECT_EQ(Room_CurrentIndex, 1);
    EXPECT_EQ(game.TakeLog(), (Log{"obj_a_3_0 100001", "obj_a_0_0 100003"}));  // made afresh

    Room_CurrentIndex = 2;
    Request(F_RoomGotoNext);
    EXPECT_EQ(New_Room, NEW_ROOM_ABORT);
    EXPECT_NE(game.Console().find("Moving to next room after the last room."), std::string::npos);
}

}  // namespace
