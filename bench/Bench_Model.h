// The script object model started on its own for the benchmarks that time it, and let go of at
// the end.
#pragma once
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "script/JS_Standard.h"

// A fresh model: every object of an earlier start gone, the switch on, the standard objects made.
inline void StartModel() {
    JS_ResetState();
    ObjectBase_ResetState();
    VariableList_ResetState();
    ObjectModel_SetOn(true);
    JS_StartUp();
}

inline void StopModel() {
    JS_ResetState();
    ObjectBase_ResetState();
}
