// The room record of a saved game: a room written into a buffer reads back equal, and a record
// cut short or counting more than it holds is refused.
#include "room/Test_RoomSupport.h"

#include <memory>

#include "data/Buffer_Core.h"
#include "data/Buffer_Record.h"
#include "instance/Instance_IdMap.h"

namespace roomtest {
namespace {

// Checks the saved form of a room by writing one, reading the bytes back and comparing. Dressed
// builds the source, Written serialises a room into a fresh buffer, and Holding wraps bytes, whole
// or damaged, for CRoom::Deserialise. Rooms are compared through their bytes, so a field the
// record carries is covered without being named. The source has to be destroyed before the read,
// because its instances hold the same ids in the shared id map.
class RoomRecordTest : public RoomTest {
protected:
    // A room with every part of the record filled in.
    std::unique_ptr<CRoom> Dressed() {
        auto room = std::make_unique<CRoom>();
        room->caption = "Cave";
        room->width = 1024;
        room->speed = 45;
        room->persistent = true;
        room->colour = 0xFFEEDDCC;
        room->creationCodeText = "score = 0";
        room->clearDisplay = true;
        // Several values depend on the slot, so a record that mixed slots up would show: slot 3
        // gets x 0.75 and blend 0x030609, and slot 2 gets surface id 1.
        for (int32_t i = 0; i < ROOM_SLOT_COUNT; ++i) {
            room->backgrounds[i].index = i;
            room->backgrounds[i].x = 0.25f * float(i);
            room->backgrounds[i].blend = 0x010203u * uint32_t(i);
            room->views[i].xview = 10.75f;
            room->views[i].object = 100 + i;
            room->views[i].surfaceId = i - 1;
            room->views[i].angle = 12.5f;
        }
        room->viewsEnabled = true;
        RoomTile tile;
        tile.id = 7;
        tile.x = 3.5f;
        tile.blend = 0xABCDEF;
        room->tiles = {tile, tile};
        // The ids run downwards, 7 then 3, so a reader that sorted or renumbered the tiles would
        // be caught.
        room->tiles[1].id = 3;
        // A new instance takes the counter plus one, so the three made below are 100001, 100002
        // and 100003.
        Room_SetNextInstanceId(100000);
        room->CreateInstance(5, 6, 0)->SetAlarm(3, 9);
        room->CreateInstanceAtDepth(7, 8, -4, 1);
        room->CreateInstance(9, 9, 1)->deactivated = true;
        // Setting the flag moves nothing by itself; this call puts 100003 on the deactivated list,
        // so that the record has entries in both lists.
        room->UpdateActiveLists();
        return room;
    }

    static std::vector<uint8_t> Bytes(IBuffer& buffer) {
        // Stops at the used size, so spare capacity in a growing buffer never enters a comparison.
        return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.m_usedSize);
    }
    static std::vector<uint8_t> Written(CRoom& room) {
        IBuffer buffer;
        room.Serialise(&buffer);
        return Bytes(buffer);
    }
    // A buffer holding `bytes`, its cursor at the start.
    static std::unique_ptr<IBuffer> Holding(const std::vector<uint8_t>& bytes) {
        auto buffer = std::make_unique<IBuffer>();
        buffer->WriteData(bytes.data(), 1, int32_t(bytes.size()));
        buffer->Seek(0, 0);
        return buffer;
    }
};

TEST_F(RoomRecordTest, ARoomWrittenIntoABufferReadsBackEqual) {
    std::unique_ptr<CRoom> source = Dressed();
    const std::vector<uint8_t> bytes = Written(*source);
    source.reset();  // its instances leave the id map
    // A value unrelated to the tile ids 7 and 3, so the check below can show that reading tiles
    // leaves the counter alone.
    Room_SetNextTileId(500);

    auto buffer = Holding(bytes);
    CRoom read;
    ASSERT_TRUE(read.Deserialise(buffer.get(), true));
    // Nothing may be left over: the reader has to consume exactly what the writer produced.
    EXPECT_EQ(BufferRecordReader(buffer.get()).Remaining(), 0u);
    // Writing the room again compares the whole record, while the checks below pin single values
    // and the rounding.
    EXPECT_EQ(Written(read), bytes);

    EXPECT_EQ(read.caption, "Cave");
    EXPECT_EQ(read.colour, 0xFFEEDDCCu);
    EXPECT_EQ(read.views[2].xview, 10.0f);  // views travel as whole numbers
    EXPECT_EQ(read.views[2].surfaceId, 1);
    EXPECT_EQ(read.backgrounds[3].blend, 0x030609u);
    ASSERT_EQ(read.tiles.size(), 2u);
    EXPECT_EQ(read.tiles[0].id, 7);
    EXPECT_EQ(read.tiles[1].id, 3);
    EXPECT_EQ(Room_NextTileId, 500);
    // 100002 comes first because its depth of -4 was given at creation; the order survives the
    // round trip.
    EXPECT_EQ(Ids(read.active), (std::vector<int32_t>{100002, 100001}));
    EXPECT_EQ(Ids(read.deactivated), (std::vector<int32_t>{100003}));
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100001)->GetAlarm(3), 9);
    EXPECT_EQ(Instance_FindById(100003), read.deactivated.head);
    // Not saved: the clearing flags, physics, records and creation ids.
    EXPECT_FALSE(read.clearDisplay);
    EXPECT_EQ(read.physicsWorld, nullptr);
    EXPECT_FALSE(read.hasRecord);
}

// With false as the second argument the instances are made and listed but not registered.
// Resetting the source matters here, since its own 100001 would otherwise still be found.
TEST_F(RoomRecordTest, ARoomThatIsNotCurrentKeepsItsInstancesOutOfTheIdMap) {
    std::unique_ptr<CRoom> source = Dressed();
    const std::vector<uint8_t> bytes = Written(*source);
    source.reset();
    auto buffer = Holding(bytes);
    CRoom read;
    ASSERT_TRUE(read.Deserialise(buffer.get(), false));
    EXPECT_EQ(read.active.count, 2);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(RoomRecordTest, ARecordCutShortIsRefusedAtEveryLength) {
    std::unique_ptr<CRoom> source = Dressed();
    const std::vector<uint8_t> bytes = Written(*source);
    source.reset();
    // Runs from an empty buffer to one byte short of the full record, so a cut inside any field is
    // tried.
    for (size_t keep = 0; keep < bytes.size(); ++keep) {
        auto buffer = Holding(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(keep)));
        CRoom read;
        EXPECT_FALSE(read.Deserialise(buffer.get(), false)) << keep;
    }
}

TEST_F(RoomRecordTest, CountsBeyondTheBytesLeftAreRefused) {
    CRoom empty;
    const std::vector<uint8_t> bytes = Written(empty);
    // The tile count is the first word after the caption, settings and slots; the instance
    // counts are the two words after it.
    const size_t tileCount = bytes.size() - 12;
    // An empty room's record ends in these three four-byte counts, with no entries behind them.
    for (size_t at : {tileCount, tileCount + 4, tileCount + 8}) {
        // The largest signed value, a value that is -1 when read as signed, and the smallest count
        // that already promises an entry the record lacks.
        for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 1u}) {
            std::vector<uint8_t> damaged = bytes;
            qxtest::PutU32(damaged, at, count);
            auto buffer = Holding(damaged);
            CRoom read;
            EXPECT_FALSE(read.Deserialise(buffer.get(), false)) << at << " " << count;
        }
    }
}

TEST_F(RoomRecordTest, ARoomWithPhysicsIsAFatalErrorButStillWritten) {
    CRoom room;
    room.physics = true;
    const std::vector<uint8_t> bytes = Written(room);
    EXPECT_TRUE(Runtime_Error_CapturedFatal());
    EXPECT_NE(Runtime_Error_Text().find("game_save unavailable for rooms using physics"), std::string::npos);
    // Equal bytes show that the physics setting itself leaves no trace in the record.
    CRoom plain;
    EXPECT_EQ(bytes, Written(plain));
}

TEST_F(RoomRecordTest, TheBufferAdaptersAlignTypedValuesAndRefuseShortReads) {
    auto buffer = std::make_unique<IBuffer>(0, buffer_grow, 4);
    BufferRecordWriter out(buffer.get());
    out.Write("ab", 2);
    out.WriteS32(-5);
    out.WriteF64(2.5);
    out.WriteString("hi");
    // With an alignment of 4, the two raw bytes are padded to 4, the integer ends at 8, the double
    // at 16, and "hi" with its NUL at 19.
    EXPECT_EQ(buffer->m_usedSize, 4 + 4 + 8 + 3);
    buffer->Seek(0, 0);
    BufferRecordReader in(buffer.get());
    char raw[2];
    int32_t s = 0;
    double d = 0;
    std::string text;
    ASSERT_TRUE(in.Read(raw, 2) && in.ReadS32(s) && in.ReadF64(d) && in.ReadString(text));
    EXPECT_EQ(s, -5);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(text, "hi");

    auto shortOne = Holding({1, 2, 3});
    BufferRecordReader cut(shortOne.get());
    char three[4];
    EXPECT_FALSE(cut.ReadS32(s));
    EXPECT_FALSE(cut.Read(three, 4));
    // The failed reads did not move the cursor, so all three bytes are still there for the next
    // attempt.
    EXPECT_EQ(cut.Remaining(), 3u);
    EXPECT_FALSE(cut.ReadString(text));  // no NUL ends it
}

}  // namespace
}  // namespace roomtest
