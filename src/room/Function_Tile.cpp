// The legacy tile builtins. The graphics family registers their names in its order; rooms sit
// above it, so they give the rows their routines here. Each works on the current room's tiles;
// a tile id naming no tile is reported, and a getter then answers 0.
#include "room/Function_Tile.h"

#include <vector>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"

namespace {

using Args = ScriptValue*;

// The index of the tile the first argument names; -1 (after the report) when none has the id.
int32_t TileIndexArg(Args args) {
    // Having no current room counts as not finding the tile: it gives the same -1 and the same
    // report.
    CRoom* room = Room_Current();
    const int32_t index = room ? room->FindTile(Arg_GetInt32(args, 0)) : -1;
    if (index < 0) Error_ReportRuntime("Tile does not exist.", false);
    return index;
}

// Points into the room's tile vector, so use it at once: adding or deleting tiles can move the
// elements and leave it dangling. A non-negative index also proves that there is a current room,
// which is why Room_Current is not tested again.
RoomTile* TileArg(Args args) {
    const int32_t index = TileIndexArg(args);
    return index < 0 ? nullptr : &Room_Current()->tiles[size_t(index)];
}

// These overloads let F_TileGet serve each field type it is used with. The unsigned one matters
// for the blend: 0xFFFFFFFF answers 4294967295, not -1.
double FieldReal(float value) { return value; }
double FieldReal(int32_t value) { return value; }
double FieldReal(uint32_t value) { return value; }
double FieldReal(bool value) { return value ? 1 : 0; }

// Field is a pointer to member fixed at compile time, and its type selects the FieldReal overload.
// A new getter needs only a table row, as long as an overload fits the field.
template <auto Field>
void F_TileGet(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const RoomTile* tile = TileArg(args);
    Result_SetReal(result, tile ? FieldReal(tile->*Field) : 0);
}

void F_TileSetVisible(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (RoomTile* tile = TileArg(args)) tile->visible = Arg_GetBool(args, 1);
}

void F_TileSetBackground(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (RoomTile* tile = TileArg(args)) tile->background = Arg_GetInt32(args, 1);
}

// Writes the four region values together or, without a tile, none. Position and scale stay as they
// were.
void F_TileSetRegion(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    RoomTile* tile = TileArg(args);
    if (!tile) return;
    tile->left = Arg_GetInt32(args, 1);
    tile->top = Arg_GetInt32(args, 2);
    tile->width = Arg_GetInt32(args, 3);
    tile->height = Arg_GetInt32(args, 4);
}

void F_TileSetPosition(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    RoomTile* tile = TileArg(args);
    if (!tile) return;
    tile->x = Arg_GetFloat(args, 1);
    tile->y = Arg_GetFloat(args, 2);
}

// Room drawing sorts the tiles again before its next frame.
void F_TileSetDepth(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (RoomTile* tile = TileArg(args)) tile->depth = Arg_GetFloat(args, 1);
}

void F_TileSetScale(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    RoomTile* tile = TileArg(args);
    if (!tile) return;
    tile->xscale = Arg_GetFloat(args, 1);
    tile->yscale = Arg_GetFloat(args, 2);
}

// The cast keeps the bits, so a blend of -1 is stored as 0xFFFFFFFF and tile_get_blend reads it
// back as 4294967295.
void F_TileSetBlend(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (RoomTile* tile = TileArg(args)) tile->blend = uint32_t(Arg_GetInt32(args, 1));
}

// A live tile keeps alpha as a float apart from its blend, and the value is stored unclamped. The
// tile records of Function_Room.cpp pack a clamped alpha into the colour's top byte instead.
void F_TileSetAlpha(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (RoomTile* tile = TileArg(args)) tile->alpha = Arg_GetFloat(args, 1);
}

// Null when there is no current room. The counting and listing builtins use this instead of
// TileArg, as they name no tile and have nothing to report.
const std::vector<RoomTile>* RoomTiles() {
    const CRoom* room = Room_Current();
    return room ? &room->tiles : nullptr;
}

void F_TileGetCount(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) {
    const auto* tiles = RoomTiles();
    Result_SetReal(result, tiles ? double(tiles->size()) : 0);
}

// Argument 0 is a position in the tile array, not an id; the answer is the id stored there. With
// three tiles, 0 to 2 give ids, while 3 and -1 answer -1.
void F_TileGetId(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const auto* tiles = RoomTiles();
    const int32_t index = Arg_GetInt32(args, 0);
    // The null test must stay first, since size() is called on the same pointer.
    const bool inside = tiles && index >= 0 && size_t(index) < tiles->size();
    Result_SetReal(result, inside ? (*tiles)[size_t(index)].id : -1);
}

// The ids of the tiles `keep` accepts, in array order; nothing for a room without tiles. A room
// whose tiles `keep` all refuses answers one entry, 0, as scripts have come to expect.
template <typename Keep>
void ResultIds(ScriptValue& result, Keep keep) {
    const auto* tiles = RoomTiles();
    // Returns without touching the result, which differs from the single 0 given when tiles exist
    // but none match.
    if (!tiles || tiles->empty()) return;
    std::vector<double> ids;
    // For tiles with ids 5, 6 and 7 at depths 10, 20 and 10, asking for depth 10 gives 5 and 7,
    // and asking for depth 30 gives the single entry 0.
    for (const RoomTile& tile : *tiles)
        if (keep(tile)) ids.push_back(tile.id);
    if (ids.empty()) ids.push_back(0);
    Result_SetRealRow(result, ids.data(), int32_t(ids.size()));
}

void F_TileGetIds(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args) {
    // A wrong count is reported and the result stays untouched.
    if (argc != 0) return Error_ReportRuntime("Incorrect argument count", false);
    // Accepts each tile, so the stand-alone 0 entry cannot arise here: a room that gets past the
    // empty test yields at least one id.
    ResultIds(result, [](const RoomTile&) { return true; });
}

void F_TileGetIdsAtDepth(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // The argument is rounded to float before the exact comparison. A depth of 0.1 set through
    // tile_set_depth is rounded the same way and so matches; compared as a double it would not.
    const float depth = Arg_GetFloat(args, 0);
    ResultIds(result, [depth](const RoomTile& tile) { return tile.depth == depth; });
}

// (background, left, top, width, height, x, y, depth)
void F_TileAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Set first, so both early returns below leave -1.
    Result_SetReal(result, -1);
    CRoom* room = Room_Current();
    int32_t width = 0, height = 0;
    RoomTile tile;
    tile.background = Arg_GetInt32(args, 0);
    // Only the existence test counts; the size filled in is not used. It comes before the room
    // test, so a missing background is reported even without a current room, while a missing room
    // passes in silence.
    if (!Room_BackgroundSize(tile.background, width, height)) {
        return Error_ReportRuntime("Background does not exist.", false);
    }
    if (!room) return;
    tile.left = Arg_GetInt32(args, 1);
    tile.top = Arg_GetInt32(args, 2);
    tile.width = Arg_GetInt32(args, 3);
    tile.height = Arg_GetInt32(args, 4);
    tile.x = Arg_GetFloat(args, 5);
    tile.y = Arg_GetFloat(args, 6);
    tile.depth = Arg_GetFloat(args, 7);
    // AddTile answers an index into the tile array. The script needs the id, which is read from
    // the stored tile and not from the local one.
    Result_SetReal(result, room->tiles[size_t(room->AddTile(tile))].id);
}

void F_TileExists(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    CRoom* room = Room_Current();
    // Calls FindTile directly because TileIndexArg would report a missing tile, and here that is
    // an ordinary answer.
    Result_SetBool(result, room && room->FindTile(Arg_GetInt32(args, 0)) >= 0);
}

void F_TileDelete(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (const int32_t index = TileIndexArg(args); index >= 0) Room_Current()->DeleteTile(index);
}

// Change is the CRoom method to call, so hide, show and delete share this body. Without a current
// room nothing happens and nothing is reported.
template <void (CRoom::*Change)(float)>
void F_TileLayer(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = Room_Current()) (room->*Change)(Arg_GetFloat(args, 0));
}

// The same idea for the methods that take three floats, passed on in the script's order.
template <void (CRoom::*Change)(float, float, float)>
void F_TileLayerAt(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = Room_Current()) (room->*Change)(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

// Has its own body because SetTileLayerDepth takes two floats and fits neither template above.
void F_TileLayerDepth(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = Room_Current()) room->SetTileLayerDepth(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
}

void F_TileLayerFind(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    const CRoom* room = Room_Current();
    const int32_t index = room ? room->FindTileAt(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2)) : -1;
    // The room is dereferenced only for a non-negative index, which cannot occur when the room is
    // null.
    Result_SetReal(result, index >= 0 ? room->tiles[size_t(index)].id : -1);
}

// Holds no argument count, unlike BuiltinRegistration: these rows only supply routines for names
// that the graphics family registers.
struct TileRoutine {
    const char* name;
    BuiltinRoutine routine;
};

// Each row is applied by name, so its place in this table does not set the order of the builtins.
const TileRoutine kTileRoutines[] = {
    {"tile_get_x", F_TileGet<&RoomTile::x>},
    {"tile_get_y", F_TileGet<&RoomTile::y>},
    {"tile_get_left", F_TileGet<&RoomTile::left>},
    {"tile_get_top", F_TileGet<&RoomTile::top>},
    {"tile_get_width", F_TileGet<&RoomTile::width>},
    {"tile_get_height", F_TileGet<&RoomTile::height>},
    {"tile_get_depth", F_TileGet<&RoomTile::depth>},
    {"tile_get_visible", F_TileGet<&RoomTile::visible>},
    {"tile_get_xscale", F_TileGet<&RoomTile::xscale>},
    {"tile_get_yscale", F_TileGet<&RoomTile::yscale>},
    {"tile_get_blend", F_TileGet<&RoomTile::blend>},
    {"tile_get_alpha", F_TileGet<&RoomTile::alpha>},
    {"tile_get_background", F_TileGet<&RoomTile::background>},
    {"tile_set_visible", F_TileSetVisible},
    {"tile_set_background", F_TileSetBackground},
    {"tile_set_region", F_TileSetRegion},
    {"tile_set_position", F_TileSetPosition},
    {"tile_set_depth", F_TileSetDepth},
    {"tile_set_scale", F_TileSetScale},
    {"tile_set_blend", F_TileSetBlend},
    {"tile_set_alpha", F_TileSetAlpha},
    {"tile_get_count", F_TileGetCount},
    {"tile_get_id", F_TileGetId},
    {"tile_get_ids", F_TileGetIds},
    {"tile_get_ids_at_depth", F_TileGetIdsAtDepth},
    {"tile_add", F_TileAdd},
    {"tile_exists", F_TileExists},
    {"tile_delete", F_TileDelete},
    {"tile_layer_hide", F_TileLayer<&CRoom::HideTileLayer>},
    {"tile_layer_show", F_TileLayer<&CRoom::ShowTileLayer>},
    {"tile_layer_delete", F_TileLayer<&CRoom::DeleteTileLayer>},
    {"tile_layer_shift", F_TileLayerAt<&CRoom::ShiftTileLayer>},
    {"tile_layer_find", F_TileLayerFind},
    {"tile_layer_delete_at", F_TileLayerAt<&CRoom::DeleteTilesAt>},
    {"tile_layer_depth", F_TileLayerDepth},
};

}  // namespace

// Run this after the graphics family has registered the tile names, since it replaces their
// routines and adds no names of its own.
void Tile_InitFunctions() {
    for (const TileRoutine& row : kTileRoutines) Code_Function_Replace(row.name, row.routine);
}
