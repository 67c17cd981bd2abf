// The rooms chunk's layout, read back by hand rather than through the runner's reader.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "writer/Writer_Room.h"

using qxtest::ChunkBodyAt;
using qxtest::U32At;

namespace {

std::vector<uint8_t> Build(const std::vector<std::optional<qxwriter::RoomInfo>>& rooms, uint8_t version) {
    qxwriter::ImageWriter writer;
    qxwriter::AddRoomChunk(writer, rooms, version);
    writer.AddStringChunk();
    return writer.Build();
}

TEST(WriterRoom, RecordsListsAndEntriesLieWhereTheReaderLooks) {
    qxwriter::RoomInfo room;
    room.name = "room_a";
    room.width = 320;
    room.flags = 5;
    room.instances = {{7, 8, 2, 100005, 3, 1, 1, 0x80FFFFFF, 90}};
    room.tiles = {{1, 2, 3, 4, 5, 6, 7, -8, 10000001}};
    for (uint8_t version : {uint8_t(5), uint8_t(6)}) {
        const std::vector<uint8_t> image = Build({std::nullopt, room}, version);
        const uint32_t body = ChunkBodyAt(image, "ROOM");
        EXPECT_EQ(U32At(image, body), 2u);
        EXPECT_EQ(U32At(image, body + 4), 0u);  // the empty slot
        const uint32_t record = U32At(image, body + 8);
        const uint32_t name = U32At(image, record);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[name])), "room_a");
        EXPECT_EQ(U32At(image, record + 4), 0u);  // no caption
        EXPECT_EQ(U32At(image, record + 8), 320u);
        EXPECT_EQ(U32At(image, record + 36) & 0xFFFF, 5u);
        // The lists follow the record: 56 bytes before version 6, 88 with the physics words.
        const uint32_t backgrounds = U32At(image, record + 40);
        EXPECT_EQ(backgrounds, record + (version >= 6 ? 88u : 56u)) << int(version);
        EXPECT_EQ(U32At(image, backgrounds), 0u);
        const uint32_t instances = U32At(image, record + 48);
        ASSERT_EQ(U32At(image, instances), 1u);
        const uint32_t instance = U32At(image, instances + 4);
        EXPECT_EQ(U32At(image, instance + 12), 100005u);
        EXPECT_EQ(U32At(image, instance + 16), 3u);
        EXPECT_EQ(U32At(image, instance + 28), 0x80FFFFFFu);
        EXPECT_EQ(std::bit_cast<float>(U32At(image, instance + 32)), 90.0f);
        const uint32_t tiles = U32At(image, record + 52);
        const uint32_t tile = U32At(image, tiles + 4);
        EXPECT_EQ(U32At(image, tile + 28), uint32_t(-8));
        EXPECT_EQ(U32At(image, tile + 32), 10000001u);
        EXPECT_EQ(U32At(image, tile + 44), 0xFFFFFFFFu);
    }
}

// The layer format's record: format word 2, the physics words at any version, and at 88 a layer
// list that is empty.
TEST(WriterRoom, TheLayerFormatRecordEndsWithAnEmptyLayerList) {
    qxwriter::RoomInfo room;
    room.name = "room_layers";
    room.layerFormat = true;
    room.gravityY = 4;
    const std::vector<uint8_t> image = Build({room}, 5);
    const uint32_t record = U32At(image, ChunkBodyAt(image, "ROOM") + 4);
    EXPECT_EQ(U32At(image, record + 36) >> 16, 2u);
    EXPECT_EQ(std::bit_cast<float>(U32At(image, record + 80)), 4.0f);
    EXPECT_EQ(U32At(image, record + 40), record + 92);  // the lists follow the 92-byte record
    const uint32_t layers = U32At(image, record + 88);
    ASSERT_NE(layers, 0u);
    EXPECT_EQ(U32At(image, layers), 0u);
}

}  // namespace
