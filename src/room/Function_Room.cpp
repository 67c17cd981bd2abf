/*
 * Lets scripts create, copy and edit room resources and fill them with instance and tile records.
 * An editing routine turns argument 0 into a CRoom and writes the converted arguments straight
 * into its fields; without such a room it changes nothing. Background and view edits also need a
 * slot number in range, checked before the first write. Operations on whole rooms, such as adding,
 * duplicating and assigning, pass indices to the room table functions instead. Tile records are
 * built in one shared helper, so the plain and the extended builtin differ only in scale and
 * colour.
 */
#include "room/Function_Room.h"

#include <algorithm>
#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Value_Convert.h"
#include "room/Room_Run.h"
#include "room/Room_Table.h"

namespace {

using Args = ScriptValue*;

// The room named by the first argument; null (the builtin then does nothing) when it holds none.
CRoom* RoomArg(Args args) { return Room_Data(Arg_GetInt32(args, 0)); }

// A slot number 0-7 from an argument; -1 for any other.
int32_t SlotArg(Args args, int32_t i) {
    // Backgrounds and views share this one limit. A slot of 7 passes, while 8 and -3 both become
    // -1, so callers test only for a negative slot before indexing the array.
    const int32_t slot = Arg_GetInt32(args, i);
    return slot >= 0 && slot < ROOM_SLOT_COUNT ? slot : -1;
}

// Building a std::string from a null pointer is undefined, so null text becomes an empty string
// first. The result is a copy that does not depend on the argument's lifetime.
std::string TextArg(Args args, int32_t i) {
    const char* text = Arg_GetString(args, i);
    return text ? text : "";
}

void F_RoomExists(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetBool(result, Room_Exists(Arg_GetInt32(args, 0)));
}

// Serves both room_name and room_get_name.
void F_RoomGetName(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    result.SetString(Room_Name(Arg_GetInt32(args, 0)));
}

void F_RoomSetWidth(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->width = Arg_GetInt32(args, 1);
}

void F_RoomSetHeight(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->height = Arg_GetInt32(args, 1);
}

void F_RoomSetCaption(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->caption = TextArg(args, 1);
}

void F_RoomSetPersistent(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->persistent = Arg_GetBool(args, 1);
}

// Only the text is kept: nothing is compiled, and the room's creation code stays.
void F_RoomSetCode(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->creationCodeText = TextArg(args, 1);
}

void F_RoomSetBackgroundColour(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    CRoom* room = RoomArg(args);
    if (!room) return;
    // The cast keeps the bits of the signed argument: -1 is stored as 0xFFFFFFFF.
    room->colour = uint32_t(Arg_GetInt32(args, 1));
    room->showColour = Arg_GetBool(args, 2);
}

// (room, slot, visible, foreground, background, x, y, htiled, vtiled, hspeed, vspeed, alpha);
// the blend stays.
void F_RoomSetBackground(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    CRoom* room = RoomArg(args);
    const int32_t slot = SlotArg(args, 1);
    // Both the room and the slot are settled before anything is written, so a bad call never
    // leaves a background half changed.
    if (!room || slot < 0) return;
    // A reference into the room's own array: the assignments below edit the resource in place.
    RoomBackground& background = room->backgrounds[slot];
    background.visible = Arg_GetBool(args, 2);
    background.foreground = Arg_GetBool(args, 3);
    background.index = Arg_GetInt32(args, 4);
    background.x = Arg_GetFloat(args, 5);
    background.y = Arg_GetFloat(args, 6);
    background.htiled = Arg_GetBool(args, 7);
    background.vtiled = Arg_GetBool(args, 8);
    // The scale is not among the twelve arguments and goes back to 1 on each call, so an earlier
    // scale does not survive, while the blend does.
    background.xscale = 1;
    background.yscale = 1;
    background.hspeed = Arg_GetFloat(args, 9);
    background.vspeed = Arg_GetFloat(args, 10);
    background.alpha = Arg_GetFloat(args, 11);
}

// (room, view, visible, view x, y, w, h, port x, y, w, h, hborder, vborder, hspeed, vspeed,
// object); the angle, surface and camera stay.
void F_RoomSetView(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    CRoom* room = RoomArg(args);
    const int32_t slot = SlotArg(args, 1);
    if (!room || slot < 0) return;
    RoomView& view = room->views[slot];
    view.visible = Arg_GetBool(args, 2);
    // The view rectangle, arguments 3-6, is read as floats and can hold fractions. The port
    // rectangle, arguments 7-10, and everything after it are read as whole numbers.
    view.xview = Arg_GetFloat(args, 3);
    view.yview = Arg_GetFloat(args, 4);
    view.wview = Arg_GetFloat(args, 5);
    view.hview = Arg_GetFloat(args, 6);
    view.xport = Arg_GetInt32(args, 7);
    view.yport = Arg_GetInt32(args, 8);
    view.wport = Arg_GetInt32(args, 9);
    view.hport = Arg_GetInt32(args, 10);
    view.hborder = Arg_GetInt32(args, 11);
    view.vborder = Arg_GetInt32(args, 12);
    view.hspeed = Arg_GetInt32(args, 13);
    view.vspeed = Arg_GetInt32(args, 14);
    view.object = Arg_GetInt32(args, 15);
}

// This switch belongs to the room as a whole and is separate from the visible flag of each view,
// which F_RoomSetView writes.
void F_RoomSetViewEnabled(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->viewsEnabled = Arg_GetBool(args, 1);
}

void F_RoomAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, Args) { Result_SetReal(result, Room_Add()); }

// Whatever Room_Duplicate returns goes to the script as it is, with no report, unlike
// F_RoomAssign.
void F_RoomDuplicate(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, Room_Duplicate(Arg_GetInt32(args, 0)));
}

// Writes no answer: a failed assignment shows only through the report.
void F_RoomAssign(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (!Room_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)))
        Error_ReportRuntime("Error assigning a room.", false);
}

void F_RoomInstanceAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    CRoom* room = RoomArg(args);
    // A missing room answers -1 without a report.
    Result_SetReal(result, room ? room->AddInstanceRecord(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetInt32(args, 3)) : -1);
}

// Instance records are kept: only the tile records have a clear.
void F_RoomInstanceClear(ScriptValue&, CInstance*, CInstance*, int32_t, Args) {}

// (room, background, left, top, width, height, x, y, depth) into a tile record of `colour`,
// scaled as given; -1 without a room or background.
double AddTile(Args args, float xscale, float yscale, uint32_t colour) {
    CRoom* room = RoomArg(args);
    if (!room) return -1;
    RoomTileRecord tile;
    tile.background = Arg_GetInt32(args, 1);
    // Room_BackgroundSize is called only to learn whether the background exists. The size it fills
    // in is dropped, as the tile takes its own width and height from arguments 4 and 5.
    int32_t width = 0, height = 0;
    if (!Room_BackgroundSize(tile.background, width, height)) {
        Error_ReportRuntime("Background does not exist.", false);
        return -1;
    }
    tile.left = Arg_GetInt32(args, 2);
    tile.top = Arg_GetInt32(args, 3);
    tile.width = Arg_GetInt32(args, 4);
    tile.height = Arg_GetInt32(args, 5);
    // Records take position and depth as whole numbers, whereas tile_add in Function_Tile.cpp
    // reads them as floats.
    tile.x = Arg_GetInt32(args, 6);
    tile.y = Arg_GetInt32(args, 7);
    tile.depth = Arg_GetInt32(args, 8);
    tile.xscale = xscale;
    tile.yscale = yscale;
    tile.colour = colour;
    return room->AddTileRecord(tile);
}

// The colour holds alpha in its top byte and white below it, so this equals room_tile_add_ext with
// both scales and alpha at 1.
void F_RoomTileAdd(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    Result_SetReal(result, AddTile(args, 1, 1, 0xFFFFFFFF));
}

// (… as room_tile_add, xscale, yscale, alpha): the alpha byte is alpha clamped to 0-1 times 255,
// truncated.
void F_RoomTileAddExt(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    // Clamping comes before the multiplication so that the result stays within 0-255 and fits the
    // one byte it is shifted into.
    const double alpha = std::clamp(Arg_GetReal(args, 11), 0.0, 1.0);
    // An alpha of 0.5 gives 127.5, cut to 127 or 0x7F, and the tile colour becomes 0x7FFFFFFF. The
    // lower three bytes are always white, since the builtin takes no tint.
    const uint32_t alphaByte = uint32_t(Value_RealToInt32(alpha * 255.0));
    Result_SetReal(result, AddTile(args, Arg_GetFloat(args, 9), Arg_GetFloat(args, 10), alphaByte << 24 | 0xFFFFFF));
}

void F_RoomTileClear(ScriptValue&, CInstance*, CInstance*, int32_t, Args args) {
    if (CRoom* room = RoomArg(args)) room->ClearTileRecords();
}

void F_RoomGetCamera(ScriptValue& result, CInstance*, CInstance*, int32_t, Args args) {
    CRoom* room = RoomArg(args);
    const int32_t slot = SlotArg(args, 1);
    // The slot is tested before the array is indexed; a missing room and a slot out of range both
    // answer -1.
    Result_SetReal(result, room && slot >= 0 ? room->views[slot].camera : -1);
}

// No routine here checks argc, so the first number must cover the highest argument read:
// F_RoomTileAddExt reads up to argument 11, hence 12. The two spellings of the background colour
// builtin share one routine.
const BuiltinRegistration kRoomBuiltins[] = {
    {"room_name", F_RoomGetName, 1, 0},
    {"room_exists", F_RoomExists, 1, 0},
    {"room_get_name", F_RoomGetName, 1, 0},
    {"room_set_width", F_RoomSetWidth, 2, 1},
    {"room_set_height", F_RoomSetHeight, 2, 1},
    {"room_set_caption", F_RoomSetCaption, 2, 1},
    {"room_set_persistent", F_RoomSetPersistent, 2, 1},
    {"room_set_code", F_RoomSetCode, 2, 1},
    {"room_set_background_color", F_RoomSetBackgroundColour, 3, 1},
    {"room_set_background_colour", F_RoomSetBackgroundColour, 3, 1},
    {"room_set_background", F_RoomSetBackground, 12, 1},
    {"room_set_view", F_RoomSetView, 16, 1},
    {"room_set_view_enabled", F_RoomSetViewEnabled, 2, 1},
    {"room_add", F_RoomAdd, 0, 1},
    {"room_duplicate", F_RoomDuplicate, 1, 1},
    {"room_assign", F_RoomAssign, 2, 1},
    {"room_instance_add", F_RoomInstanceAdd, 4, 1},
    {"room_instance_clear", F_RoomInstanceClear, 1, 1},
    {"room_tile_add", F_RoomTileAdd, 9, 1},
    {"room_tile_add_ext", F_RoomTileAddExt, 12, 1},
    {"room_tile_clear", F_RoomTileClear, 1, 1},
};

// Rooms of the newer format have cameras.
const BuiltinRegistration kCameraBuiltins[] = {
    {"room_get_camera", F_RoomGetCamera, 2, 1},
};

}  // namespace

// The camera row goes in after the others, so the room builtins keep the same order among
// themselves for either format.
void Room_RegisterBuiltins(bool newerFormat) {
    Code_Function_AddAll(kRoomBuiltins);
    if (newerFormat) Code_Function_AddAll(kCameraBuiltins);
}
