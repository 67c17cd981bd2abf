// A layer-format game run by the real runner: its room's layer list comes from the image, the
// run-time room holds copies, instance elements bind at room start, the other instances go onto
// dynamic layers, and creation on a named layer lands there.
#include <gtest/gtest.h>

#include "common/Test_LoopGame.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Command_Instance.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"

namespace {

looptest::GameSpec LayerGame() {
    looptest::GameSpec spec;
    spec.majorVersion = 2;
    spec.objects = {looptest::ObjectSpec("obj_a", {{3, 0}})};
    looptest::RoomSpecNamed room;
    room.name = "rm_layers";
    room.layerFormat = true;
    room.instances = {{10, 10, "obj_a", 100001}, {20, 20, "obj_a", 100002}};
    qxwriter::RoomLayerInfo instances;
    instances.name = "Instances";
    instances.id = 4;
    instances.depth = -50;
    instances.instances = {100001};
    qxwriter::RoomLayerInfo tiles;
    tiles.name = "Tiles";
    tiles.id = 2;
    tiles.kind = 4;
    tiles.depth = 100;
    tiles.width = tiles.height = 2;
    tiles.words = {1, 2, 3, 4};
    room.layers = {instances, tiles};
    spec.rooms = {room};
    return spec;
}

TEST(LayerGame, TheRoomsLayersComeFromTheImageAndHoldItsInstances) {
    looptest::LoopGame game(LayerGame());
    int32_t created = -1;
    game.On("obj_a_3_0", [&](CInstance* self, CInstance*) {
        if (self->id != 100001 || created != -1) return;
        CInstance* made = Command_InstanceCreateLayerName(0, 1, 1, "instances");
        created = made ? made->id : -2;
    });
    ASSERT_TRUE(game.Start());
    CRoom* room = Room_Current();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room, Room_Data(0));
    CLayer* layer = Layer_FindByName(room, "Instances");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer, Layer_FindByName(Room_Data(0), "Instances"));
    CInstance* bound = Instance_FindById(100001);
    CInstance* placed = Instance_FindById(100002);
    ASSERT_TRUE(bound && placed);
    EXPECT_EQ(bound->layer, 4);
    EXPECT_TRUE(bound->on_layer);
    const CLayer* dynamic = Layer_FindById(room, placed->layer);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    EXPECT_NE(Layer_ScriptInstance, nullptr);

    EXPECT_GE(game.Frames(2), 1);
    ASSERT_GT(created, 0);
    EXPECT_EQ(Layer_FindInstanceLayer(room, created), 4);
    EXPECT_EQ(layer->elements.count, 2);
    // The tilemap of the run-time room owns its words.
    const auto* tilemap = static_cast<const CLayerTilemapElement*>(Layer_FindById(room, 2)->elements.first);
    EXPECT_TRUE(tilemap->ownsTiles);
    EXPECT_EQ(tilemap->tiles[3], 4u);
}

}  // namespace
