// The Arguments object of a call: a plain object of class "Arguments" whose elements live in an
// element storage object held in its slot 1, with a plain "length".
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class QxObjectBase;

void JS_CreateArgumentsObject(ScriptValue& out, QxObjectBase* function, int32_t argc, ScriptValue* args, bool strict);
// [[GetOwnProperty]] of Arguments objects: an element name below the length reads the element.
void JS_Arguments_GetOwnProperty(QxObjectBase* object, ScriptValue& out, const char* name);
// The index a digits-only name gives, or -1 for any other name (or one too large for an index).
int64_t JS_ElementIndex(const char* name);
