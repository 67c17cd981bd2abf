// The layer builtins. A layer argument is a layer name (text, without regard to case) or a layer
// id; each builtin acts on the target room, or the current room when the target names no room.
#include "room/Function_Layer.h"

#include "core/Code_Builtins.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_IdMap.h"
#include "room/Layer_BuiltinArgs.h"
#include "room/Layer_BuiltinOps.h"
#include "room/Layer_Core.h"
#include "room/Layer_Room.h"

namespace {

using Args = ScriptValue*;
// Gives the routines below the builtin signature with self and other unnamed: layers are found
// through the room and the arguments, never through the calling instance.
#define LAYER_ROUTINE(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, Args args)

// The line breaks matter. The text reported through LayerBuiltin_ErrorNamed has none, while the
// others carry their own at the end.
constexpr const char* kNotInRoom = "() - layer not found in current room\n";
constexpr const char* kNotFoundInRoom = "() - could not find specified layer in current room";
constexpr const char* kNotFoundInRoomLine = "() - could not find specified layer in current room\n";
constexpr const char* kCantFindLayer = "() - can't find specified layer\n";
constexpr const char* kCantFindElement = "() - can't find specified element\n";

// Looks the layer up without a message. As a plain function it can also be handed to the field
// templates further down as their way of finding the object.
CLayer* LayerOf(const ScriptValue* args) { return LayerBuiltin_LayerArg(args); }

// Fixes the element type and the message for the element builtins; null means the failure has
// already been reported.
CLayerElement* ElementOrSay(Args args) { return LayerBuiltin_ElementOrSay<CLayerElement>(args, kCantFindElement); }

LAYER_ROUTINE(F_LayerGetId) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    CRoom* room = LayerBuiltin_Room();
    if (!room) return;
    // The argument is read as a name only, so an id is not accepted in its place. An unknown name
    // answers -1 without a message.
    if (CLayer* layer = Layer_FindByName(room, Arg_GetString(args, 0))) Result_SetReal(result, layer->id);
}

LAYER_ROUTINE(F_LayerGetDepth) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    // The depth may itself be -1, so that answer alone does not tell a script that the layer is
    // missing.
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotInRoom)) Result_SetReal(result, layer->depth);
}

// (depth [, name])
LAYER_ROUTINE(F_LayerCreate) {
    Result_SetReal(result, -1);
    // Only a minimum is enforced; arguments after the second are not read.
    if (argc < 1) return LayerBuiltin_ErrorNamed("() - must have at least 1 argument");
    CRoom* room = LayerBuiltin_Room();
    if (!room) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    // A missing name is passed on as null and not as an empty text; layer_get_name turns a null
    // name into "" when asked.
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    Result_SetReal(result, Layer_Create(room, depth, name)->id);
}

LAYER_ROUTINE(F_LayerDestroy) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    // The found layer's id is passed on, so a layer given by name is destroyed in the same way as
    // one given by id.
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotInRoom)) Layer_Destroy(Layer_GetTargetRoom(), layer->id);
}

LAYER_ROUTINE(F_LayerAddInstance) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    // This builtin and the removal below report a missing layer as an error, by naming
    // LayerBuiltin_ErrorNamed as the reporter.
    CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotFoundInRoom, LayerBuiltin_ErrorNamed);
    // The layer test comes first, so a missing layer yields one report and not a second one about
    // the instance. The answer is -1 even on success.
    if (layer && !Layer_PutInstance(Layer_GetTargetRoom(), layer, Arg_GetInt32(args, 1)))
        LayerBuiltin_ErrorNamed("() - could not find specified instance");
}

LAYER_ROUTINE(F_LayerRemoveInstance) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotFoundInRoom, LayerBuiltin_ErrorNamed);
    if (!layer) return;
    CInstance* instance = Instance_FindById(Arg_GetInt32(args, 1));
    if (!instance) return LayerBuiltin_ErrorNamed("() - could not find specified instance");
    // The tests run from general to particular, each with its own message. The layer id of the
    // instance is compared only once on_layer holds.
    if (!instance->on_layer) return LayerBuiltin_ConsoleNamed("() - instance not on any layer\n");
    // An instance on layer 3 is not taken off when layer 5 is named; the call prints this line and
    // changes nothing.
    if (instance->layer != layer->id) return LayerBuiltin_ConsoleNamed("() - instance not on specified layer\n");
    Layer_RemoveInstanceFromLayer(Layer_GetTargetRoom(), layer, instance);
}

LAYER_ROUTINE(F_LayerHasInstance) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotFoundInRoomLine);
    if (!layer) return;
    const CInstance* instance = Instance_FindById(Arg_GetInt32(args, 1));
    if (!instance) return LayerBuiltin_ConsoleNamed("() - could not find specified instance\n");
    // Yes is 1, but no is -1 and not 0, the same answer as for a missing layer or instance.
    if (instance->on_layer && instance->layer == layer->id) Result_SetReal(result, 1);
}

LAYER_ROUTINE(F_LayerSetVisible) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2)) return;
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotFoundInRoomLine)) layer->visible = Arg_GetBool(args, 1);
}

LAYER_ROUTINE(F_LayerGetVisible) {
    // Starts from 0 and not -1, so a missing layer reads as not visible.
    Result_SetReal(result, 0);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kNotFoundInRoomLine)) Result_SetBool(result, layer->visible);
}

LAYER_ROUTINE(F_LayerExists) {
    Result_SetReal(result, 0);
    if (!LayerBuiltin_CountIs(argc, 1)) return;
    // Uses the silent lookup, since a missing layer is a proper answer here and not a failure.
    if (LayerOf(args)) Result_SetReal(result, 1);
}

LAYER_ROUTINE(F_LayerSetTargetRoom) {
    // The number is stored without checking that such a room exists. The setting is shared by the
    // layer builtins and lasts until it is set again or reset.
    if (argc >= 1) Layer_TargetRoom = Arg_GetInt32(args, 0);
}

// Answers the stored setting, not the room in use: after a reset this is -1 although the builtins
// then work on the current room.
LAYER_ROUTINE(F_LayerGetTargetRoom) { Result_SetReal(result, Layer_TargetRoom); }

LAYER_ROUTINE(F_LayerResetTargetRoom) { Layer_TargetRoom = -1; }

LAYER_ROUTINE(F_LayerGetAll) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 0, "() - doesn't take any arguments")) return;
    // The ids are answered as an array of reals; without a room the answer stays -1, so scripts
    // must be ready for a plain number.
    if (CRoom* room = LayerBuiltin_Room()) LayerBuiltin_ResultReals(result, Layer_StaticLayerIds(room));
}

LAYER_ROUTINE(F_LayerGetAllElements) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1, "() - takes one argument")) return;
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kCantFindLayer))
        LayerBuiltin_ResultReals(result, Layer_ElementIdList(layer));
}

LAYER_ROUTINE(F_LayerGetName) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1, "() - takes a layer name or ID")) return;
    // A layer without a name answers an empty text, which keeps it apart from a missing layer,
    // where the answer is -1.
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kCantFindLayer))
        Result_SetText(result, layer->name ? layer->name : "");
}

LAYER_ROUTINE(F_LayerDepth) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2, "() - wrong number of parameters")) return;
    // Unlike visibility, the depth is not written straight into the field: Layer_ChangeDepth also
    // gets the room. Keep to that path when changing a depth.
    if (CLayer* layer = LayerBuiltin_LayerOrSay(args, kCantFindLayer))
        Layer_ChangeDepth(Layer_GetTargetRoom(), layer, Arg_GetInt32(args, 1));
}

LAYER_ROUTINE(F_LayerGetElementLayer) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1, "() - takes a single parameter")) return;
    const CLayerElement* element = ElementOrSay(args);
    if (!element) return;
    // An element can exist without a layer, so the pointer is tested before its id is read.
    if (!element->layer) return LayerBuiltin_ConsoleNamed("() - element is not on a valid layer\n");
    Result_SetReal(result, element->layer->id);
}

LAYER_ROUTINE(F_LayerGetElementType) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 1, "() - takes a single parameter")) return;
    if (const CLayerElement* element = ElementOrSay(args)) Result_SetReal(result, element->kind);
}

// (element id, layer id): the layer is always an id, a text being read as its number.
LAYER_ROUTINE(F_LayerElementMove) {
    Result_SetReal(result, -1);
    if (!LayerBuiltin_CountIs(argc, 2, "() - takes two parameters")) return;
    CLayerElement* element = ElementOrSay(args);
    if (!element) return;
    CRoom* room = Layer_GetTargetRoom();
    // Element and target are both found before anything moves, so a failed lookup leaves the
    // element where it was. The target is sought in the same room that is passed to the move.
    CLayer* target = Layer_FindById(room, Arg_GetInt32(args, 1));
    if (!target) return LayerBuiltin_ConsoleNamed("() - can't find target layer\n");
    Layer_MoveElement(room, element, target);
}

LAYER_ROUTINE(F_LayerForceDrawDepth) {
    if (!LayerBuiltin_CountIs(argc, 2, "() - takes two parameters")) return;
    // The two settings are written together, even when forcing is turned off: (false, 50) stops
    // the forcing, yet layer_get_forced_depth then answers 50.
    Layer_ForceDepth = Arg_GetBool(args, 0);
    Layer_ForcedDepth = Arg_GetInt32(args, 1);
}

LAYER_ROUTINE(F_LayerIsDrawDepthForced) { Result_SetBool(result, Layer_ForceDepth); }

LAYER_ROUTINE(F_LayerGetForcedDepth) { Result_SetReal(result, Layer_ForcedDepth); }

// Each use of this template with a member gives one routine: LayerOf finds the layer and the
// argument is read as a float. Simple setters thus need a table entry and no function.
template <auto Member>
constexpr BuiltinRoutine SetLayer = LayerBuiltin_SetField<LayerOf, Member, LayerRead_Float>;
// The same for members read as integers: scripts and the shader.
template <auto Member>
constexpr BuiltinRoutine SetLayerInt = LayerBuiltin_SetField<LayerOf, Member, LayerRead_Int>;
// Default is the answer when the field cannot be read: 0 for positions and speeds, -1 for scripts
// and the shader, where 0 could be taken for an id.
template <auto Member, int Default>
constexpr BuiltinRoutine GetLayer = LayerBuiltin_GetField<LayerOf, Member, Default>;

// The short names such as layer_x and layer_depth are setters; the readers have get in their
// names. layer_create carries Takes(1, 2) beside its count of 2 because the name may be left out.
// Entries are registered in this order.
const BuiltinRegistration kLayerBuiltins[] = {
    {"layer_get_id", F_LayerGetId, 1, 1},
    {"layer_get_depth", F_LayerGetDepth, 1, 1},
    {"layer_create", F_LayerCreate, 2, 1, Takes(1, 2)},
    {"layer_destroy", F_LayerDestroy, 1, 1},
    {"layer_add_instance", F_LayerAddInstance, 2, 1},
    {"layer_remove_instance", F_LayerRemoveInstance, 2, 1},
    {"layer_has_instance", F_LayerHasInstance, 2, 1},
    {"layer_set_visible", F_LayerSetVisible, 2, 1},
    {"layer_get_visible", F_LayerGetVisible, 1, 1},
    {"layer_exists", F_LayerExists, 1, 1},
    {"layer_x", SetLayer<&CLayer::x>, 2, 1},
    {"layer_y", SetLayer<&CLayer::y>, 2, 1},
    {"layer_get_x", GetLayer<&CLayer::x, 0>, 1, 1},
    {"layer_get_y", GetLayer<&CLayer::y, 0>, 1, 1},
    {"layer_hspeed", SetLayer<&CLayer::hspeed>, 2, 1},
    {"layer_vspeed", SetLayer<&CLayer::vspeed>, 2, 1},
    {"layer_get_hspeed", GetLayer<&CLayer::hspeed, 0>, 1, 1},
    {"layer_get_vspeed", GetLayer<&CLayer::vspeed, 0>, 1, 1},
    {"layer_script_begin", SetLayerInt<&CLayer::beginScript>, 2, 1},
    {"layer_script_end", SetLayerInt<&CLayer::endScript>, 2, 1},
    {"layer_shader", SetLayerInt<&CLayer::shader>, 2, 1},
    {"layer_get_script_begin", GetLayer<&CLayer::beginScript, -1>, 1, 1},
    {"layer_get_script_end", GetLayer<&CLayer::endScript, -1>, 1, 1},
    {"layer_get_shader", GetLayer<&CLayer::shader, -1>, 1, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0, 1},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0, 1},
    {"layer_get_all", F_LayerGetAll, 0, 1},
    {"layer_get_all_elements", F_LayerGetAllElements, 1, 1},
    {"layer_get_name", F_LayerGetName, 1, 1},
    {"layer_depth", F_LayerDepth, 2, 1},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1, 1},
    {"layer_element_move", F_LayerElementMove, 2, 1},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2, 1},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0, 1},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0, 1},
};

}  // namespace

// Registers the table in one call; the routines themselves stay private to the unnamed namespace.
void Layer_RegisterLayerBuiltins() { Code_Function_AddAll(kLayerBuiltins); }
