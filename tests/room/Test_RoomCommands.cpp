// The room and game requests as scripts make them: what each leaves pending, and the fatal
// errors at the ends of the room order.
#include "room/Test_RoomSupport.h"

#include "room/Command_Room.h"
#include "runner/Runner_Loop.h"

namespace roomtest {
namespace {

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*);

// Every test starts with three rooms at indices 0 to 2, and the room order is set to the same
// sequence after the load, so "next" and "previous" are simply one up and one down.
class RoomCommandTest : public RoomTest {
protected:
    RoomCommandTest() {
        qxwriter::RoomInfo room;
        std::vector<std::optional<qxwriter::RoomInfo>> rooms;
        for (const char* name : {"first", "middle", "last"}) {
            room.name = name;
            rooms.push_back(room);
        }
        EXPECT_EQ(Load(rooms), "");
        Room_LoadOrder({0, 1, 2});
    }

    // Runs a routine with one real argument; its real answer (0 when it answers nothing).
    static double Run(Routine routine, double argument = 0) {
        // The result starts undefined, so a routine that leaves it alone gives 0 here and not a
        // stale number. The routines are called directly, with null for both instances.
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        ScriptValue arg = ScriptValue::FromReal(argument);
        routine(result, nullptr, nullptr, 1, &arg);
        return result.Kind() == VALUE_REAL ? result.real : 0;
    }
};

TEST_F(RoomCommandTest, RequestsSetThePendingRoomAndLeavingTheOrderIsFatal) {
    struct Case {
        const char* what;
        int32_t current;
        Routine routine;
        double argument;
        int32_t pending;
        const char* fatal;  // null: no error
    };
    // A room number is cut to a whole one, so 2.7 goes to room 2, not 3. A request that cannot be
    // met leaves NEW_ROOM_ABORT pending along with its error.
    const Case cases[] = {
        {"next", 0, F_RoomGotoNext, 0, 1, nullptr},
        {"previous", 1, F_RoomGotoPrevious, 0, 0, nullptr},
        {"next after the last", 2, F_RoomGotoNext, 0, NEW_ROOM_ABORT, "Moving to next room after the last room."},
        {"previous before the first", 0, F_RoomGotoPrevious, 0, NEW_ROOM_ABORT,
         "Moving to previous room before the first room."},
        {"restart", 1, F_RoomRestart, 0, 1, nullptr},
        {"goto", 0, F_RoomGoto, 2.7, 2, nullptr},
        {"goto a missing room", 0, F_RoomGoto, 7, NEW_ROOM_ABORT, "Unexisting room number: 7"},
        {"end", 1, F_GameEnd, 0, NEW_ROOM_END_GAME, nullptr},
        {"restart the game", 1, F_GameRestart, 0, NEW_ROOM_RESTART_GAME, nullptr},
    };
    for (const Case& c : cases) {
        // The pending room, the current room and the error flag are globals, so they are set anew
        // for each case to keep one request from showing in the next.
        New_Room = NEW_ROOM_NONE;
        Room_CurrentIndex = c.current;
        Runtime_Error_ClearFlag();
        Run(c.routine, c.argument);
        EXPECT_EQ(New_Room, c.pending) << c.what;
        EXPECT_EQ(Runtime_Error_Flag(), c.fatal != nullptr) << c.what;
        if (!c.fatal) continue;
        EXPECT_TRUE(Runtime_Error_CapturedFatal()) << c.what;
        // Searched for as a part, so other text around the message does not matter.
        EXPECT_NE(Runtime_Error_Text().find(c.fatal), std::string::npos) << c.what;
    }
}

TEST_F(RoomCommandTest, NeighboursInTheOrderAreMinusOneAtTheEndsAndForMissingRooms) {
    struct Case {
        double room;
        double previous, next;
    };
    // Rooms 9 and -1 are not in the order, so both neighbours are -1, the same answer as past
    // either end.
    const Case cases[] = {{0, -1, 1}, {1, 0, 2}, {2, 1, -1}, {9, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run(F_RoomPrevious, c.room), c.previous) << c.room;
        EXPECT_EQ(Run(F_RoomNext, c.room), c.next) << c.room;
    }
}

}  // namespace
}  // namespace roomtest
