// What the layer, element, tilemap and tile builtins share: their messages, the room they act on,
// how a layer or an element is named by an argument, and the routines of the builtins that only
// set or read one field.
//
// Every builtin sets its default result first, then checks its argument count, then finds the
// room: the target room when it exists, else the current one. A builtin that needs a room and
// finds none says so on the console and leaves its default, so none ever acts on a missing room.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Code_Args.h"
#include "room/Layer_Types.h"

class CInstance;
class CRoom;

// A non-fatal error report of the text.
void LayerBuiltin_Error(const char* text);
// The running builtin's name followed by `suffix` as a non-fatal error report, or on the console.
void LayerBuiltin_ErrorNamed(const char* suffix);
void LayerBuiltin_ConsoleNamed(const char* suffix);
// True when `argc` is `expected`; otherwise the running builtin's name followed by `suffix` is
// reported as an error.
bool LayerBuiltin_CountIs(int32_t argc, int32_t expected, const char* suffix = "() - wrong number of arguments");

// The room the builtins act on; null, after the console line "<name>() - room is invalid", when
// there is neither a valid target room nor a current room.
CRoom* LayerBuiltin_Room();
// A string argument names a layer (without regard to case); anything else is a layer id.
CLayer* LayerBuiltin_Layer(CRoom* room, const ScriptValue* args, int32_t i);
// The layer that argument `i` names in the builtins' room; null when there is no room or no layer.
CLayer* LayerBuiltin_LayerArg(const ScriptValue* args, int32_t i = 0);

// The layer argument 0 names in the builtins' room; when there is none, `missing` after the
// builtin's name is said by `say` (nothing more when there is no room: that was said already).
CLayer* LayerBuiltin_LayerOrSay(const ScriptValue* args, const char* missing,
                                void (*say)(const char*) = LayerBuiltin_ConsoleNamed);
// The layer of argument 0 for a builtin that makes an element; null, after the console line
// "<name>() - could not find specified layer in current room", when there is none.
inline CLayer* LayerBuiltin_CreatorLayer(const ScriptValue* args) {
    return LayerBuiltin_LayerOrSay(args, "() - could not find specified layer in current room\n");
}

// The element kind each element record stands for.
template <typename Element>
inline constexpr int32_t kElementKind = 0;
template <>
inline constexpr int32_t kElementKind<CLayerBackgroundElement> = LAYERELEMENT_BACKGROUND;
template <>
inline constexpr int32_t kElementKind<CLayerSpriteElement> = LAYERELEMENT_SPRITE;
template <>
inline constexpr int32_t kElementKind<CLayerTilemapElement> = LAYERELEMENT_TILEMAP;
template <>
inline constexpr int32_t kElementKind<CLayerTileElement> = LAYERELEMENT_TILE;

// The element when it is of that kind; null otherwise.
template <typename Element>
Element* LayerBuiltin_OfKind(CLayerElement* element) {
    return element && element->kind == kElementKind<Element> ? static_cast<Element*>(element) : nullptr;
}
// The element whose id is argument `i` in the builtins' room (null when there is none), and the
// same when it is of that kind.
CLayerElement* LayerBuiltin_ElementArg(const ScriptValue* args, int32_t i = 0);
template <typename Element>
Element* LayerBuiltin_ElementArgOf(const ScriptValue* args) {
    return LayerBuiltin_OfKind<Element>(LayerBuiltin_ElementArg(args));
}

// The id of the layer's element named like the layer itself, when it is of that kind; else -1.
int32_t LayerBuiltin_LayerNamedElement(CLayer* layer, int32_t kind);
// Whether the layer's first element of that id is of that kind.
bool LayerBuiltin_HasElementOfKind(CLayer* layer, int32_t id, int32_t kind);
// The routine of the element destroyers (element id): the element of that id goes whatever its
// kind, and a dynamic layer it leaves empty goes with it. Answers -1.
void LayerBuiltin_DestroyElement(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args);

// The console line of a builtin that finds no element, said only when there is a room (without
// one, "room is invalid" was said already).
void LayerBuiltin_SayMissing(const char* missing);
// The element argument 0 names when it is of that kind (any kind for CLayerElement); null, after
// `missing` on the console, otherwise.
template <typename Element>
Element* LayerBuiltin_ElementOrSay(const ScriptValue* args, const char* missing) {
    CLayerElement* found = LayerBuiltin_ElementArg(args);
    Element* element;
    if constexpr (kElementKind<Element> == 0) element = found;
    else element = LayerBuiltin_OfKind<Element>(found);
    if (!element) LayerBuiltin_SayMissing(missing);
    return element;
}

// A new one-row array of the reals.
void LayerBuiltin_ResultReals(ScriptValue& result, const std::vector<double>& values);

// ---- readers of a setter's value and answers of a getter ----
inline int32_t LayerRead_Int(const ScriptValue* args, int32_t i) { return Arg_GetInt32(args, i); }
inline float LayerRead_Float(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i); }
inline bool LayerRead_Bool(const ScriptValue* args, int32_t i) { return Arg_GetBool(args, i); }
// A colour given as an int keeps its bit pattern.
inline uint32_t LayerRead_IntBits(const ScriptValue* args, int32_t i) { return uint32_t(Arg_GetInt32(args, i)); }
// Truncated to 64 bits, the low 32 kept: 16777215.9 is 0xFFFFFF, and 4294967295 all ones. Tile
// words and masks are read so, keeping the pattern of their signed and unsigned forms alike.
inline uint32_t LayerRead_UInt32(const ScriptValue* args, int32_t i) { return Arg_GetUInt32(args, i); }
// True for every value but 0.
inline bool LayerRead_NotZero(const ScriptValue* args, int32_t i) { return Arg_GetFloat(args, i) != 0.0f; }

inline double LayerAnswer(float value) { return value; }
inline double LayerAnswer(int32_t value) { return value; }
inline double LayerAnswer(uint32_t value) { return value; }
inline double LayerAnswer(bool value) { return value ? 1 : 0; }
// A colour answered as a signed 32-bit number.
inline double LayerAnswer_Signed(uint32_t value) { return int32_t(value); }
inline constexpr auto kLayerAnswer = [](auto value) { return LayerAnswer(value); };

// The routine of a builtin (holder id, value) that sets one field and answers -1. `Find` gives the
// record holding the field from the arguments, or null; `Read` reads argument 1.
template <auto Find, auto Member, auto Read>
void LayerBuiltin_SetField(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    if (auto* holder = Find(args)) holder->*Member = Read(args, 1);
}

// The routine of a builtin (holder id) that answers one field through `Answer`, or `Default` when
// there is no holder (an integer: clang 14 takes no floating template arguments).
template <auto Find, auto Member, int Default, auto Answer = kLayerAnswer>
void LayerBuiltin_GetField(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, Default);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    if (auto* holder = Find(args)) Result_SetReal(result, Answer(holder->*Member));
}
