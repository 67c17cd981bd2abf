// The standard objects the rest of the model links new objects to, and the model's start-up and
// reset.
//
// The global object's initialisation builds the prototypes and constructors and records them
// here; until it has run they are null, and objects made meanwhile get a null prototype.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"

class QxObjectBase;

enum JS_ErrorKind : int32_t {
    JS_ERROR = 0,
    JS_EVAL_ERROR,
    JS_RANGE_ERROR,
    JS_REFERENCE_ERROR,
    JS_SYNTAX_ERROR,
    JS_TYPE_ERROR,
    JS_URI_ERROR,
    JS_ERROR_KIND_COUNT,
};

struct JS_StandardObjects {
    QxObjectBase* global = nullptr;
    QxObjectBase* objectPrototype = nullptr;
    QxObjectBase* functionPrototype = nullptr;
    QxObjectBase* booleanPrototype = nullptr;
    QxObjectBase* arrayPrototype = nullptr;
    // The "length" accessor pair every Array shares, made with the first Array.
    QxObjectBase* arrayLength = nullptr;
    QxObjectBase* errorPrototypes[JS_ERROR_KIND_COUNT] = {};
    QxObjectBase* datePrototype = nullptr;
    QxObjectBase* numberPrototype = nullptr;
    QxObjectBase* stringPrototype = nullptr;
    // The wrapper constructors that ToObject calls for numbers and strings.
    BuiltinRoutine numberConstructor = nullptr;
    BuiltinRoutine stringConstructor = nullptr;
};

JS_StandardObjects& JS_Standard();

// Installs the model's services into the core (property reads, calls, conversions) and starts
// its state afresh; the compiler-support registration calls it at every start-up.
void JS_StartUp();
// Forgets the standard objects, the exception state and the scope chain, and takes the model's
// services out of the core: the module's reset.
void JS_ResetState();
