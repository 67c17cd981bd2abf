// The tile-word builtins, which compose and take apart tile words, and the builtins of single
// tile elements. Words answer as signed 32-bit numbers (bit 31 set reads negative) and are read as
// 32-bit patterns, so an unsigned word from tilemap_get comes back whole.
#include "core/Code_Builtins.h"
#include "room/Function_Tilemap.h"
#include "room/Layer_BuiltinArgs.h"
#include "room/Layer_BuiltinOps.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"
#include "room/Tilemap_Data.h"

#include <string>

namespace {

using Args = ScriptValue*;
// The parameter list has to match BuiltinRoutine, or the table entries below would not convert. No
// routine here uses the calling instances.
#define TILE_ROUTINE(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args)

// The cast keeps all 32 bits and changes only how they read: 0x80000001 answers -2147483647, which
// read back as a 32-bit pattern is 0x80000001 again.
void ResultWord(ScriptValue& result, uint32_t word) { Result_SetReal(result, int32_t(word)); }

// ---- tile words ----

TILE_ROUTINE(F_TileSetEmpty) {
    // The -1 goes in first, so a wrong count leaves it as the answer; the other word builtins
    // follow the same order.
    Result_SetReal(result, -1);
    // Only the index bits go, so the flags survive: a word holding index 5 and TILE_FLIP answers
    // TILE_FLIP alone.
    if (LayerBuiltin_CountIs(argc, 1)) ResultWord(result, LayerRead_UInt32(args, 0) & ~TILE_INDEX_MASK);
}

// (word, index): the index is not masked, so bits above 18 land among the flags.
TILE_ROUTINE(F_TileSetIndex) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    // The old index is cleared before the new one is merged in; otherwise index 5 replaced by 2
    // would come out as 5 | 2 = 7.
    ResultWord(result, LayerRead_UInt32(args, 1) | (LayerRead_UInt32(args, 0) & ~TILE_INDEX_MASK));
}

// (word, on): the bit set when on is above 0.5, else cleared.
template <uint32_t Bit>
TILE_ROUTINE(F_TileSetBit) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    const uint32_t word = LayerRead_UInt32(args, 0);
    // The argument is read as a float and 0.5 itself clears the bit. Everything in the word
    // outside Bit stays as it was.
    ResultWord(result, Arg_GetFloat(args, 1) > 0.5f ? word | Bit : word & ~Bit);
}

// The readers report a wrong count under the tilemap_ prefix.
bool ReaderCountIs(int32_t argc) {
    if (argc == 1) return true;
    // LayerBuiltin_CountIs would name the builtin without the prefix, so the text is built here:
    // tile_get_index with two arguments reports "tilemap_tile_get_index() - wrong number of
    // arguments".
    const std::string text = "tilemap_" + std::string(Code_CurrentBuiltinName()) + "() - wrong number of arguments";
    LayerBuiltin_Error(text.c_str());
    return false;
}

// One body serves the five readers, with Answer fixed at compile time. The empty and flag tests
// answer 0 or 1, so -1 from them means a wrong count.
template <auto Answer>
TILE_ROUTINE(F_TileGet) {
    Result_SetReal(result, -1);
    if (ReaderCountIs(argc)) Result_SetReal(result, Answer(LayerRead_UInt32(args, 0)));
}

double WordIsEmpty(uint32_t word) { return Tile_IsEmpty(word) ? 1 : 0; }
double WordIndex(uint32_t word) { return Tile_Index(word); }
template <uint32_t Bit>
double WordBit(uint32_t word) {
    return (word & Bit) ? 1 : 0;
}

// ---- tile elements ----

CLayerTileElement* TileArg(const ScriptValue* args) { return LayerBuiltin_ElementArgOf<CLayerTileElement>(args); }

// (element id) any element of the room, or (layer, element id) a tile on that layer.
TILE_ROUTINE(F_LayerTileExists) {
    Result_SetReal(result, 0);
    if (argc != 1 && argc != 2) return LayerBuiltin_ErrorNamed("() - takes one or two parameters");
    if (argc == 1) return Result_SetBool(result, LayerBuiltin_ElementArg(args) != nullptr);
    if (CLayer* layer = LayerBuiltin_LayerArg(args))
        Result_SetBool(result, LayerBuiltin_HasElementOfKind(layer, Arg_GetInt32(args, 1), LAYERELEMENT_TILE));
}

// (layer, x, y, sprite, left, top, width, height)
TILE_ROUTINE(F_LayerTileCreate) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 8)) return;
    CLayer* layer = LayerBuiltin_CreatorLayer(args);
    if (!layer) return;
    // Arguments 4 to 7 go in as left, top, width, height, the order layer_tile_region also takes;
    // position and sprite come before them in the call.
    const int32_t region[4] = {Arg_GetInt32(args, 4), Arg_GetInt32(args, 5), Arg_GetInt32(args, 6),
                               Arg_GetInt32(args, 7)};
    Result_SetReal(result, Layer_NewTileElement(Layer_GetTargetRoom(), layer, Arg_GetFloat(args, 1),
                                                Arg_GetFloat(args, 2), Arg_GetInt32(args, 3), region));
}

// (element, left, top, width, height)
TILE_ROUTINE(F_LayerTileRegion) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 5)) return;
    CLayerTileElement* tile = TileArg(args);
    if (!tile) return;
    // The four numbers are stored as given, with no test against the sprite's size. The answer is
    // -1 after a change too, so it does not tell success from a missing tile.
    tile->left = Arg_GetInt32(args, 1);
    tile->top = Arg_GetInt32(args, 2);
    tile->width = Arg_GetInt32(args, 3);
    tile->height = Arg_GetInt32(args, 4);
}

// Answers an array of four reals in the order layer_tile_region takes them, or the plain number -1
// for a missing tile, so a script has to tell the two apart before indexing.
TILE_ROUTINE(F_LayerTileGetRegion) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    if (const CLayerTileElement* tile = TileArg(args))
        LayerBuiltin_ResultReals(result, {double(tile->left), double(tile->top), double(tile->width),
                                          double(tile->height)});
}

template <auto Member, auto Read>
constexpr BuiltinRoutine SetTile = LayerBuiltin_SetField<TileArg, Member, Read>;
// Default is chosen per field: -1 for the sprite, 1 for the scales and 0 for the rest, where the
// tilemap getters use -1 throughout.
template <auto Member, int Default>
constexpr BuiltinRoutine GetTile = LayerBuiltin_GetField<TileArg, Member, Default>;

using Tile = CLayerTileElement;

// The third value is the argument count, which the F_ routines test again themselves, so a row and
// its routine have to change together. layer_tile_exists adds Takes(1, 2) because it accepts
// either count.
const BuiltinRegistration kTileBuiltins[] = {
    {"tile_set_empty", F_TileSetEmpty, 1, 1},
    {"tile_set_index", F_TileSetIndex, 2, 1},
    {"tile_set_flip", F_TileSetBit<TILE_FLIP>, 2, 1},
    {"tile_set_mirror", F_TileSetBit<TILE_MIRROR>, 2, 1},
    {"tile_set_rotate", F_TileSetBit<TILE_ROTATE>, 2, 1},
    {"tile_get_empty", F_TileGet<WordIsEmpty>, 1, 1},
    {"tile_get_index", F_TileGet<WordIndex>, 1, 1},
    {"tile_get_flip", F_TileGet<WordBit<TILE_FLIP>>, 1, 1},
    {"tile_get_mirror", F_TileGet<WordBit<TILE_MIRROR>>, 1, 1},
    {"tile_get_rotate", F_TileGet<WordBit<TILE_ROTATE>>, 1, 1},

    {"layer_tile_exists", F_LayerTileExists, 2, 1, Takes(1, 2)},
    {"layer_tile_create", F_LayerTileCreate, 8, 1},
    {"layer_tile_destroy", LayerBuiltin_DestroyElement, 1, 1},
    {"layer_tile_region", F_LayerTileRegion, 5, 1},
    {"layer_tile_get_region", F_LayerTileGetRegion, 1, 1},
    {"layer_tile_change", SetTile<&Tile::sprite, LayerRead_Int>, 2, 1},
    {"layer_tile_get_sprite", GetTile<&Tile::sprite, -1>, 1, 1},
    {"layer_tile_xscale", SetTile<&Tile::xscale, LayerRead_Float>, 2, 1},
    {"layer_tile_get_xscale", GetTile<&Tile::xscale, 1>, 1, 1},
    {"layer_tile_yscale", SetTile<&Tile::yscale, LayerRead_Float>, 2, 1},
    {"layer_tile_get_yscale", GetTile<&Tile::yscale, 1>, 1, 1},
    {"layer_tile_blend", SetTile<&Tile::blend, LayerRead_UInt32>, 2, 1},
    {"layer_tile_get_blend", GetTile<&Tile::blend, 0>, 1, 1},
    {"layer_tile_alpha", SetTile<&Tile::alpha, LayerRead_Float>, 2, 1},
    {"layer_tile_get_alpha", GetTile<&Tile::alpha, 0>, 1, 1},
    {"layer_tile_x", SetTile<&Tile::x, LayerRead_Float>, 2, 1},
    {"layer_tile_get_x", GetTile<&Tile::x, 0>, 1, 1},
    {"layer_tile_y", SetTile<&Tile::y, LayerRead_Float>, 2, 1},
    {"layer_tile_get_y", GetTile<&Tile::y, 0>, 1, 1},
    {"layer_tile_visible", SetTile<&Tile::visible, LayerRead_NotZero>, 2, 1},
    {"layer_tile_get_visible", GetTile<&Tile::visible, 0>, 1, 1},
};

}  // namespace

void Layer_RegisterTileBuiltins() { Code_Function_AddAll(kTileBuiltins); }
