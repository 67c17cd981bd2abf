// The instance builtins: creating, destroying, changing, copying, counting, finding, activating
// and deactivating instances, and the few remaining commands of the family (sleep and the
// transitions that no longer exist). Each reads its arguments and calls the command.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

// Arguments: target, n. With no match the answer is TARGET_NOONE, whether or not instances are
// answered as objects.
void F_InstanceFind(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Argument: target. Self and other matter here, because a target can refer to either of them.
void F_InstanceExists(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceNumber(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Arguments: x, y, object.
void F_InstanceCreate(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Arguments: x, y, depth, object. The depth comes before the object.
void F_InstanceCreateDepth(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Arguments: x, y, layer, object. The layer may be a name or an id.
void F_InstanceCreateLayer(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Argument: whether to perform the create event. The instance copied is self.
void F_InstanceCopy(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Arguments: object, whether to perform the events. It acts on self and leaves result alone.
void F_InstanceChange(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceDestroy(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceSprite(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceIdGet(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceDeactivateAll(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceDeactivateObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Arguments: the four region values, then two flags, so six values are read.
void F_InstanceDeactivateRegion(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceActivateAll(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_InstanceActivateObject(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Arguments: the four region values, then one flag, so five values are read.
void F_InstanceActivateRegion(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// transition_define and transition_exists: -1, nothing else.
void F_TransitionNone(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// Argument: the time, multiplied by 1000 before it reaches the clock. Result is left alone.
void F_Sleep(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
