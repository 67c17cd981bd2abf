// What the object model needs of the bytecode interpreter.
//
// The interpreter sits above the model, so it lends these at start-up
// (JS_InstallInterpreterHooks); until then no frame runs and calls of script functions run
// nothing. Each side can then be tested alone: the model's tests install their own hooks.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CCode;
class CInstance;
class QxObjectBase;

// One running execution of bytecode (the interpreter's frame); only the interpreter looks inside.
struct JS_Frame;

// An entry of a call record's try-hook stack; the entry pushed last is the one in force.
struct TryHook {
    TryHook* previous;
    int32_t catchOffset;    // -1: none
    int32_t finallyOffset;  // -1: none
};

struct JS_InterpreterHooks {
    // Runs the code for (self, other) into `result` with `locals` as its locals object (a new
    // one when null) and `arguments` as its Arguments object (none when null).
    void (*execCode)(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, QxObjectBase* locals,
                     int32_t argc, ScriptValue* args, QxObjectBase* arguments);
    // A scope object with the game's local count and no enclosing scope; the caller frees it.
    QxObjectBase* (*newScopeObject)();
    JS_Frame* (*currentFrame)();                // the innermost running frame, or null
    JS_Frame* (*enclosingFrame)(JS_Frame* frame);  // the frame that called it, or null
    QxObjectBase* (*locals)(JS_Frame* frame);      // its locals object
    void (*holdLocals)(JS_Frame* frame);           // keeps its locals object alive past its end
    int32_t (*callDepth)(JS_Frame* frame);         // call records above its base
    // The head of the try-hook stack of the frame's current call record.
    TryHook** (*tryHooks)(JS_Frame* frame);
    // Leaves the current call record for the search (its cells and try hooks are released
    // before the handler runs); the stack position where the caller stood.
    int64_t (*popCallRecord)(JS_Frame* frame);
    int64_t (*stackPosition)(JS_Frame* frame);  // the current call record's position
    void (*setProgramCounter)(JS_Frame* frame, int32_t offset);
};

// Installs a set; members left null keep the defaults of a runner without an interpreter.
void JS_InstallInterpreterHooks(const JS_InterpreterHooks& hooks);
const JS_InterpreterHooks& JS_Interpreter();
void JS_ResetInterpreterHooks();
