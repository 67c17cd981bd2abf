// The object model's chain of scope objects, through which names resolve while it runs code,
// and the calls of accessor pairs found on it.
//
// STAND-IN: the object model is off in this runner's games, so the chain is empty unless a test
// pushes objects on it, and an accessor pair holds plain values instead of functions: its
// "getter" answers a copy of slot 0 and its "setter" stores a copy in slot 1. The object model
// replaces this file and keeps the interface.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class QxObjectBase;

// The scope objects, innermost first.
int32_t JS_ScopeChain_Count();
QxObjectBase* JS_ScopeChain_At(int32_t i);

// Calls the getter of an accessor pair (or a function object itself) and stores its result.
void JS_CallGetter(QxObjectBase* scope, ScriptValue& out, const ScriptValue& accessor);
// Calls the setter of an accessor pair with the value.
void JS_CallSetter(QxObjectBase* scope, const ScriptValue& value, const ScriptValue& accessor);

void JS_ScopeChain_Push(QxObjectBase* scope);  // becomes the innermost
void JS_ScopeChain_Reset();
