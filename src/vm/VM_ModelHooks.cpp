// What the interpreter lends the script object model, which sits below it: running code with a
// given locals object and Arguments object, new scope objects, and the running frames.
//
// The try hooks of the model's exceptions need a try-hook head in every call record and the
// resume step in the loop; until the call records carry them, no frame offers a try hook or a
// record to pop, so a throw from bytecode finds no handler and ends as an unhandled exception.
#include "core/Code_Memory.h"
#include "core/Object_Base.h"
#include "script/JS_Interpreter.h"
#include "vm/VM_Exec.h"
#include "vm/VM_ModelOps.h"
#include "vm/VM_Operators.h"
#include "vm/VM_State.h"

namespace {

VMExec* ExecOf(JS_Frame* frame) { return reinterpret_cast<VMExec*>(frame); }
JS_Frame* FrameOf(VMExec* exec) { return reinterpret_cast<JS_Frame*>(exec); }

// The Arguments object lives in slot 0 of the locals, where the argument scope reads it.
void ExecCode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, QxObjectBase* locals, int32_t argc,
              ScriptValue* args, QxObjectBase* arguments) {
    if (!code) return;
    if (locals && arguments) {
        ScriptValue* slot = locals->GetSlot(0);
        slot->FreePayload();
        *slot = ScriptValue::OfKind(VALUE_OBJECT);
        slot->obj = arguments;
    }
    VM_ExecCode(code, self, other, result, locals, argc, args);
}

QxObjectBase* NewScopeObject() { return VM_NewScopeObject(VM_State().localCount); }
JS_Frame* CurrentFrame() { return FrameOf(VM_State().current); }
JS_Frame* EnclosingFrame(JS_Frame* frame) { return FrameOf(ExecOf(frame)->caller); }
QxObjectBase* Locals(JS_Frame* frame) { return ExecOf(frame)->locals; }
void HoldLocals(JS_Frame* frame) { ++ExecOf(frame)->localsHold; }

}  // namespace

void VM_InstallModelHooks() {
    JS_InterpreterHooks hooks{};
    hooks.execCode = ExecCode;
    hooks.newScopeObject = NewScopeObject;
    hooks.currentFrame = CurrentFrame;
    hooks.enclosingFrame = EnclosingFrame;
    hooks.locals = Locals;
    hooks.holdLocals = HoldLocals;
    JS_InstallInterpreterHooks(hooks);
    VM_SetModelOperator(VM_ModelOperatorExec);
}
