// Script exceptions: the exception state, the try hooks that compiled code pushes on the
// interpreter's call records, unwinding to the innermost handler, and the error objects native
// code throws.
//
// A throw records the value and unwinds: it finds the innermost try hook across the running
// frames, pops the call records in between and points the handling frame at the catch (or
// finally) code, then sets the unwinding flag. The interpreter's loop sees the flag after the
// instruction: the handling frame resumes at its resume position with the exception value
// pushed (JS_TakeUnwinding); any other frame leaves. Native code that throws returns at once.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"
#include "script/JS_Interpreter.h"
#include "script/JS_Standard.h"

class QxObjectBase;

// ---- compiler support ----

void JS_TryHook(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_TryUnhook(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Throw(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_FinishCatch(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_FinishFinally(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Moves control to the innermost handler; with none anywhere the game ends with "Unable to find a
// handler for exception %s".
void JS_UnwindException();

// ---- what the interpreter reads ----

bool JS_IsUnwinding();
bool JS_ExceptionPending();
const ScriptValue& JS_ExceptionValue();
// The frame that resumes at the handler, or null when no handler is in progress.
JS_Frame* JS_HandlingFrame();
// The stack position the handling frame resumes at.
int64_t JS_ResumePosition();
// The handling frame takes over: the unwinding flag clears and `out` gets a copy of the exception
// value (references taken) for its stack.
void JS_TakeUnwinding(ScriptValue& out);

// ---- error objects ----

// An error object of that name and prototype; the message is argument 0's text, empty without one.
void JS_CreateErrorObject(const char* name, QxObjectBase* prototype, ScriptValue& out, QxObjectBase* function,
                          CInstance* other, int32_t argc, ScriptValue* args);
// The seven constructor routines: Error, EvalError, RangeError, ReferenceError, SyntaxError,
// TypeError and URIError, each with its name and prototype.
void JS_ConstructError(JS_ErrorKind kind, ScriptValue& result, CInstance* function, CInstance* other, int32_t argc,
                       ScriptValue* args);
template <JS_ErrorKind Kind>
void JS_ErrorConstructor(ScriptValue& result, CInstance* function, CInstance* other, int32_t argc, ScriptValue* args) {
    JS_ConstructError(Kind, result, function, other, argc, args);
}

// Build the error and throw it; the caller returns at once (code 2 where it has one).
void JS_ThrowTypeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);

// Forgets the exception (its value released) and any handler in progress.
void JS_ResetExceptionState();
