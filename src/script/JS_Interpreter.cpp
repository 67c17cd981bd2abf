/*
 * Keeps one shared table of function pointers through which the object model calls the
 * interpreter. The table starts as do-nothing defaults, so a hook can be called without first
 * testing it for null. Installing replaces defaults member by member, resetting puts them back,
 * and JS_Interpreter returns the table by reference, so a held reference sees later installs.
 */
#include "script/JS_Interpreter.h"

#include "core/Object_Base.h"
#include "core/Value_ObjectModel.h"

namespace {

void ExecNothing(CCode*, CInstance*, CInstance*, ScriptValue*, QxObjectBase*, int32_t, ScriptValue*, QxObjectBase*) {}
QxObjectBase* PlainScope() { return QxObjectBase_Create(0, VALUE_UNSET, true); }
JS_Frame* NoFrame() { return nullptr; }
JS_Frame* NoEnclosing(JS_Frame*) { return nullptr; }
QxObjectBase* NoLocals(JS_Frame*) { return nullptr; }
void HoldNothing(JS_Frame*) {}
int32_t NoDepth(JS_Frame*) { return 0; }
TryHook** NoHooks(JS_Frame*) { return nullptr; }
int64_t NoPosition(JS_Frame*) { return 0; }
void NoJump(JS_Frame*, int32_t) {}

// The values follow the member order of JS_InterpreterHooks; NoPosition serves both popCallRecord
// and stackPosition.
constexpr JS_InterpreterHooks kDefaults{ExecNothing, PlainScope, NoFrame,    NoEnclosing, NoLocals, HoldNothing,
                                        NoDepth,     NoHooks,    NoPosition, NoPosition,  NoJump};

JS_InterpreterHooks g_hooks = kDefaults;

}  // namespace

void JS_InstallInterpreterHooks(const JS_InterpreterHooks& hooks) {
    // Starting from the defaults keeps an earlier set's members from surviving where the new set
    // leaves them null.
    g_hooks = kDefaults;
    Service_Keep(g_hooks.execCode, hooks.execCode);
    Service_Keep(g_hooks.newScopeObject, hooks.newScopeObject);
    Service_Keep(g_hooks.currentFrame, hooks.currentFrame);
    Service_Keep(g_hooks.enclosingFrame, hooks.enclosingFrame);
    Service_Keep(g_hooks.locals, hooks.locals);
    Service_Keep(g_hooks.holdLocals, hooks.holdLocals);
    Service_Keep(g_hooks.callDepth, hooks.callDepth);
    Service_Keep(g_hooks.tryHooks, hooks.tryHooks);
    Service_Keep(g_hooks.popCallRecord, hooks.popCallRecord);
    Service_Keep(g_hooks.stackPosition, hooks.stackPosition);
    Service_Keep(g_hooks.setProgramCounter, hooks.setProgramCounter);
}

const JS_InterpreterHooks& JS_Interpreter() { return g_hooks; }

void JS_ResetInterpreterHooks() { g_hooks = kDefaults; }
