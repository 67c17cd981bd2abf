// The tilemap builtins. A tilemap without words (made with a size that gives none) is reported
// as corrupted by every builtin that reads, writes, clears or draws its cells, and no cell test
// ever reaches outside the words, whatever the tileset says.
//
// Tile words are read as 32-bit patterns: the unsigned words tilemap_get answers (bit 31 set)
// and their signed forms give the same word back.
#include "room/Function_Tilemap.h"

#include "assets/Background_Table.h"
#include "core/Code_Builtins.h"
#include "instance/Instance_Core.h"
#include "render/GR_View.h"
#include "room/Layer_BuiltinArgs.h"
#include "room/Layer_BuiltinOps.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"
#include "room/Room_Draw.h"
#include "room/Tilemap_Data.h"

namespace {

using Args = ScriptValue*;
#define TILEMAP_ROUTINE(name) void name(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, Args args)

constexpr const char* kNotFound = "() - couldn't find specified tilemap\n";
constexpr const char* kIndexOutside = "() - tile index outside tile set count\n";

CLayerTilemapElement* TilemapArg(const ScriptValue* args) {
    return LayerBuiltin_ElementArgOf<CLayerTilemapElement>(args);
}

CLayerTilemapElement* TilemapOrSay(Args args) {
    return LayerBuiltin_ElementOrSay<CLayerTilemapElement>(args, kNotFound);
}

// "<name>() - tilemap element corrupted", some builtins with a line break, when the tilemap has
// no words.
bool Corrupted(const CLayerTilemapElement& tilemap, bool lineBreak = false) {
    if (tilemap.tiles) return false;
    LayerBuiltin_ErrorNamed(lineBreak ? "() - tilemap element corrupted\n" : "() - tilemap element corrupted");
    return true;
}

// Whether cell (cx, cy) exists; otherwise the first failing test is said.
bool CellOrSay(const CLayerTilemapElement& tilemap, int32_t cx, int32_t cy) {
    const char* failure = cx < 0                 ? "() - x coordinate smaller than 0\n"
                          : cx >= tilemap.width  ? "() - x coordinate larger than tilemap width\n"
                          : cy < 0               ? "() - y coordinate smaller than 0\n"
                          : cy >= tilemap.height ? "() - y coordinate larger than tilemap height\n"
                                                 : nullptr;
    if (failure) LayerBuiltin_ConsoleNamed(failure);
    return !failure;
}

// The checks of the builtins that address a tilemap by room pixel: the tilemap, its words and
// its tileset. Null after the report when one is missing.
struct PixelMap {
    CLayerTilemapElement* tilemap;
    const BackgroundTileset* tileset;
};
bool PixelMapOrSay(Args args, bool lineBreak, PixelMap& map) {
    map.tilemap = TilemapOrSay(args);
    if (!map.tilemap || Corrupted(*map.tilemap, lineBreak)) return false;
    map.tileset = Tilemap_Tileset(map.tilemap->tileset);
    if (map.tileset) return true;
    LayerBuiltin_ErrorNamed(lineBreak ? "() - could not find tileset for this map\n"
                                      : "() - could not find tileset for this map");
    return false;
}

// ---- the element ----

TILEMAP_ROUTINE(F_LayerTilemapGetId) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, "() - specified tilemap not found\n"))
        Result_SetReal(result, LayerBuiltin_LayerNamedElement(layer, LAYERELEMENT_TILEMAP));
}

TILEMAP_ROUTINE(F_LayerTilemapExists) {
    Result_SetReal(result, 0);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, "() - specified tilemap not found\n"))
        Result_SetBool(result, LayerBuiltin_HasElementOfKind(layer, Arg_GetInt32(args, 1), LAYERELEMENT_TILEMAP));
}

// (layer, x, y, tileset, width, height)
TILEMAP_ROUTINE(F_LayerTilemapCreate) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 6)) return;
    CLayer* layer = LayerBuiltin_CreatorLayer(args);
    if (!layer) return;
    const int32_t id = Layer_NewTilemapElement(Layer_GetTargetRoom(), layer, Arg_GetFloat(args, 1),
                                               Arg_GetFloat(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                                               Arg_GetInt32(args, 5));
    Result_SetReal(result, id);
}

// The tileset's tile width or height, or the report that it is missing.
template <auto Member>
TILEMAP_ROUTINE(F_TilemapGetTileSize) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    const CLayerTilemapElement* tilemap = TilemapArg(args);
    if (!tilemap) return;
    const BackgroundTileset* tileset = Tilemap_Tileset(tilemap->tileset);
    if (!tileset) return LayerBuiltin_ErrorNamed("() - could not find tileset for this map");
    Result_SetReal(result, tileset->*Member);
}

// ---- cells ----

// (tilemap, word, cell x, cell y)
TILEMAP_ROUTINE(F_TilemapSet) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 4, "() - wrong number of arguments\n")) return;
    CLayerTilemapElement* tilemap = TilemapOrSay(args);
    if (!tilemap || Corrupted(*tilemap, true)) return;
    const uint32_t word = LayerRead_UInt32(args, 1);
    const int32_t cx = Arg_GetInt32(args, 2), cy = Arg_GetInt32(args, 3);
    if (!CellOrSay(*tilemap, cx, cy)) return;
    // Without a tileset there is nothing to test the index against.
    const BackgroundTileset* tileset = Tilemap_Tileset(tilemap->tileset);
    if (tileset && !Tilemap_IndexInTileset(word, *tileset)) return LayerBuiltin_ConsoleNamed(kIndexOutside);
    *Tilemap_Cell(*tilemap, cx, cy) = word;
}

// (tilemap, cell x, cell y)
TILEMAP_ROUTINE(F_TilemapGet) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 3)) return;
    const CLayerTilemapElement* tilemap = TilemapOrSay(args);
    if (!tilemap || Corrupted(*tilemap)) return;
    const int32_t cx = Arg_GetInt32(args, 1), cy = Arg_GetInt32(args, 2);
    if (CellOrSay(*tilemap, cx, cy)) Result_SetReal(result, *Tilemap_Cell(*tilemap, cx, cy));
}

// (tilemap, word, x, y)
TILEMAP_ROUTINE(F_TilemapSetAtPixel) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 4)) return;
    PixelMap map;
    if (!PixelMapOrSay(args, true, map)) return;
    const uint32_t word = LayerRead_UInt32(args, 1);
    int32_t cx, cy;
    const BackgroundTileset& tileset = *map.tileset;
    if (!Tilemap_PixelToHeldCell(*map.tilemap, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), tileset.tileWidth,
                                 tileset.tileHeight, cx, cy))
        return;
    if (!Tilemap_IndexInTileset(word, tileset)) return LayerBuiltin_ConsoleNamed(kIndexOutside);
    *Tilemap_Cell(*map.tilemap, cx, cy) = word;
}

// (tilemap, x, y): what `answer` makes of the cell under the pixel, the column and row of the
// rule given as they are or held to the map; nothing for a pixel outside.
template <bool Held, auto Answer>
TILEMAP_ROUTINE(F_TilemapAtPixel) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 3)) return;
    PixelMap map;
    if (!PixelMapOrSay(args, false, map)) return;
    const auto toCell = Held ? Tilemap_PixelToHeldCell : Tilemap_PixelToCell;
    int32_t cx, cy;
    if (toCell(*map.tilemap, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), map.tileset->tileWidth,
               map.tileset->tileHeight, cx, cy))
        Result_SetReal(result, Answer(*map.tilemap, cx, cy));
}

double CellWord(const CLayerTilemapElement& tilemap, int32_t cx, int32_t cy) { return *Tilemap_Cell(tilemap, cx, cy); }
double CellColumn(const CLayerTilemapElement&, int32_t cx, int32_t) { return cx; }
double CellRow(const CLayerTilemapElement&, int32_t, int32_t cy) { return cy; }

// (tilemap, word): every cell, without the index test; a missing tilemap is not reported.
TILEMAP_ROUTINE(F_TilemapClear) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    CLayerTilemapElement* tilemap = TilemapArg(args);
    if (tilemap && !Corrupted(*tilemap)) Tilemap_Clear(*tilemap, LayerRead_UInt32(args, 1));
}

// ---- drawing ----

// (tilemap, x, y): now, at (x, y) and the calling instance's depth, whatever its layer shows.
TILEMAP_ROUTINE(F_TilemapDraw) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 3)) return;
    CLayerTilemapElement* tilemap = TilemapOrSay(args);
    if (!tilemap || Corrupted(*tilemap)) return;
    Draw_TilemapElement(g_GRView.viewRect, nullptr, tilemap, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                        self ? self->depth : 0.0f);
}

// (tileset, word, frame, x, y)
TILEMAP_ROUTINE(F_DrawTile) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 5)) return;
    const int32_t index = Arg_GetInt32(args, 0);
    const BackgroundTileset* tileset = Tilemap_Tileset(index);
    if (!tileset) return LayerBuiltin_ConsoleNamed(kNotFound);
    const uint32_t word = LayerRead_UInt32(args, 1);
    if (!Tilemap_IndexInTileset(word, *tileset)) return LayerBuiltin_ConsoleNamed(kIndexOutside);
    Draw_TileData(index, word, Arg_GetInt32(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}

// ---- masks and the frame ----

TILEMAP_ROUTINE(F_TilemapSetGlobalMask) {
    Result_SetReal(result, -1);
    if (LayerBuiltin_CountIs(argc, 1)) Tilemap_GlobalMask = LayerRead_UInt32(args, 0);
}

TILEMAP_ROUTINE(F_TilemapGetGlobalMask) { Result_SetReal(result, Tilemap_GlobalMask); }

TILEMAP_ROUTINE(F_TilemapSetMask) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    if (CLayerTilemapElement* tilemap = TilemapOrSay(args)) tilemap->mask = LayerRead_UInt32(args, 1);
}

template <auto Member>
TILEMAP_ROUTINE(F_TilemapGetSaying) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    if (const CLayerTilemapElement* tilemap = TilemapOrSay(args)) Result_SetReal(result, tilemap->*Member);
}

template <auto Member, auto Read>
constexpr BuiltinRoutine SetTilemap = LayerBuiltin_SetField<TilemapArg, Member, Read>;
template <auto Member>
constexpr BuiltinRoutine GetTilemap = LayerBuiltin_GetField<TilemapArg, Member, -1>;

using Tilemap = CLayerTilemapElement;

const BuiltinRegistration kTilemapBuiltins[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2, 1},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6, 1},
    {"layer_tilemap_destroy", LayerBuiltin_DestroyElement, 1, 1},
    {"tilemap_tileset", SetTilemap<&Tilemap::tileset, LayerRead_Int>, 2, 1},
    {"tilemap_x", SetTilemap<&Tilemap::x, LayerRead_Float>, 2, 1},
    {"tilemap_y", SetTilemap<&Tilemap::y, LayerRead_Float>, 2, 1},
    {"tilemap_set", F_TilemapSet, 4, 1},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4, 1},
    {"tilemap_get_tileset", GetTilemap<&Tilemap::tileset>, 1, 1},
    {"tilemap_get_tile_width", F_TilemapGetTileSize<&BackgroundTileset::tileWidth>, 1, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileSize<&BackgroundTileset::tileHeight>, 1, 1},
    {"tilemap_get_width", GetTilemap<&Tilemap::width>, 1, 1},
    {"tilemap_get_height", GetTilemap<&Tilemap::height>, 1, 1},
    {"tilemap_get_x", GetTilemap<&Tilemap::x>, 1, 1},
    {"tilemap_get_y", GetTilemap<&Tilemap::y>, 1, 1},
    {"tilemap_get", F_TilemapGet, 3, 1},
    {"tilemap_get_at_pixel", F_TilemapAtPixel<true, CellWord>, 3, 1},
    {"tilemap_get_cell_x_at_pixel", F_TilemapAtPixel<false, CellColumn>, 3, 1},
    {"tilemap_get_cell_y_at_pixel", F_TilemapAtPixel<false, CellRow>, 3, 1},
    {"tilemap_clear", F_TilemapClear, 2, 1},
    {"tilemap_draw", F_TilemapDraw, 3, 1},
    {"draw_tile", F_DrawTile, 5, 1},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1, 1},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0, 1},
    {"tilemap_set_mask", F_TilemapSetMask, 2, 1},
    {"tilemap_get_mask", F_TilemapGetSaying<&Tilemap::mask>, 1, 1},
    {"tilemap_get_frame", F_TilemapGetSaying<&Tilemap::frame>, 1, 1},
};

}  // namespace

void Layer_RegisterTilemapBuiltins() { Code_Function_AddAll(kTilemapBuiltins); }
