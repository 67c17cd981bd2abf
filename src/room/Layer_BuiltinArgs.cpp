/*
 * Finds the room, layer or element that a layer builtin's arguments name, and reports failures
 * under the name of the running builtin. A lookup starts at the target room and gives null at the
 * first step that fails. A missing room is reported during the lookup, a missing layer or element
 * only by the forms that take a message.
 */
#include "room/Layer_BuiltinArgs.h"

#include <string>

#include "assets/Function_Draw.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"

namespace {

// Without a current builtin the suffix stands alone, since a std::string must not be built from
// null.
std::string Named(const char* suffix) {
    const char* name = Code_CurrentBuiltinName();
    return std::string(name ? name : "") + suffix;
}

}  // namespace

void LayerBuiltin_Error(const char* text) { Error_Show(text, false); }

void LayerBuiltin_ErrorNamed(const char* suffix) { LayerBuiltin_Error(Named(suffix).c_str()); }

void LayerBuiltin_ConsoleNamed(const char* suffix) { dbg_printf("%s", Named(suffix).c_str()); }

bool LayerBuiltin_CountIs(int32_t argc, int32_t expected, const char* suffix) {
    if (argc == expected) return true;
    LayerBuiltin_ErrorNamed(suffix);
    return false;
}

CRoom* LayerBuiltin_Room() {
    CRoom* room = Layer_GetTargetRoom();
    if (!room) LayerBuiltin_ConsoleNamed("() - room is invalid\n");
    return room;
}

// The kind of the value decides, not its content: the string "12" is looked up as a layer name,
// the number 12 as an id.
CLayer* LayerBuiltin_Layer(CRoom* room, const ScriptValue* args, int32_t i) {
    if (args[i].Kind() == VALUE_STRING) return Layer_FindByName(room, args[i].GetText());
    return Layer_FindById(room, Arg_GetInt32(args, i));
}

CLayer* LayerBuiltin_LayerArg(const ScriptValue* args, int32_t i) {
    CRoom* room = LayerBuiltin_Room();
    return room ? LayerBuiltin_Layer(room, args, i) : nullptr;
}

// The caller chooses through say where a missing layer is reported. A missing room skips it,
// having been reported already.
CLayer* LayerBuiltin_LayerOrSay(const ScriptValue* args, const char* missing, void (*say)(const char*)) {
    CRoom* room = LayerBuiltin_Room();
    if (!room) return nullptr;
    CLayer* layer = LayerBuiltin_Layer(room, args, 0);
    if (!layer) say(missing);
    return layer;
}

CLayerElement* LayerBuiltin_ElementArg(const ScriptValue* args, int32_t i) {
    CRoom* room = LayerBuiltin_Room();
    return room ? Layer_FindElement(room, Arg_GetInt32(args, i), nullptr) : nullptr;
}

// Without a room the lookup before this has already complained, so a second message is held back.
void LayerBuiltin_SayMissing(const char* missing) {
    if (Layer_GetTargetRoom()) LayerBuiltin_ConsoleNamed(missing);
}

// Only the element that bears the layer's own name counts: on a layer "Ground" holding a tilemap
// called "Hills", the answer is -1.
int32_t LayerBuiltin_LayerNamedElement(CLayer* layer, int32_t kind) {
    const CLayerElement* element = layer ? Layer_FindElementByName(layer, layer->name) : nullptr;
    return element && element->kind == kind ? element->id : -1;
}

// The layer is passed on untested, so callers check it for null first.
bool LayerBuiltin_HasElementOfKind(CLayer* layer, int32_t id, int32_t kind) {
    const CLayerElement* element = Layer_FindElementOnLayer(layer, id);
    return element && element->kind == kind;
}

void LayerBuiltin_DestroyElement(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    if (CRoom* room = LayerBuiltin_Room()) Layer_RemoveElement(room, Arg_GetInt32(args, 0), true);
}

void LayerBuiltin_ResultReals(ScriptValue& result, const std::vector<double>& values) {
    Graphics_ReturnRealArray(result, values);
}
