// Legacy tiles: the array's operations on a room and the tile builtins on the current room, with
// their depth comparisons as 32-bit floats, the half-open rectangles and their error texts.
#include "room/Test_RoomSupport.h"

#include "assets/Function_Draw.h"
#include "assets/Function_DrawRoutines.h"
#include "common/Test_Registry.h"
#include "room/Function_Tile.h"

namespace roomtest {
namespace {

// Makes a tile on background 0 and leaves the other members, the id and the scales among them, at
// their defaults. AddTile gives the id later, so a test that fills room.tiles directly has to go
// by index.
RoomTile Tile(float x, float y, int32_t width, int32_t height, float depth) {
    RoomTile tile;
    tile.background = 0;
    tile.x = x;
    tile.y = y;
    tile.width = width;
    tile.height = height;
    tile.depth = depth;
    return tile;
}

// Read beside TileIds, the depths show the sorted order while the ids show which of two equal
// tiles came first.
std::vector<float> Depths(const CRoom& room) {
    std::vector<float> depths;
    for (const RoomTile& tile : room.tiles) depths.push_back(tile.depth);
    return depths;
}

std::vector<int32_t> TileIds(const CRoom& room) {
    std::vector<int32_t> ids;
    for (const RoomTile& tile : room.tiles) ids.push_back(tile.id);
    return ids;
}

TEST_F(RoomTest, TilesSortDeepestFirstKeepingTheOrderOfEqualDepths) {
    CRoom room;
    // Fixes the numbering so the ids can be checked: the counter moves on before it is used, so
    // 10000000 makes the first tile 10000001.
    Room_SetNextTileId(10000000);
    for (float depth : {10.0f, 5.0f, 10.0f}) room.AddTile(Tile(0, 0, 16, 16, depth));
    EXPECT_EQ(TileIds(room), (std::vector<int32_t>{10000001, 10000002, 10000003}));
    room.SortTiles();
    EXPECT_EQ(Depths(room), (std::vector<float>{10, 10, 5}));
    // Depths 10, 5, 10 went in, and a sort that ignored arrival could swap the two tens. Ids
    // ending in 1, 3, 2 show that it does not.
    EXPECT_EQ(TileIds(room), (std::vector<int32_t>{10000001, 10000003, 10000002}));
    // FindTile answers with the place in the array as it stands now, so an index taken before a
    // sort is stale after it: this tile moved from 1 to 2.
    EXPECT_EQ(room.FindTile(10000002), 2);
    EXPECT_EQ(room.FindTile(42), -1);
}

// A tile counts when its depth matches and the point lies from its left and top edges up to, but
// not on, its right and bottom ones. Of those the nearest centre wins: from (42, 42) the 100-pixel
// tile's centre (50, 50) is 8 away on each axis, the 20-pixel tile's (40, 40) only 2, so index 1
// is found.
TEST_F(RoomTest, FindingATileAtAPointTakesTheNearestCentreAndTheEarlierOnATie) {
    struct Case {
        const char* what;
        std::vector<RoomTile> tiles;
        float x, y;
        int32_t expected;  // index
    };
    const Case cases[] = {
        {"the nearer centre", {Tile(0, 0, 100, 100, 0), Tile(30, 30, 20, 20, 0)}, 42, 42, 1},
        {"a tie goes to the earlier", {Tile(0, 0, 20, 20, 0), Tile(0, 0, 20, 20, 0)}, 5, 5, 0},
        {"other depths do not count", {Tile(0, 0, 20, 20, 1), Tile(0, 0, 40, 40, 0)}, 5, 5, 1},
        {"the right edge is outside", {Tile(0, 0, 20, 20, 0)}, 20, 5, -1},
        {"the bottom edge is outside", {Tile(0, 0, 20, 20, 0)}, 5, 20, -1},
        {"the left and top edges are inside", {Tile(0, 0, 20, 20, 0)}, 0, 0, 0},
        {"scales stretch the rectangle", {[] {
              // Width 20 at xscale 2 ends at x = 40, so x = 39 is still inside; unscaled, the tile
              // would end at 20 and miss it.
              RoomTile t = Tile(0, 0, 20, 20, 0);
              t.xscale = 2;
              return t;
          }()},
         39, 5, 0},
    };
    for (const Case& c : cases) {
        CRoom room;
        room.tiles = c.tiles;
        EXPECT_EQ(room.FindTileAt(0, c.x, c.y), c.expected) << c.what;
    }
}

TEST_F(RoomTest, LayerOperationsTouchOnlyTheirDepth) {
    CRoom room;
    // The two layers alternate, so an operation that stopped at its first match, or took a layer
    // for one unbroken run, would fail here.
    for (float depth : {1.0f, 2.0f, 1.0f, 2.0f}) room.AddTile(Tile(0, 0, 10, 10, depth));
    room.HideTileLayer(1);
    EXPECT_FALSE(room.tiles[0].visible);
    EXPECT_TRUE(room.tiles[1].visible);
    room.ShowTileLayer(1);
    EXPECT_TRUE(room.tiles[2].visible);
    room.ShiftTileLayer(2, 5, -3);
    EXPECT_EQ(room.tiles[1].x, 5);
    EXPECT_EQ(room.tiles[3].y, -3);
    EXPECT_EQ(room.tiles[0].x, 0);
    // The shift put tiles 1 and 3 at (5, -3), so they cover x 5 to 14 and y -3 to 6. Both hold (6,
    // -2) and both go, which leaves the two tiles of depth 1.
    room.DeleteTilesAt(2, 6, -2);
    EXPECT_EQ(Depths(room), (std::vector<float>{1, 1}));
    room.SetTileLayerDepth(1, 7);
    EXPECT_EQ(Depths(room), (std::vector<float>{7, 7}));
    room.DeleteTile(5);  // outside: nothing
    room.DeleteTileLayer(7);
    EXPECT_TRUE(room.tiles.empty());
    // Removing the last tile also gives up the array's storage, so a capacity of 0 is part of the
    // rule and not just a size of 0.
    EXPECT_EQ(room.tiles.capacity(), 0u);
}

// ---- the builtins ----

class TileBuiltins : public RoomTest {
protected:
    // The graphics family registers first because the tile names sit in its rows, and the tile
    // routines are put there afterwards. The builtins work on the current room, so room_ has to be
    // set before a test calls one.
    TileBuiltins() {
        Graphics_RegisterBuiltins();
        Tile_InitFunctions();
        Room_SetCurrent(&room_);
    }
    // Clears the current room while room_ still exists: this body runs before the members are
    // destroyed, so no pointer to a dead room is left behind.
    ~TileBuiltins() override { Room_SetCurrent(nullptr); }

    // The arguments are the background 0, the left and top of its region (1, 2), the size 16 x 8,
    // then position and depth. The result is the new tile's id, which the other builtins take.
    double Add(double x, double y, double depth) { return Call("tile_add", Reals({0, 1, 2, 16, 8, x, y, depth})).real; }

    static constexpr const char* kNames[] = {
        "tile_get_x", "tile_get_y", "tile_get_left", "tile_get_top", "tile_get_width", "tile_get_height",
        "tile_get_depth", "tile_get_visible", "tile_get_xscale", "tile_get_yscale", "tile_get_blend",
        "tile_get_alpha", "tile_get_background", "tile_set_visible", "tile_set_background", "tile_set_region",
        "tile_set_position", "tile_set_depth", "tile_set_scale", "tile_set_blend", "tile_set_alpha",
        "tile_get_count", "tile_get_id", "tile_get_ids", "tile_get_ids_at_depth", "tile_add", "tile_exists",
        "tile_delete", "tile_layer_hide", "tile_layer_show", "tile_layer_delete", "tile_layer_shift",
        "tile_layer_find", "tile_layer_delete_at", "tile_layer_depth"};
    CRoom room_;
};

TEST_F(TileBuiltins, EveryTileNameGetsItsRoutineInTheGraphicsFamilysRow) {
    for (const char* name : kNames) {
        const qxtest::BuiltinEntry entry = qxtest::FindBuiltin(name);
        ASSERT_GE(entry.index, 0) << name;
        EXPECT_NE(entry.routine, F_RoutineFromAbove) << name;
        // Compared as a std::string so that the characters count and not the pointers. Of these
        // names only tile_set_blend is registered with flag 1.
        EXPECT_EQ(entry.flag, std::string(name) == "tile_set_blend" ? 1 : 0) << name;
    }
}

TEST_F(TileBuiltins, AnAddedTileReadsBackAndChanges) {
    const double id = Add(30, 40, 5);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Call("tile_get_x", Reals({id})).real, 30);
    EXPECT_EQ(Call("tile_get_width", Reals({id})).real, 16);
    // Blend, alpha and visible are not among the arguments of tile_add, so these three values are
    // what a new tile starts with.
    EXPECT_EQ(Call("tile_get_blend", Reals({id})).real, 0xFFFFFF);
    EXPECT_EQ(Call("tile_get_alpha", Reals({id})).real, 1);
    EXPECT_EQ(Call("tile_get_visible", Reals({id})).real, 1);
    Call("tile_set_scale", Reals({id, 2, 3}));
    Call("tile_set_region", Reals({id, 4, 5, 6, 7}));
    EXPECT_EQ(Call("tile_get_yscale", Reals({id})).real, 3);
    EXPECT_EQ(Call("tile_get_top", Reals({id})).real, 5);
    // tile_get_id takes a place in the array, not an id: place 0 holds the only tile, and place 1
    // is past the end and gives -1.
    EXPECT_EQ(Call("tile_get_id", Reals({0})).real, id);
    EXPECT_EQ(Call("tile_get_id", Reals({1})).real, -1);
    EXPECT_EQ(Call("tile_exists", Reals({id})).real, 1);
}

TEST_F(TileBuiltins, MissingTilesAndBackgroundsAreReported) {
    // The flag is cleared before each call under test, so the text read afterwards belongs to that
    // call.
    Runtime_Error_ClearFlag();
    EXPECT_EQ(Call("tile_get_x", Reals({12345})).real, 0);
    EXPECT_EQ(Runtime_Error_Text(), "Tile does not exist.");
    EXPECT_FALSE(Runtime_Error_CapturedFatal());
    Runtime_Error_ClearFlag();
    // Background 7 is absent, so the call answers -1 and must leave the room without a half-made
    // tile.
    EXPECT_EQ(Call("tile_add", Reals({7, 0, 0, 16, 16, 0, 0, 0})).real, -1);
    EXPECT_EQ(Runtime_Error_Text(), "Background does not exist.");
    EXPECT_TRUE(room_.tiles.empty());
    Runtime_Error_ClearFlag();
    Call("tile_get_ids", Reals({1}));
    EXPECT_EQ(Runtime_Error_Text(), "Incorrect argument count");
}

// The double 0.1 is not equal to its float, so a tile that stores a float depth is matched only if
// the argument is narrowed first. 0.1 and 0.100001 are still different floats, so the second tile
// stays visible.
TEST_F(TileBuiltins, DepthsCompareAsSinglePrecision) {
    const double near = Add(0, 0, 0.1), far = Add(0, 0, 0.100001);
    Call("tile_layer_hide", Reals({0.1}));
    EXPECT_EQ(Call("tile_get_visible", Reals({near})).real, 0);
    EXPECT_EQ(Call("tile_get_visible", Reals({far})).real, 1);
}

TEST_F(TileBuiltins, IdArraysAndTheirEmptyForms) {
    EXPECT_EQ(Call("tile_get_ids").kind, uint32_t(VALUE_UNDEFINED));
    const double a = Add(0, 0, 3), b = Add(0, 0, 4);
    int32_t getIds = -1;
    ASSERT_TRUE(Code_Function_Find("tile_get_ids_at_depth", getIds));
    // Calls the builtin directly, because the ids have to be read out of the result's first row
    // before its payload is freed. An undefined result comes back as an empty vector, which
    // differs from {0}, an array that holds a single 0.
    const auto idsAtDepth = [&](double depth) {
        ScriptValue arg = ScriptValue::FromReal(depth);
        ScriptValue* pointers[] = {&arg};
        ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
        Code_CallBuiltin(nullptr, nullptr, result, 1, getIds, pointers);
        std::vector<double> ids;
        if (result.Kind() == VALUE_ARRAY)
            for (int32_t i = 0; i < result.arr->rows[0].length; ++i) ids.push_back(result.arr->rows[0].items[i].real);
        result.FreePayload();
        return ids;
    };
    EXPECT_EQ(idsAtDepth(4), (std::vector<double>{b}));
    EXPECT_EQ(idsAtDepth(9), (std::vector<double>{0}));  // tiles, but none at that depth
    EXPECT_EQ(Call("tile_get_ids").kind, uint32_t(VALUE_ARRAY));
    Call("tile_delete", Reals({a}));
    Call("tile_delete", Reals({b}));
    EXPECT_EQ(Call("tile_get_count").real, 0);
    // Deleting through the builtins releases the storage as well, and with no tiles left both id
    // queries go back to their undefined form.
    EXPECT_EQ(room_.tiles.capacity(), 0u);
    EXPECT_EQ(Call("tile_get_ids").kind, uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(idsAtDepth(4).empty());
}

TEST_F(TileBuiltins, LayerBuiltinsFindShiftAndDelete) {
    const double big = Add(0, 0, 2), small = Add(8, 0, 2);
    // At scale 4 the big tile covers 64 x 32 with its centre at (32, 16), while the small one
    // covers x 8 to 23 and y 0 to 7 around (16, 4). The point (20, 4) is in both but nearer the
    // small centre; (40, 20) is only in the big one.
    Call("tile_set_scale", Reals({big, 4, 4}));
    EXPECT_EQ(Call("tile_layer_find", Reals({2, 20, 4})).real, small);
    EXPECT_EQ(Call("tile_layer_find", Reals({2, 40, 20})).real, big);
    EXPECT_EQ(Call("tile_layer_find", Reals({3, 20, 4})).real, -1);
    Call("tile_layer_shift", Reals({2, 100, 0}));
    EXPECT_EQ(Call("tile_get_x", Reals({small})).real, 108);
    Call("tile_layer_depth", Reals({2, 6}));
    EXPECT_EQ(Call("tile_get_depth", Reals({big})).real, 6);
    // After the shift the small tile starts at x = 108 and the big one at 100, so (110, 4) is in
    // both. Unlike tile_layer_find, which picks one tile, this removes each tile that holds the
    // point.
    Call("tile_layer_delete_at", Reals({6, 110, 4}));
    EXPECT_EQ(Call("tile_exists", Reals({small})).real, 0);
    EXPECT_EQ(Call("tile_exists", Reals({big})).real, 0);  // both held the point
    EXPECT_EQ(Call("tile_get_count").real, 0);
}

}  // namespace
}  // namespace roomtest
