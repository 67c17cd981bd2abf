/*
 * Keeps the one current exception and steers control to the code that handles it. JS_Throw stores
 * the value and JS_UnwindException searches outward from the current frame for a try hook, then
 * points that frame's program counter at its catch or finally code. JS_FinishCatch ends the
 * exception, while JS_FinishFinally sends it further out if it is still pending. The native throw
 * helpers build an error object and take the same path. If no frame has a handler, the exception
 * is reported as a runtime error.
 */
#include "script/JS_Exception.h"

#include "core/Code_Args.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_Function.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

struct ExceptionState {
    ScriptValue value = ScriptValue::OfKind(VALUE_UNDEFINED);  // owned
    // Stays set while the handler's code runs, until JS_FinishCatch clears it, so it outlasts the
    // unwinding flag.
    bool pending = false;
    bool unwinding = false;
    // The stack position of the frame the walk looked at last, after any call records were popped
    // from it.
    int64_t resumePosition = 0;
    JS_Frame* handler = nullptr;
};

ExceptionState g_exception;

// Indexed by JS_ErrorKind.
constexpr const char* kErrorNames[JS_ERROR_KIND_COUNT] = {"Error",          "EvalError",  "RangeError", "ReferenceError",
                                                          "SyntaxError",    "TypeError",  "URIError"};

void ThrowError(JS_ErrorKind kind, const char* message) {
    ScriptValue text = ScriptValue::OfKind(VALUE_UNDEFINED);
    text.InitString(message);
    ScriptValue error = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_ConstructError(kind, error, nullptr, nullptr, 1, &text);
    ScriptValue ignored = ScriptValue::OfKind(VALUE_UNDEFINED);
    JS_Throw(ignored, nullptr, nullptr, 1, &error);
    // JS_Throw has assigned the error to the exception state by now, so both local values can be
    // released.
    text.FreePayload();
    error.FreePayload();
}

// The handler a hook names: its catch code, else its finally code, else none (-1).
int32_t HandlerOffset(const TryHook& hook) {
    // Catch code goes first: offsets 40 and 80 give 40, while -1 and 80 give 80.
    return hook.catchOffset != -1 ? hook.catchOffset : hook.finallyOffset;
}

// The text is made as if nothing were pending, since an error's own toString gives up while an
// exception is; natives still see this one pending afterwards and give up in turn. Whatever that
// toString throws is dropped for the exception being reported.
void ReportUnhandled() {
    g_exception.unwinding = false;
    ScopedValue thrown;
    // The value is kept aside because a toString that throws would overwrite the one in the state.
    thrown->Assign(g_exception.value);
    g_exception.pending = false;
    ScopedValue text;
    JS_ToString(*text, *thrown);
    g_exception.value.Assign(*thrown);
    g_exception.pending = true;
    // Cleared a second time, since a throw inside toString runs the unwinding walk, which can set
    // it again.
    g_exception.unwinding = false;
    const char* message = text->GetText();
    Runtime_Error("Unable to find a handler for exception %s", message ? message : "");
}

}  // namespace

void JS_TryHook(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const JS_InterpreterHooks& vm = JS_Interpreter();
    JS_Frame* frame = vm.currentFrame();
    TryHook** head = frame ? vm.tryHooks(frame) : nullptr;
    if (!head) return;
    // An offset that is not passed becomes -1, which HandlerOffset reads as absent.
    const int32_t catchOffset = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    const int32_t finallyOffset = argc > 1 ? Arg_GetInt32(args, 1) : -1;
    *head = new TryHook{*head, catchOffset, finallyOffset};
}

void JS_TryUnhook(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    const JS_InterpreterHooks& vm = JS_Interpreter();
    JS_Frame* frame = vm.currentFrame();
    TryHook** head = frame ? vm.tryHooks(frame) : nullptr;
    if (!head || !*head) return;
    // The hook is held here because the list head moves on to the previous hook before this one is
    // deleted.
    TryHook* top = *head;
    *head = top->previous;
    delete top;
}

void JS_Throw(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc > 0) {
        g_exception.value.Assign(args[0]);
    } else {
        g_exception.value.FreePayload();
        g_exception.value = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
    // Without an argument the thrown value is undefined, so this flag, not the value, tells
    // whether there is an exception.
    g_exception.pending = true;
    JS_UnwindException();
}

void JS_UnwindException() {
    const JS_InterpreterHooks& vm = JS_Interpreter();
    // The walk goes from the innermost frame outward. Within a frame, call records are popped
    // until one with a try hook is on top, so inner calls are abandoned before outer ones.
    for (JS_Frame* frame = vm.currentFrame(); frame; frame = vm.enclosingFrame(frame)) {
        int64_t position = vm.stackPosition(frame);
        TryHook** head = vm.tryHooks(frame);
        // A record that will not pop (an interpreter without records to pop) ends the walk.
        for (int32_t depth = vm.callDepth(frame); depth >= 1 && !(head && *head);) {
            position = vm.popCallRecord(frame);
            // The hook list is fetched again after each pop, since the pointer from before belongs
            // to the record that has gone.
            head = vm.tryHooks(frame);
            const int32_t left = vm.callDepth(frame);
            if (left >= depth) break;
            depth = left;
        }
        g_exception.resumePosition = position;
        g_exception.unwinding = true;
        if (!head || !*head) continue;
        const int32_t offset = HandlerOffset(**head);
        if (offset == -1) continue;
        // Control does not jump from here: only the frame's program counter changes, and this
        // function returns normally. The hook stays on the list; JS_TryUnhook is what takes it
        // off.
        vm.setProgramCounter(frame, offset);
        g_exception.handler = frame;
        return;
    }
    ReportUnhandled();
}

void JS_FinishCatch(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    g_exception.pending = false;
    g_exception.handler = nullptr;
}

void JS_FinishFinally(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // Finally code also runs when nothing was thrown, and then there is nothing to pass on.
    if (!g_exception.pending) return;
    // The search starts again at the current frame, so the hook of the finally code just run must
    // be off the list by now or it would be found again.
    JS_UnwindException();
    result.Assign(g_exception.value);
}

bool JS_IsUnwinding() { return g_exception.unwinding; }
bool JS_ExceptionPending() { return g_exception.pending; }
const ScriptValue& JS_ExceptionValue() { return g_exception.value; }
JS_Frame* JS_HandlingFrame() { return g_exception.handler; }
int64_t JS_ResumePosition() { return g_exception.resumePosition; }

void JS_TakeUnwinding(ScriptValue& out) {
    // Only the unwinding flag is cleared; the exception stays pending, so JS_FinishFinally can
    // still pass it on.
    g_exception.unwinding = false;
    out.Assign(g_exception.value);
}

void JS_CreateErrorObject(const char* name, QxObjectBase* prototype, ScriptValue& out, QxObjectBase*, CInstance*,
                          int32_t argc, ScriptValue* args) {
    const char* message = argc > 0 ? Arg_GetString(args, 0) : "";
    QxObjectBase* error = JS_NewObject();
    JS_SetPrototype(error, prototype);
    // JS_Error_ToString accepts only objects with this class, so an error without it could not be
    // turned into text that way.
    error->AddStringProperty("[[Class]]", "Error", 0);
    error->AddRealProperty("[[Extensible]]", 1, 0);
    error->AddStringProperty("message", message ? message : "", 0);
    error->AddStringProperty("name", name, 0);
    JS_MakePrototypeSlot(error);
    out.FreePayload();
    out = JS_ObjectValue(error);
}

void JS_ConstructError(JS_ErrorKind kind, ScriptValue& result, CInstance* function, CInstance* other, int32_t argc,
                       ScriptValue* args) {
    // The kind indexes both the name table and the prototype table, so the two must keep the same
    // order.
    JS_CreateErrorObject(kErrorNames[kind], JS_Standard().errorPrototypes[kind], result, JS_Self(function), other,
                         argc, args);
}

// These helpers return to their caller like any function. Native code has to return by itself
// afterwards, or it would carry on with an exception pending.
void JS_ThrowTypeError(const char* message) { ThrowError(JS_TYPE_ERROR, message); }
void JS_ThrowSyntaxError(const char* message) { ThrowError(JS_SYNTAX_ERROR, message); }
void JS_ThrowRangeError(const char* message) { ThrowError(JS_RANGE_ERROR, message); }
void JS_ThrowReferenceError(const char* message) { ThrowError(JS_REFERENCE_ERROR, message); }

void JS_ResetExceptionState() {
    // The payload is released first, because the fresh state written next overwrites the value
    // that owns it.
    g_exception.value.FreePayload();
    g_exception = ExceptionState{};
}
