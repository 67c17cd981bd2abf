// Run-time rooms: the copy from a template with its instances and tiles, new instances, the
// purge of destroyed instances, the move between the active and deactivated lists, scrolling.
#include "room/Test_RoomSupport.h"

#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "instance/Instance_Pool.h"
#include "instance/Object_Resource.h"

namespace roomtest {
namespace {

// A room resource with the given instance and tile records.
struct Template {
    CRoom room;
    Template(std::vector<RoomInstanceRecord> instances, std::vector<RoomTileRecord> tiles) {
        room.hasRecord = true;
        room.hasTileList = true;
        room.instanceRecords = std::move(instances);
        room.tileRecords = std::move(tiles);
    }
};

RoomInstanceRecord Placed(int32_t id, int32_t object, int32_t x = 0, int32_t y = 0) {
    RoomInstanceRecord record;
    record.id = id;
    record.object = object;
    record.x = x;
    record.y = y;
    return record;
}

TEST_F(RoomTest, EnteringMakesTheRecordsInstancesWithTheRecordsIds) {
    RoomInstanceRecord dressed = Placed(100007, 1, 16, 32);
    dressed.xscale = 2;
    dressed.yscale = 0.5f;
    // The top byte is the alpha and the low three bytes the blend: 0x80 gives 128/255, and
    // 0x0000FF stays as the colour.
    dressed.colour = 0x800000FF;
    dressed.rotation = 45;
    // The middle record has object -1: it yields neither an instance nor a creation id, and the
    // records after it are still handled.
    Template source({dressed, Placed(100008, -1), Placed(100009, 0)}, {});
    Room_SetNextInstanceId(100100);
    CRoom room;
    room.CreateFromTemplate(&source.room, true);

    EXPECT_EQ(room.creationIds, (std::vector<int32_t>{100007, 100009}));
    // Record ids do not draw on the counter, so it stays where it was set.
    EXPECT_EQ(Room_NextInstanceId, 100100);
    EXPECT_EQ(room.active.count, 2);
    CInstance* made = Instance_FindById(100007);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object_index, 1);
    EXPECT_EQ(made->x, 16);
    EXPECT_EQ(made->y, 32);
    EXPECT_EQ(made->image_xscale, 2);
    EXPECT_EQ(made->image_yscale, 0.5f);
    EXPECT_EQ(made->image_blend, 0xFFu);
    EXPECT_EQ(made->image_alpha, 128.0f / 255.0f);
    EXPECT_EQ(made->image_angle, 45);
    EXPECT_EQ(Instance_FindById(100008), nullptr);
}

TEST_F(RoomTest, TilesComeFromRecordsWhenCreatingAndFromTheTemplateOtherwise) {
    RoomTileRecord record;
    record.x = 3;
    record.depth = -7;
    record.id = 10000009;
    // Split like an instance's colour: 0x40 becomes an alpha of 64/255, and 0xABCDEF the blend.
    record.colour = 0x40ABCDEF;
    Template source({}, {record});
    RoomTile kept;
    kept.id = 42;
    // The template now has one tile record and two live tiles, so the resulting count alone tells
    // which source was used.
    source.room.tiles = {kept, kept};

    CRoom created;
    created.CreateFromTemplate(&source.room, true);
    ASSERT_EQ(created.tiles.size(), 1u);
    EXPECT_EQ(created.tiles[0], (RoomTile{3, 0, -1, 0, 0, 0, 0, -7, 10000009, 1, 1, 0xABCDEF, 64.0f / 255.0f, true}));

    CRoom copied;
    copied.CreateFromTemplate(&source.room, false);
    EXPECT_EQ(copied.tiles, source.room.tiles);
    EXPECT_TRUE(copied.creationIds.empty());
}

TEST_F(RoomTest, ACopyTakesTheSettingsButKeepsItsOwnSurfaces) {
    CRoom source;
    source.caption = "c";
    source.width = 100;
    source.speed = 15;
    source.persistent = true;
    source.viewsEnabled = true;
    source.clearDisplay = true;
    source.backgrounds[3].hspeed = 2;
    source.views[1].xview = 9;
    source.views[1].surfaceId = 5;
    CRoom room;
    // Differs from the source's 5, so the checks below can tell a kept surface from a copied one.
    room.views[1].surfaceId = 8;
    room.CreateFromTemplate(&source, true);
    EXPECT_EQ(room.caption, "c");
    EXPECT_EQ(room.width, 100);
    EXPECT_EQ(room.speed, 15);
    EXPECT_TRUE(room.persistent);
    EXPECT_TRUE(room.viewsEnabled);
    EXPECT_TRUE(room.clearDisplay);
    EXPECT_EQ(room.backgrounds[3].hspeed, 2);
    EXPECT_EQ(room.views[1].xview, 9);
    EXPECT_EQ(room.views[1].surfaceId, 8);

    // A null template is allowed and puts the settings back to their defaults, such as a width of
    // 640, yet the surface id 8 survives this too.
    room.CreateFromTemplate(nullptr, true);
    EXPECT_EQ(room.caption, "");
    EXPECT_EQ(room.width, 640);
    EXPECT_EQ(room.views[1].xview, 0);
    EXPECT_EQ(room.views[1].surfaceId, 8);
}

TEST_F(RoomTest, NewInstancesTakeTheNextIdsAndTheirDepthOrder) {
    Room_SetNextInstanceId(100000);
    CRoom room;
    CInstance* a = room.CreateInstance(1, 2, 0);
    CInstance* b = room.CreateInstanceAtDepth(0, 0, -10, 0);
    CInstance* c = room.CreateInstanceAtDepth(0, 0, 10, 1);
    EXPECT_EQ(a->id, 100001);
    EXPECT_EQ(c->id, 100003);
    // The counter holds the last id handed out, not the next free one.
    EXPECT_EQ(Room_NextInstanceId, 100003);
    EXPECT_EQ(b->depth, -10);
    // The list ascends by depth: -10 comes first, then the instance that was given no depth, then
    // 10. Creation order would have put 100001 first.
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{100002, 100001, 100003}));
    EXPECT_EQ(Instance_FindById(100002), b);
}

TEST_F(RoomTest, DeactivationMovesInstancesBetweenTheListsAndTheirObjectLists) {
    Room_SetNextInstanceId(100000);
    CRoom room;
    room.CreateInstance(0, 0, 0);
    CInstance* second = room.CreateInstanceAtDepth(0, 0, 5, 0);
    CInstance* third = room.CreateInstanceAtDepth(0, 0, -5, 0);
    EXPECT_EQ(Object_FindByIndex(0)->m_ownInstances.count, 3);
    second->deactivated = true;
    third->deactivated = true;
    room.UpdateActiveLists();
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{100001}));
    EXPECT_EQ(Ids(room.deactivated), (std::vector<int32_t>{100003, 100002}));  // in active-list order
    // The object's own list follows the active list: two of its three instances have left, so one
    // remains.
    EXPECT_EQ(Object_FindByIndex(0)->m_ownInstances.count, 1);
    EXPECT_EQ(Instance_FindById(100002), second);  // deactivated instances keep their ids

    third->deactivated = false;
    room.UpdateActiveLists();
    // A reactivated instance goes back to its place by depth, here -5 and so ahead of 100001,
    // rather than to the end.
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{100003, 100001}));
    EXPECT_EQ(Ids(room.deactivated), (std::vector<int32_t>{100002}));
    EXPECT_EQ(Object_FindByIndex(0)->m_ownInstances.count, 2);
}

TEST_F(RoomTest, ThePurgeDeletesDestroyedActiveInstancesOnly) {
    Room_SetNextInstanceId(100000);
    CRoom room;
    CInstance* gone = room.CreateInstance(0, 0, 0);
    CInstance* stays = room.CreateInstance(0, 0, 0);
    CInstance* asleep = room.CreateInstance(0, 0, 0);
    asleep->deactivated = true;
    room.UpdateActiveLists();
    gone->marked = asleep->marked = true;
    // Queues the instance for a depth change as well, so the purge has to take it off that list;
    // otherwise the list would keep a pointer to a deleted instance.
    InstanceArray::AddUnique(DepthChangeList(), gone);
    // Set by hand because the marks were set directly, without the destroy call that would count
    // them. Both marked instances are counted, though only the active one will go.
    Instance_DestroyedCount = 2;
    room.RemoveDeadInstances();
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{stays->id}));
    EXPECT_EQ(room.deactivated.count, 1);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_TRUE(DepthChangeList().empty());
    // Back to zero even though the marked, deactivated instance is still there.
    EXPECT_EQ(Instance_DestroyedCount, 0);
}

// Instances made one after another lie one block apart; a deleted instance's block is the next
// one taken; every block comes back when the room goes.
TEST_F(RoomTest, InstancesLiveInPoolBlocksThatComeBackWhenDeleted) {
    // The live count is shared by the whole process, so the checks are made relative to this
    // starting value.
    const int64_t before = InstancePool_LiveCount();
    {
        CRoom room;
        CInstance* first = room.CreateInstance(0, 0, 0);
        CInstance* second = room.CreateInstance(0, 0, 0);
        CInstance* third = room.CreateInstance(0, 0, 0);
        EXPECT_EQ(InstancePool_LiveCount(), before + 3);
        // The distance is taken on integers, since subtracting pointers to separate objects is
        // undefined in C++.
        const auto step = reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(first);
        // A step no smaller than the instance means neighbouring blocks cannot overlap.
        EXPECT_GE(step, sizeof(CInstance));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(third) - reinterpret_cast<uintptr_t>(second), step);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);

        second->marked = true;
        Instance_DestroyedCount = 1;
        room.RemoveDeadInstances();
        EXPECT_EQ(InstancePool_LiveCount(), before + 2);
        // Only the address is compared. The instance once at second is gone, and the new one
        // occupies its block.
        EXPECT_EQ(room.CreateInstance(0, 0, 0), second);
    }
    // The end of the scope destroyed the room, and its remaining instances gave their blocks back
    // with it.
    EXPECT_EQ(InstancePool_LiveCount(), before);
}

TEST_F(RoomTest, BackgroundsScrollByTheirSpeedsUnwrapped) {
    CRoom room;
    room.backgrounds[0].hspeed = 1.5f;
    room.backgrounds[7].vspeed = -400;
    for (int i = 0; i < 3; ++i) room.ScrollBackgrounds();
    // Three steps of 1.5 are exact in a float, so plain equality is enough; -400 likewise adds up
    // to -1200.
    EXPECT_EQ(room.backgrounds[0].x, 4.5f);
    EXPECT_EQ(room.backgrounds[7].y, -1200);
}

}  // namespace
}  // namespace roomtest
