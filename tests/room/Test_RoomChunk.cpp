// The "ROOM" reader: rooms, names and records from a writer-built chunk, the flag and version
// rules, and damaged chunks refused as a whole.
#include "room/Test_RoomSupport.h"

#include "physics/Physics_Services.h"

namespace roomtest {
namespace {

using qxwriter::RoomInfo;

// The other fields keep RoomInfo's defaults. The first test relies on this for the height of 480,
// which it never sets.
RoomInfo Named(const std::string& name) {
    RoomInfo room;
    room.name = name;
    return room;
}

TEST_F(RoomTest, SeveralRoomsLoadWithTheirNamesSettingsSlotsAndRecords) {
    RoomInfo first = Named("room_first");
    first.caption = "Welcome";
    first.width = 800;
    first.speed = 60;
    first.persistent = true;
    first.colour = 0x123456;
    first.showColour = false;
    first.backgrounds = {{true, false, 0, 4, 5, false, true, 2, -3, true}, {true, true, 7, 0, 0, true, true, 0, 0, true}};
    first.views = {{true, 10, 20, 300, 200, 1, 2, 600, 400, 5, 6, 7, 8, 1}};
    first.instances = {{16, 32, 1, 100007, -1, 2, 0.5f, 0x80FF00FF, 45}, {0, 0, -1, 100008}};
    first.tiles = {{1, 2, 0, 3, 4, 5, 6, 1000, 10000005, 1, 1, 0x40ABCDEF}};
    RoomInfo second = Named("room_second");
    second.width = 320;
    second.height = 200;
    // The empty entry keeps its slot, so the second room loads at index 2 and index 1 answers as
    // missing.
    EXPECT_EQ(Load({first, std::nullopt, second}), "");

    ASSERT_EQ(Room_Number(), 3);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_STREQ(Room_Name(1), "<undefined>");
    EXPECT_STREQ(Room_Name(2), "room_second");
    EXPECT_EQ(Room_Find("room_second"), 2);
    // Room names are looked up case-sensitively, as path names are.
    EXPECT_EQ(Room_Find("Room_second"), -1);

    const CRoom& room = *Room_Data(0);
    EXPECT_EQ(room.caption, "Welcome");
    EXPECT_EQ(room.width, 800);
    EXPECT_EQ(room.height, 480);
    EXPECT_EQ(room.speed, 60);
    EXPECT_TRUE(room.persistent);
    EXPECT_EQ(room.colour, 0x123456u);
    EXPECT_FALSE(room.showColour);
    // Background 0 is 320 x 200 and stretched over 800 x 480; background 7 does not exist.
    RoomBackground stretched{true, false, 0, 4, 5, false, true, 2, -3, 2.5f, 2.4f, 0xFFFFFF, 1};
    // The reader works out the stretch from the sizes: 800 / 320 = 2.5 across and 480 / 200 = 2.4
    // down.
    EXPECT_EQ(room.backgrounds[0], stretched);
    // Stretching is asked for here too, but without an existing background there is no size to
    // divide by, so the scale stays 1 while the index 7 is kept.
    EXPECT_EQ(room.backgrounds[1].xscale, 1);
    EXPECT_EQ(room.backgrounds[1].index, 7);
    // A slot beyond the two written ones holds a default background.
    EXPECT_EQ(room.backgrounds[2], RoomBackground{});
    RoomView view{true, 10, 20, 300, 200, 1, 2, 600, 400, 0, 5, 6, 7, 8, 1, -1, -1};
    // The loaded view has three values that the written one lacks: the 0 after the port size and
    // the two -1 at the end.
    EXPECT_EQ(room.views[0], view);
    ASSERT_EQ(room.instanceRecords.size(), 2u);
    EXPECT_EQ(room.instanceRecords[0].id, 100007);
    EXPECT_EQ(room.instanceRecords[0].colour, 0x80FF00FFu);
    EXPECT_EQ(room.instanceRecords[0].rotation, 45);
    ASSERT_EQ(room.tileRecords.size(), 1u);
    EXPECT_EQ(room.tileRecords[0].id, 10000005);
    EXPECT_EQ(room.tileRecords[0].depth, 1000);
    EXPECT_TRUE(room.hasTileList);
    EXPECT_EQ(Room_Data(2)->caption, "");
}

TEST_F(RoomTest, RecordFlagsSetViewsAndClearing) {
    struct Case {
        uint16_t flags;
        bool views, clearViewBackground, clearDisplay;
    };
    // Bit 1 turns the views on and bit 2 clears the view background. Bit 4 works the other way
    // round and turns the clearing of the display off, so flags 0 clear it and flags 7 do not.
    const Case cases[] = {
        {0, false, false, true}, {1, true, false, true}, {2, false, true, true}, {4, false, false, false}, {7, true, true, false}};
    for (const Case& c : cases) {
        RoomInfo room = Named("r");
        room.flags = c.flags;
        ASSERT_EQ(Load({room}), "");
        // Fetched again after each load, because every load brings in a new set of rooms.
        const CRoom& read = *Room_Data(0);
        EXPECT_EQ(read.viewsEnabled, c.views) << c.flags;
        EXPECT_EQ(read.clearViewBackground, c.clearViewBackground) << c.flags;
        EXPECT_EQ(read.clearDisplay, c.clearDisplay) << c.flags;
    }
}

TEST_F(RoomTest, PhysicsWordsAreReadFromVersionSixOn) {
    RoomInfo room = Named("r");
    room.physics = true;
    room.gravityX = -2.7f;
    room.gravityY = 9.8f;
    room.pixelsToMetres = 0.25f;
    // The first value is the format version. In version 5 the same room loads without physics and
    // gets no world.
    ASSERT_EQ(Load({room}, {5, false, 0}), "");
    EXPECT_FALSE(Room_Data(0)->physics);
    EXPECT_EQ(Room_Data(0)->physicsWorld, nullptr);

    ASSERT_EQ(Load({room}, {6, false, 0}), "");
    const CRoom& read = *Room_Data(0);
    EXPECT_TRUE(read.physics);
    // The room's own gravity is cut towards zero: -2.7 becomes -2, where rounding down would give
    // -3, and 9.8 becomes 9.
    EXPECT_EQ(read.gravityX, -2);
    EXPECT_EQ(read.gravityY, 9);
    ASSERT_NE(read.physicsWorld, nullptr);
    EXPECT_EQ(read.physicsWorld->m_pixelToMetre, 0.25f);
    // The world steps at the room's speed in the older format and keeps the gravity's fractions.
    EXPECT_EQ(read.physicsWorld->m_updateSpeed, read.speed);
    EXPECT_EQ(read.physicsWorld->World().GetGravity().x, -2.7f);
    EXPECT_EQ(read.physicsWorld->World().GetGravity().y, 9.8f);
}

TEST_F(RoomTest, AnEmptyInstanceListIsDroppedFromTheRecordToo) {
    ASSERT_EQ(Load({Named("r")}), "");
    // The body starts with the room count, so the word at + 4 is the offset of the first room's
    // record.
    const uint32_t record = qxtest::U32At(image_, qxtest::ChunkBodyAt(image_, "ROOM") + 4);
    // The word at record + 48 leads to the instance list. It is read from the image after the
    // load, so 0 here is what the load leaves behind.
    EXPECT_EQ(qxtest::U32At(image_, record + 48), 0u);
    CRoom copy;
    // A room built from this template must cope with the absent list and end up with no instances
    // and no creation ids.
    copy.CreateFromTemplate(Room_Data(0), true);
    EXPECT_EQ(copy.active.count, 0);
    EXPECT_TRUE(copy.creationIds.empty());
}

// The image offset of the first room's record.
uint32_t RecordAt(const std::vector<uint8_t>& image, uint32_t body) { return qxtest::U32At(image, body + 4); }

TEST_F(RoomTest, ADamagedChunkFailsTheLoadAndLeavesNoRooms) {
    using Patch = void (*)(std::vector<uint8_t>&, uint32_t);
    struct Case {
        const char* what;
        Patch patch;
    };
    // Each patch changes one word. The word before the body is the chunk's length, so body +
    // length - 20 leaves a record just 20 bytes, although its fields reach past offset 52.
    const Case cases[] = {
        {"a room count the chunk cannot hold", [](std::vector<uint8_t>& image, uint32_t body) { qxtest::PutU32(image, body, 0x40000000); }},
        {"a record outside the chunk", [](std::vector<uint8_t>& image, uint32_t body) { qxtest::PutU32(image, body + 4, 8); }},
        {"a record past the image", [](std::vector<uint8_t>& image, uint32_t body) { qxtest::PutU32(image, body + 4, 0xFFFFFFF0); }},
        {"a record cut by the chunk's end",
         [](std::vector<uint8_t>& image, uint32_t body) { qxtest::PutU32(image, body + 4, body + qxtest::U32At(image, body - 4) - 20); }},
        {"a list outside the chunk",
         [](std::vector<uint8_t>& image, uint32_t body) { qxtest::PutU32(image, RecordAt(image, body) + 40, 4); }},
        {"an instance count the chunk cannot hold",
         [](std::vector<uint8_t>& image, uint32_t body) {
             // Two steps lead to the count: the record's word at + 48 gives the list, and the list
             // begins with its count.
             qxtest::PutU32(image, qxtest::U32At(image, RecordAt(image, body) + 48), 0x10000000);
         }},
        {"an instance record outside the chunk",
         [](std::vector<uint8_t>& image, uint32_t body) {
             // The list is a count followed by record offsets, so list + 4 is the offset of the
             // first instance, aimed here at 8 bytes before the image's end.
             const uint32_t list = qxtest::U32At(image, RecordAt(image, body) + 48);
             qxtest::PutU32(image, list + 4, uint32_t(image.size()) - 8);
         }},
        {"a tile list past the image",
         [](std::vector<uint8_t>& image, uint32_t body) { qxtest::PutU32(image, RecordAt(image, body) + 52, 0xFFFFFFFF); }},
    };
    RoomInfo room = Named("r");
    // One instance is needed so that there is a list for the two instance cases to damage.
    room.instances = {{1, 2, 0, 100001}};
    for (const Case& c : cases) {
        EXPECT_NE(Load({room}, {15, false, 0}, c.patch), "") << c.what;
        EXPECT_EQ(Room_Number(), 0) << c.what;
    }
    // A room has eight background slots. Nine make the load fail, while eight load, which also
    // shows that the failures before do not block a later load.
    room.backgrounds.resize(9);
    EXPECT_NE(Load({room}), "") << "nine background slots";
    room.backgrounds.resize(8);
    EXPECT_EQ(Load({room}), "");
}

}  // namespace
}  // namespace roomtest
