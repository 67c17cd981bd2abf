// Date: construction, Date called as a function, the statics now, UTC and parse, and the
// prototype, of whose methods only toISOString works; the others are present but unimplemented.
#pragma once
#include <cstdint>

#include "core/Code_Builtins.h"
#include "core/Value_Script.h"

class CInstance;
class QxObjectBase;

// The clock Date.now reads, in milliseconds; tests fix it. Null restores the system clock.
using JS_Date_Clock = double (*)();
void JS_Date_SetClock(JS_Date_Clock clock);

void JS_Date_Now(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_UTC(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_ParseISO(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_Construct(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void JS_Date_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// A Date object holding the time value.
void JS_Date_CreateObject(ScriptValue& result, double time);
void JS_Date_ToISOString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Date.prototype and the Date constructor, which the global object gets as "Date".
void JS_Date_Install(QxObjectBase* global);
