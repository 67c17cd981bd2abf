// The room table, the room order, rooms made at run time and the room builtins.
#include "room/Test_RoomSupport.h"

#include "instance/Instance_IdMap.h"
#include "room/Function_Room.h"

namespace roomtest {
namespace {

using qxwriter::RoomInfo;

// Exercises the room table through its builtins: rooms made by Named go through Load into the
// table, builtins are invoked by name with Call, and the outcome is read from Room_Data.
// Room_RegisterBuiltins has to run before the first Call, which looks its function up by name.
// Where records matter, a room is also entered with CreateFromTemplate, since a table entry holds
// records and not live instances. Ids come from shared counters, which tests set first when they
// expect exact values. Named numbers its instances from 100001.
RoomInfo Named(const std::string& name, int32_t instances = 0) {
    RoomInfo room;
    room.name = name;
    for (int32_t i = 0; i < instances; ++i) room.instances.push_back({i, i, 0, 100001 + i});
    return room;
}

TEST_F(RoomTest, TheOrderIsWalkedByItsEntries) {
    Room_LoadOrder({3, 1, 4, 0});
    struct Case {
        int32_t room, previous, next;
    };
    const Case cases[] = {
        {1, 3, 4},  // inside the order
        {0, 4, 1},  // the last: no next entry holds it after
        {3, 4, 1},  // the first: no previous entry holds it before
        {9, 4, 1},  // missing: the second-to-last and the second entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
    }
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 0);
    // With a single entry there is no second or second-to-last one to fall back on, so both
    // directions answer -1.
    Room_LoadOrder({2});
    EXPECT_EQ(Room_Previous(2), -1);
    EXPECT_EQ(Room_Next(2), -1);
    Room_LoadOrder({});
    EXPECT_EQ(Room_First(), -1);
}

TEST_F(RoomTest, AddedRoomsAreNamedAfterTheirIndex) {
    ASSERT_EQ(Load({Named("a"), Named("b"), Named("c"), Named("d"), Named("e")}), "");
    Room_RegisterBuiltins(false);
    // The five loaded rooms take indices 0 to 4, so the new one is 5, and its name is built from
    // that number.
    EXPECT_EQ(Call("room_add").real, 5);
    EXPECT_EQ(Call("room_get_name", Reals({5})).text, "__newroom5");
    EXPECT_EQ(Call("room_name", Reals({6})).text, "<undefined>");
    EXPECT_EQ(Room_Find("__newroom5"), 5);
    const CRoom& added = *Room_Data(5);
    EXPECT_TRUE(added.hasRecord && added.ownsRecord && added.hasTileList);
    // The generated name is kept by the table; the room's own name field stays empty.
    EXPECT_EQ(added.name, "");
    EXPECT_EQ(Call("room_exists", Reals({5})).real, 1);
    EXPECT_EQ(Call("room_exists", Reals({-1})).real, 0);
}

TEST_F(RoomTest, ADuplicateOwnsItsRecordsAndCreatesTheirInstances) {
    ASSERT_EQ(Load({Named("source", 3)}), "");
    Room_SetNextInstanceId(100100);
    Room_RegisterBuiltins(false);
    const int32_t copy = int32_t(Call("room_duplicate", Reals({0})).real);
    ASSERT_EQ(copy, 1);
    // Adds to the source after the copy was made. The copy still has three records below, which
    // shows that the two share no list.
    EXPECT_EQ(Call("room_instance_add", Reals({0, 5.9, -2.5, 1})).real, 100101);
    // Coordinates are cut towards zero: 5.9 becomes 5 and -2.5 becomes -2.
    EXPECT_EQ(Room_Data(0)->instanceRecords.back().x, 5);
    EXPECT_EQ(Room_Data(0)->instanceRecords.back().y, -2);
    EXPECT_EQ(Room_Data(copy)->instanceRecords.size(), 3u);

    CRoom entered;
    entered.CreateFromTemplate(Room_Data(copy), true);
    EXPECT_EQ(Ids(entered.active), (std::vector<int32_t>{100001, 100002, 100003}));
    // A missing source answers -1 and adds no room, so the count stays at 2.
    EXPECT_EQ(Call("room_duplicate", Reals({7})).real, -1);
    EXPECT_EQ(Room_Number(), 2);
}

TEST_F(RoomTest, AnAssignedRoomBecomesACopyOfItsSource) {
    RoomInfo source = Named("source", 2);
    source.width = 1000;
    ASSERT_EQ(Load({Named("target"), source}), "");
    Room_RegisterBuiltins(false);
    // Room 3 does not exist, which raises an error that is not fatal.
    Call("room_assign", Reals({0, 3}));
    EXPECT_NE(Runtime_Error_Text().find("Error assigning a room."), std::string::npos);
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    // Without this the flag from the failed call would still be set when the next one is checked.
    Runtime_Error_ClearFlag();

    const CRoom* before = Room_Data(0);
    Call("room_assign", Reals({0, 1}));
    EXPECT_FALSE(Runtime_Error_Flag());
    const CRoom& assigned = *Room_Data(0);
    // Assigning puts a new object in the table, so a pointer or reference obtained from Room_Data
    // earlier must not be used after room_assign. Here the old one serves only for comparing
    // addresses.
    EXPECT_NE(&assigned, before);
    EXPECT_STREQ(Room_Name(0), "target");
    EXPECT_EQ(assigned.width, 1000);
    EXPECT_EQ(assigned.active.count, 0);  // no live instances in a resource
    CRoom entered;
    entered.CreateFromTemplate(&assigned, true);
    EXPECT_EQ(entered.active.count, 2);
}

TEST_F(RoomTest, SettersChangeTheResourceAndIgnoreMissingRoomsAndSlots) {
    ASSERT_EQ(Load({Named("r")}), "");
    Room_RegisterBuiltins(false);
    Call("room_set_width", Reals({0, 320}));
    Call("room_set_height", Reals({0, 240}));
    Call("room_set_caption", {ScriptValue::FromReal(0), Text("Hello")});
    Call("room_set_code", {ScriptValue::FromReal(0), Text("x = 1")});
    Call("room_set_persistent", Reals({0, 1}));
    Call("room_set_background_colour", Reals({0, 0xFF00FF, 0}));
    Call("room_set_background", Reals({0, 2, 1, 1, 0, 10, 20, 0, 1, 1.5, -1, 0.5}));
    // Slot 8 does not exist; the call has to pass without an error, as the flag check at the end
    // confirms.
    Call("room_set_background", Reals({0, 8, 1, 1, 0, 10, 20, 0, 1, 1.5, -1, 0.5}));
    Call("room_set_view", Reals({0, 7, 1, 1.5, 2, 300, 200, 4, 5, 600, 400, 8, 9, 10, 11, 0}));
    Call("room_set_view_enabled", Reals({0, 1}));
    Call("room_set_width", Reals({4, 1}));  // no room: nothing

    const CRoom& room = *Room_Data(0);
    EXPECT_EQ(room.width, 320);
    EXPECT_EQ(room.height, 240);
    EXPECT_EQ(room.caption, "Hello");
    EXPECT_EQ(room.creationCodeText, "x = 1");
    EXPECT_TRUE(room.persistent);
    EXPECT_EQ(room.colour, 0xFF00FFu);
    EXPECT_FALSE(room.showColour);
    // The scales of 1 and the white blend are defaults, as the call has no arguments for them.
    EXPECT_EQ(room.backgrounds[2], (RoomBackground{true, true, 0, 10, 20, false, true, 1.5f, -1, 1, 1, 0xFFFFFF, 0.5f}));
    EXPECT_EQ(room.views[7], (RoomView{true, 1.5f, 2, 300, 200, 4, 5, 600, 400, 0, 8, 9, 10, 11, 0, -1, -1}));
    EXPECT_TRUE(room.viewsEnabled);
    EXPECT_FALSE(Runtime_Error_Flag());
}

TEST_F(RoomTest, TileRecordsNeedABackgroundAndTakeTheNextTileIds) {
    ASSERT_EQ(Load({Named("r")}), "");
    Room_SetNextTileId(10000000);
    Room_RegisterBuiltins(false);
    EXPECT_EQ(Call("room_tile_add", Reals({0, 0, 1, 2, 3, 4, 5, 6, 7})).real, 10000001);
    struct Case {
        double alpha;
        uint32_t colour;
    };
    // The alpha is clamped to 0..1, scaled by 255 and cut to a whole number for the top byte: 0.5
    // gives 127.5 and so 0x7F, while 1.5 gives 0xFF and -1 gives 0.
    const Case cases[] = {{1.5, 0xFFFFFFFF}, {0.5, 0x7FFFFFFF}, {-1, 0x00FFFFFF}};
    for (const Case& c : cases) {
        Call("room_tile_add_ext", Reals({0, 0, 1, 2, 3, 4, 5, 6, 7, 2, 3, c.alpha}));
        EXPECT_EQ(Room_Data(0)->tileRecords.back().colour, c.colour) << c.alpha;
    }
    const RoomTileRecord& tile = Room_Data(0)->tileRecords.back();
    // One plain add and three extended ones came before, each taking the counter plus one.
    EXPECT_EQ(tile.id, 10000004);
    EXPECT_EQ(tile.x, 5);
    EXPECT_EQ(tile.depth, 7);
    EXPECT_EQ(tile.xscale, 2);

    // The fixture offers only background 0, so index 3 is refused.
    EXPECT_EQ(Call("room_tile_add", Reals({0, 3, 1, 2, 3, 4, 5, 6, 7})).real, -1);
    EXPECT_NE(Runtime_Error_Text().find("Background does not exist."), std::string::npos);
    EXPECT_EQ(Call("room_tile_add", Reals({5, 0, 1, 2, 3, 4, 5, 6, 7})).real, -1);
    // The refused calls used up no tile id.
    EXPECT_EQ(Room_NextTileId, 10000004);

    Call("room_tile_clear", Reals({0}));
    EXPECT_TRUE(Room_Data(0)->tileRecords.empty());
    EXPECT_EQ(Call("room_instance_add", Reals({3, 0, 0, 0})).real, -1);
}

TEST_F(RoomTest, TheCameraQueryBelongsToTheNewerFormat) {
    ASSERT_EQ(Load({Named("r")}), "");
    Room_RegisterBuiltins(false);
    int32_t id = -1;
    EXPECT_FALSE(Code_Function_Find("room_get_camera", id));
    // Clears the registered functions so that the second registration starts afresh with the newer
    // format's set.
    Code_Function_Free();
    Room_RegisterBuiltins(true);
    // An existing slot without a camera answers -1, the same as the missing slot and the missing
    // room below, so the result does not tell these cases apart.
    EXPECT_EQ(Call("room_get_camera", Reals({0, 0})).real, -1);
    EXPECT_EQ(Call("room_get_camera", Reals({0, 8})).real, -1);
    EXPECT_EQ(Call("room_get_camera", Reals({2, 0})).real, -1);
}

}  // namespace
}  // namespace roomtest
