// The compiler-support builtins through which bytecode compiled for the object model reaches it
// ("@@typeof@@", "@@NewObject@@", "@@try_hook@@", ...), the builtin global variable names, and
// the global "resource" object.
//
// The table is registered whether the object model is on or not; with it off nothing calls it.
#pragma once
#include <cstdint>
#include <span>

#include "core/Code_Builtins.h"

// Registers the table in its fixed order (indices are part of compiled code), switches the model
// on or off as the data image's header asks (bit 15 of its info flags) and starts it
// (JS_StartUp): the platform family's last step.
void JS_RegisterCompilerSupport();

// Whether a builtin variable of that name belongs to the global scope.
bool Variable_IsBuiltinGlobalName(const char* name);

// A resource family as the "resource" object lists it: its count, which indices exist, their
// names. The runner lists the families it owns, in the order the object takes them.
struct JS_ResourceFamily {
    int32_t (*count)();
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};
void JS_SetResourceFamilies(std::span<const JS_ResourceFamily> families);
// Builds the "resource" object on the global object: one property per existing resource, named
// after it and holding its index (a later family overwrites an earlier one's name).
void JS_CreateResourceObject();

void JS_TypeOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_DeleteValue(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_NewObjectLiteral(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_NewProperty(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_NewVSLArray(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_New(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_InstanceOf(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
