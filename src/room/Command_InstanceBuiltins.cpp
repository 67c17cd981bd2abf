/*
 * Adapts the script calling convention to the instance commands: a routine picks its arguments out
 * by position, hands on self and other where the command needs them, and puts the reply in result.
 * Finding and creating try AnswerAsObject first and may answer the instance itself, while copying
 * and the other queries answer a real. Routines whose result parameter is unnamed leave the
 * caller's value as it was. None of them looks at argc, so the arguments must be in place before
 * the call.
 */
#include "room/Command_InstanceBuiltins.h"

#include "core/Code_Args.h"
#include "core/Object_Base.h"
#include "core/Timing_Clock.h"
#include "instance/Instance_Core.h"
#include "room/Command_Activation.h"
#include "room/Command_Instance.h"

namespace {

// With the script object model on, instances are answered as objects themselves.
bool AnswerAsObject(ScriptValue& result, CInstance* instance) {
    // A null instance is refused even with the model on, because callers differ in what they
    // answer for nothing: finding gives TARGET_NOONE, creating gives null or -1.
    if (!ObjectModel_IsOn() || !instance) return false;
    result = ScriptValue::OfKind(VALUE_OBJECT);
    result.obj = instance;
    return true;
}

// The new instance (its id, or itself as an object); -1 or null when none was made.
void AnswerCreated(ScriptValue& result, CInstance* instance) {
    if (AnswerAsObject(result, instance)) return;
    // Reached with the model off or with no instance. With the model on, the instance must be null
    // here, so the answer is the null value; with it off, it is the id or -1.
    result = (!instance && ObjectModel_IsOn()) ? ScriptValue::OfKind(VALUE_NULL)
                                               : ScriptValue::FromReal(instance ? instance->id : -1);
}

// Takes the first four arguments in the order given, so the region builtins find their flags from
// index 4 on.
ActivationRegion RegionArg(const ScriptValue* args) {
    return {Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3)};
}

}  // namespace

void F_InstanceFind(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    CInstance* found = Instance_Find(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
    if (!AnswerAsObject(result, found)) result = ScriptValue::FromReal(found ? found->id : TARGET_NOONE);
}

void F_InstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Instance_Exists(self, other, Arg_GetInt32(args, 0)));
}

void F_InstanceNumber(ScriptValue& result, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Instance_Number(self, other, Arg_GetInt32(args, 0)));
}

void F_InstanceCreate(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The script order is x, y, object while the command wants the object first, hence the crossed
    // indices.
    AnswerCreated(result, Command_InstanceCreate(Arg_GetInt32(args, 2), Arg_GetFloat(args, 0), Arg_GetFloat(args, 1)));
}

void F_InstanceCreateDepth(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    AnswerCreated(result, Command_InstanceCreateDepth(Arg_GetInt32(args, 3), Arg_GetFloat(args, 0),
                                                      Arg_GetFloat(args, 1), Arg_GetInt32(args, 2)));
}

void F_InstanceCreateLayer(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t object = Arg_GetInt32(args, 3);
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // The kind of the argument decides, not its content: the text "12" is looked up as a layer
    // name, the number 12 as an id.
    AnswerCreated(result, args[2].Kind() == VALUE_STRING
                              ? Command_InstanceCreateLayerName(object, x, y, Arg_GetString(args, 2))
                              : Command_InstanceCreateLayerId(object, x, y, Arg_GetInt32(args, 2)));
}

void F_InstanceCopy(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    const CInstance* copy = Command_InstanceCopy(self, Arg_GetBool(args, 0));
    // A copy is answered by id even when the object model is on, unlike a created instance.
    result = ScriptValue::FromReal(copy ? copy->id : TARGET_NOONE);
}

void F_InstanceChange(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Command_InstanceChange(self, Arg_GetInt32(args, 0), Arg_GetBool(args, 1));
}

// Destroys the calling instance; there is no argument to name another one.
void F_InstanceDestroy(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue*) { Command_Destroy(self); }

void F_InstanceSprite(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Command_InstanceSetSprite(self, Arg_GetInt32(args, 0));
}

void F_InstanceIdGet(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    result = ScriptValue::FromReal(Instance_IdGet(Arg_GetInt32(args, 0)));
}

void F_InstanceDeactivateAll(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    Instance_DeactivateAll(self, Arg_GetBool(args, 0));
}

void F_InstanceDeactivateObject(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    Instance_DeactivateObject(self, other, Arg_GetInt32(args, 0));
}

void F_InstanceDeactivateRegion(ScriptValue&, CInstance* self, CInstance*, int32_t, ScriptValue* args) {
    // Self goes along with the region here, whereas activating a region below needs no instance at
    // all.
    Instance_DeactivateRegion(self, RegionArg(args), Arg_GetBool(args, 4), Arg_GetBool(args, 5));
}

void F_InstanceActivateAll(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Instance_ActivateAll(); }

void F_InstanceActivateObject(ScriptValue&, CInstance* self, CInstance* other, int32_t, ScriptValue* args) {
    Instance_ActivateObject(self, other, Arg_GetInt32(args, 0));
}

void F_InstanceActivateRegion(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Instance_ActivateRegion(RegionArg(args), Arg_GetBool(args, 4));
}

// Transitions between rooms are gone; their names stay so that old games still run.
void F_TransitionNone(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result = ScriptValue::FromReal(-1);
}

void F_Sleep(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // Widened before multiplying, since the product may not fit 32 bits: an argument of 3000000
    // gives 3000000000, above the int32_t limit of 2147483647.
    Timing_Sleep(int64_t(Arg_GetInt32(args, 0)) * 1000);
}
