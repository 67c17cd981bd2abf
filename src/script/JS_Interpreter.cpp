#include "script/JS_Interpreter.h"

#include "core/Object_Base.h"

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

constexpr JS_InterpreterHooks kDefaults{ExecNothing, PlainScope, NoFrame,    NoEnclosing, NoLocals, HoldNothing,
                                        NoDepth,     NoHooks,    NoPosition, NoPosition,  NoJump};

JS_InterpreterHooks g_hooks = kDefaults;

template <typename F>
void Keep(F& member, F replacement) {
    if (replacement) member = replacement;
}

}  // namespace

void JS_InstallInterpreterHooks(const JS_InterpreterHooks& hooks) {
    g_hooks = kDefaults;
    Keep(g_hooks.execCode, hooks.execCode);
    Keep(g_hooks.newScopeObject, hooks.newScopeObject);
    Keep(g_hooks.currentFrame, hooks.currentFrame);
    Keep(g_hooks.enclosingFrame, hooks.enclosingFrame);
    Keep(g_hooks.locals, hooks.locals);
    Keep(g_hooks.holdLocals, hooks.holdLocals);
    Keep(g_hooks.callDepth, hooks.callDepth);
    Keep(g_hooks.tryHooks, hooks.tryHooks);
    Keep(g_hooks.popCallRecord, hooks.popCallRecord);
    Keep(g_hooks.stackPosition, hooks.stackPosition);
    Keep(g_hooks.setProgramCounter, hooks.setProgramCounter);
}

const JS_InterpreterHooks& JS_Interpreter() { return g_hooks; }

void JS_ResetInterpreterHooks() { g_hooks = kDefaults; }
