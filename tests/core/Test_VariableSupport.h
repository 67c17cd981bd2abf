// Shared set-up of the variable tests: every table the variable layer reads starts empty, errors
// are captured, and whatever a test built is taken down again.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "common/Test_InstanceWorld.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "core/Image_Counts.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Value_Script.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Globals.h"
#include "core/Variable_Names.h"
#include "instance/Variable_Access.h"
#include "script/JS_Scope.h"

namespace variabletest {

class VariableTest : public ::testing::Test {
protected:
    VariableTest() {
        ResetAll();
        Runtime_Error_SetCapture(true);
    }
    ~VariableTest() override { ResetAll(); }

    static void ResetAll() {
        // Instances first: the object base's reset would otherwise delete them behind the lists.
        Instance_StandInReset();
        JS_ScopeChain_Reset();
        GlobalVariableObject = nullptr;
        ObjectBase_ResetState();
        VariableList_ResetState();
        Variable_BuiltIn_Free();
        Code_Variable_FreeTables();
        Code_Function_Free();
        FunctionLookup_Reset();
        ImageCounts_Reset();
        Variable_ResetAccess();
        Value_ResetState();
        Runtime_Error_Reset();
    }

    // The message of the last captured error, empty when none was raised since the last call.
    static std::string TakeError() {
        std::string text = Runtime_Error_Flag() ? Runtime_Error_Text() : std::string();
        Runtime_Error_ClearFlag();
        return text;
    }

    static QxObjectBase* MakeGlobalObject(int32_t slots, bool slotArray = false) {
        GlobalVariableObject = QxObjectBase_Create(slots, VALUE_UNSET, slotArray);
        return GlobalVariableObject;
    }
};

inline ScriptValue Real(double d) { return ScriptValue::FromReal(d); }

inline ScriptValue Text(const char* text) {
    ScriptValue v;
    v.InitString(text);
    return v;
}

}  // namespace variabletest
