// What the interpreter lends the script object model, which sits below it: running code with a
// given locals object and Arguments object, new scope objects, the running frames, and their
// call records with the try hooks for the model's exceptions.
//
// A throw searches the frames while an instruction runs, so what it pops and where it resumes
// is only noted on the frame here; the frame's loop acts on it once the instruction is done.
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

// The search asks each frame it passes for its depth first: that frame's loop must take over.
int32_t CallDepth(JS_Frame* frame) {
    VMExec* exec = ExecOf(frame);
    exec->unwinding = true;
    return exec->callDepth - exec->unwindPops;
}
VMCallRecord* SearchRecord(JS_Frame* frame) { return VM_RecordAbove(ExecOf(frame), ExecOf(frame)->unwindPops); }
TryHook** TryHooks(JS_Frame* frame) { return &SearchRecord(frame)->tryHooks; }
int64_t PopCallRecord(JS_Frame* frame) {
    VMExec* exec = ExecOf(frame);
    if (exec->unwindPops < exec->callDepth) ++exec->unwindPops;
    return VM_StackPosition(exec, SearchRecord(frame));
}
int64_t StackPosition(JS_Frame* frame) { return VM_StackPosition(ExecOf(frame), SearchRecord(frame)); }
void SetProgramCounter(JS_Frame* frame, int32_t offset) { ExecOf(frame)->handlerPc = offset; }

}  // namespace

void VM_InstallModelHooks() {
    JS_InterpreterHooks hooks{};
    hooks.execCode = ExecCode;
    hooks.newScopeObject = NewScopeObject;
    hooks.currentFrame = CurrentFrame;
    hooks.enclosingFrame = EnclosingFrame;
    hooks.locals = Locals;
    hooks.holdLocals = HoldLocals;
    hooks.callDepth = CallDepth;
    hooks.tryHooks = TryHooks;
    hooks.popCallRecord = PopCallRecord;
    hooks.stackPosition = StackPosition;
    hooks.setProgramCounter = SetProgramCounter;
    JS_InstallInterpreterHooks(hooks);
    VM_SetModelOperator(VM_ModelOperatorExec);
}
