// [[Put]]: the generic store of a named property that the array methods and the interpreter's
// property stores use.
#pragma once

#include "core/Value_Script.h"

class QxObjectBase;

// Stores `value` as O's property `name`: an existing own data property keeps its flags; a missing
// one (or one holding undefined) is reached through an inherited setter when there is one, else
// made with flags 7. Arrays and Arguments objects store their elements. A refused store throws a
// TypeError "NoMessage" when `throwFlag` is set, else does nothing.
void JS_Put(QxObjectBase* object, const ScriptValue& value, const char* name, bool throwFlag);
