#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Test_VariableSupport.h"

namespace {
using namespace variabletest;

constexpr int32_t kSlotId = 100000;  // user variable in slot 0: each instance holds its own id there
constexpr int32_t kMarkId = 100001;  // slot 1: what the write cases leave behind

// The world of the target cases. Objects: 0 obj_parent, 1 obj_child (parent 0), 2 obj_other,
// 3 obj_empty, 4 obj_base, 5 obj_derived (parent 4), 6 obj_back.
//   room order: 100004 (obj_other, destroyed), 100003 (obj_child, deactivated this stage),
//               100001 (obj_parent), 100002 (obj_child), 100005 (obj_other), 100007
//   100007: built as obj_other, changed to obj_derived this stage (waits to be relinked)
//   100008: obj_back, activated this stage (waits to join the lists); linked nowhere else
class VariableTargets : public VariableTest {
protected:
    VariableTargets() {
        const char* names[] = {"obj_parent", "obj_child", "obj_other", "obj_empty", "obj_base", "obj_derived", "obj_back"};
        const int32_t parents[] = {-1, 0, -1, -1, -1, 4, -1};
        for (int32_t k = 0; k < 7; ++k) Object_StandInAdd(names[k], parents[k]);

        Add(100004, 2)->marked = true;
        CInstance* deactivated = Add(100003, 1);
        deactivated->deactivated = true;
        ActivationChangeList().push_back(deactivated);
        Add(100001, 0);
        Add(100002, 1);
        Add(100005, 2);
        CInstance* changed = Add(100007, 2);
        changed->object_index = 5;
        ObjectChangeList().push_back(changed);
        CInstance* back = Instance_StandInAdd(6, 100008);
        back->GetSlot(0)->Assign(Real(100008));
        ActivationChangeList().push_back(back);
    }

    static CInstance* Add(int32_t id, int32_t object) {
        CInstance* instance = Room_StandInAddInstance(object, id);
        *instance->GetSlot(0) = Real(id);
        return instance;
    }

    // The ids of the instances whose slot 1 holds `mark`.
    static std::vector<int32_t> Marked(double mark) {
        std::vector<int32_t> ids;
        for (int32_t id = 100001; id <= 100008; ++id) {
            CInstance* instance = Instance_FindById(id);
            if (instance && instance->GetSlot(1)->Kind() == VALUE_REAL && instance->GetSlot(1)->real == mark) {
                ids.push_back(id);
            }
        }
        return ids;
    }
};

TEST_F(VariableTargets, ReadsTableOfCases) {
    enum Op { GET, GET_OBJECT, GET_ID, GET_SLOT };
    constexpr uint8_t kFlagBefore = 7;  // shows whether an operation cleared or set the flag
    constexpr double kUntouched = -1;
    struct Case {
        Op op;
        int32_t target;
        bool result;
        double read;  // the instance whose slot 0 was read, or kUntouched
        uint8_t flag;
    };
    const Case cases[] = {
        {GET, -3, true, 100001, 0},                // skips the destroyed and the deactivated one
        {GET, 0, true, 100001, 0},                 // an object reaches its descendants' instances
        {GET, 1, true, 100002, 0},                 // ... but not deactivated ones
        {GET, 100003, true, 100003, 0},            // a deactivated instance is read by its id
        {GET, 100004, false, kUntouched, 1},       // a destroyed one is not
        {GET, 100099, false, kUntouched, 1},
        {GET, 3, false, kUntouched, 1},            // an object without instances
        {GET, 77, false, kUntouched, 1},           // no object at all
        {GET, 5, true, 100007, 0},                 // waiting to change object: its new object
        {GET, 4, true, 100007, 0},                 // ... and that object's ancestors
        {GET, 6, true, 100008, 0},                 // waiting to change activation
        {GET, -5, false, kUntouched, 1},
        {GET_OBJECT, 3, false, kUntouched, 1},     // the halves set the flag on a miss ...
        {GET_OBJECT, 2, true, 100005, kFlagBefore},  // ... and leave it alone on a hit
        {GET_ID, 100003, true, 100003, kFlagBefore},
        {GET_ID, 100004, false, kUntouched, 1},
        {GET_SLOT, -3, true, 100001, kFlagBefore},  // by slot: the flag is never touched
        {GET_SLOT, 1, true, 100002, kFlagBefore},
        {GET_SLOT, 100003, true, 100003, kFlagBefore},
        {GET_SLOT, 100004, false, kUntouched, kFlagBefore},
        {GET_SLOT, 5, true, 100007, kFlagBefore},
        {GET_SLOT, 4, false, kUntouched, kFlagBefore},  // waiting lists: own object only
        {GET_SLOT, 6, true, 100008, kFlagBefore},
        {GET_SLOT, 3, false, kUntouched, kFlagBefore},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        ScriptValue out = Real(kUntouched);
        g_VariableNotFound = kFlagBefore;
        bool result = false;
        switch (c.op) {
            case GET: result = Variable_GetOnTarget(c.target, kSlotId, ARRAY_INDEX_NONE, out); break;
            case GET_OBJECT: result = Variable_GetOnObject(c.target, kSlotId, ARRAY_INDEX_NONE, out); break;
            case GET_ID: result = Variable_GetOnInstanceId(c.target, kSlotId, ARRAY_INDEX_NONE, out); break;
            case GET_SLOT: result = Variable_GetSlotOnTarget(c.target, 0, ARRAY_INDEX_NONE, out); break;
        }
        EXPECT_EQ(result, c.result) << "case " << k;
        EXPECT_EQ(out.Kind(), VALUE_REAL) << "case " << k;
        EXPECT_EQ(out.real, c.read) << "case " << k;
        EXPECT_EQ(g_VariableNotFound, c.flag) << "case " << k;
        EXPECT_EQ(TakeError(), "") << "case " << k;
    }
}

TEST_F(VariableTargets, WritesTableOfCases) {
    enum Op { SET, SET_SLOT };
    struct Case {
        Op op;
        int32_t target;
        bool result;
        std::vector<int32_t> written;
        std::string message;
    };
    const Case cases[] = {
        {SET, -3, true, {100001, 100002, 100005, 100007}, ""},
        {SET, 0, true, {100001, 100002}, ""},
        {SET, 2, true, {100005, 100007}, ""},  // 100007 still sits in its old object's list
        {SET, 4, true, {100007}, ""},
        {SET, 6, true, {100008}, ""},
        {SET, 100003, true, {100003}, ""},
        {SET, 3, false, {}, "Unable to find any instance for object index '3' name 'obj_empty'"},
        {SET, 77, false, {}, "Unable to find any instance for object index '77'"},
        {SET, 100004, false, {}, "Unable to find any instance for object index '100004'"},
        {SET, 100099, false, {}, "Unable to find any instance for object index '100099'"},
        {SET, -5, false, {}, ""},
        {SET, -1, false, {}, ""},
        {SET_SLOT, -3, true, {100001, 100002, 100005, 100007}, ""},
        {SET_SLOT, 5, true, {100007}, ""},
        {SET_SLOT, 4, false, {}, ""},  // own object only
        {SET_SLOT, 6, false, {}, ""},  // the activation list is not searched
        {SET_SLOT, 3, false, {}, ""},  // a miss reports nothing
        {SET_SLOT, 100003, true, {100003}, ""},
        {SET_SLOT, 100004, false, {}, ""},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const double mark = 1000 + double(k);
        ScriptValue value = Real(mark);
        const bool result = c.op == SET ? Variable_SetOnTarget(c.target, kMarkId, ARRAY_INDEX_NONE, value)
                                        : Variable_SetSlotOnTarget(c.target, 1, ARRAY_INDEX_NONE, value);
        EXPECT_EQ(result, c.result) << "case " << k;
        EXPECT_EQ(Marked(mark), c.written) << "case " << k;
        EXPECT_EQ(TakeError(), c.message) << "case " << k;
    }
}

TEST_F(VariableTargets, AllWithoutLiveInstances) {
    Instance_StandInReset();
    Object_StandInAdd("obj_only", -1);
    Room_StandInAddInstance(0)->marked = true;
    ScriptValue out = Real(5);
    EXPECT_FALSE(Variable_GetOnTarget(-3, kSlotId, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(g_VariableNotFound, 1);
    EXPECT_EQ(out.real, 5);
    ScriptValue value = Real(1);
    EXPECT_FALSE(Variable_SetOnTarget(-3, kSlotId, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(TakeError(), "Unable to find any instance for object index '-3'");
    EXPECT_FALSE(Variable_SetSlotOnTarget(-3, 0, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VariableTargets, TargetObjectNames) {
    struct Case {
        int32_t target;
        const char* name;
    };
    const Case cases[] = {
        {-3, "obj_parent"},  // the first live room instance, 100001
        {1, "obj_child"},
        {77, "<undefined>"},
        {100003, "obj_child"},
        {100007, "obj_derived"},  // the object it is changing to
        {100004, "<unknown_object>"},
        {-5, "<unknown_object>"},
    };
    g_VariableNotFound = 0;
    for (const Case& c : cases) EXPECT_STREQ(Variable_TargetObjectName(c.target), c.name) << c.target;
    EXPECT_EQ(g_VariableNotFound, 0);
    Instance_StandInReset();
    EXPECT_STREQ(Variable_TargetObjectName(-3), "<unknown_object>");
    EXPECT_EQ(g_VariableNotFound, 1);
}

// ---- one instance ----

int32_t g_setterCalls = 0;
bool GetId(CInstance* self, int32_t, ScriptValue* out) {
    *out = Real(self->id);
    return true;
}
bool SetCounting(CInstance*, int32_t, ScriptValue*) {
    ++g_setterCalls;
    return true;
}
bool GetNothing(CInstance*, int32_t, ScriptValue*) { return false; }

TEST_F(VariableTest, OneInstanceBuiltinAndUserIds) {
    Variable_BuiltIn_Add("id_test", GetId, SetCounting);
    Variable_BuiltIn_Add("read_only", GetNothing, nullptr);
    Object_StandInAdd("obj", -1);
    CInstance* instance = Room_StandInAddInstance(0);
    g_setterCalls = 0;

    ScriptValue out = Real(-1);
    EXPECT_TRUE(Variable_Get(instance, 0, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 100001);
    ScriptValue value = Real(3);
    EXPECT_TRUE(Variable_Set(instance, 0, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(g_setterCalls, 1);
    EXPECT_FALSE(Variable_Set(instance, 1, ARRAY_INDEX_NONE, value));  // no setter: nothing happens
    EXPECT_FALSE(Variable_Get(instance, 2, ARRAY_INDEX_NONE, out));   // beyond the table
    EXPECT_FALSE(Variable_Set(instance, 2, ARRAY_INDEX_NONE, value));
    EXPECT_FALSE(Variable_Get(instance, 50000, ARRAY_INDEX_NONE, out));  // ids 10000..99999 are unused
    EXPECT_FALSE(Variable_Set(instance, 50000, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(g_setterCalls, 1);

    // A user variable read copies the string: one more reference.
    ScriptValue text = Text("abc");
    EXPECT_TRUE(Variable_Set(instance, 100007, ARRAY_INDEX_NONE, text));
    ScriptString* shared = instance->GetSlot(7)->str;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->refCount, 2);
    ScriptValue copy;
    EXPECT_TRUE(Variable_Get(instance, 100007, ARRAY_INDEX_NONE, copy));
    EXPECT_EQ(copy.str, shared);
    EXPECT_EQ(shared->refCount, 3);
    copy.FreePayload();
    text.FreePayload();

    // Elements of an array variable.
    ScriptValue element = Real(9);
    EXPECT_TRUE(Variable_Set(instance, 100002, 1 * ARRAY_ROW_STRIDE + 2, element));
    EXPECT_TRUE(Variable_Get(instance, 100002, 1 * ARRAY_ROW_STRIDE + 2, out));
    EXPECT_EQ(out.real, 9);
    EXPECT_FALSE(Variable_Get(instance, 100002, 5, out));  // out of range
    EXPECT_EQ(out.real, 0);
}

TEST_F(VariableTest, InstancesWithPropertyTablesKeepVariablesThere) {
    ObjectModel_SetOn(true);
    Object_StandInAdd("obj", -1);
    CInstance* instance = Room_StandInAddInstance(0);
    ASSERT_NE(instance->m_pProperties, nullptr);
    ScriptValue value = Real(4.5);
    EXPECT_TRUE(Variable_Set(instance, 100003, ARRAY_INDEX_NONE, value));
    EXPECT_TRUE(instance->m_pProperties->HasId(100003));
    EXPECT_EQ(instance->m_pSlotMap, nullptr);
    ScriptValue out;
    EXPECT_TRUE(Variable_Get(instance, 100003, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 4.5);
    EXPECT_TRUE(Variable_Get(instance, 100004, ARRAY_INDEX_NONE, out));  // absent: real 0
    EXPECT_EQ(out.real, 0);
}

// ---- the global object ----

void ShowMessage(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

// The two halves of an accessor pair on the scope chain, as a builtin variable's would be.
double g_accessorStore = 0;
bool AccessorGet(CInstance*, int32_t, ScriptValue* out) {
    *out = ScriptValue::FromReal(77);
    return true;
}
bool AccessorSet(CInstance*, int32_t, ScriptValue* value) {
    g_accessorStore = value->real;
    return true;
}

TEST_F(VariableTest, GlobalSlotsKeepTheirFlags) {
    QxObjectBase* global = MakeGlobalObject(4);
    ScriptValue value = Real(2);
    EXPECT_TRUE(Variable_GlobalSet(100000, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(global->GetSlot(0)->flags, 7u);  // a slot that was unset gets enumerable, configurable, writable
    global->GetSlot(0)->flags = VALUE_FLAG_ENUMERABLE;
    ScriptValue text = Text("kept flags");
    EXPECT_TRUE(Variable_GlobalSet(100000, ARRAY_INDEX_NONE, text));
    EXPECT_EQ(global->GetSlot(0)->flags, uint32_t(VALUE_FLAG_ENUMERABLE));
    ScriptValue out;
    EXPECT_TRUE(Variable_GlobalGet(100000, ARRAY_INDEX_NONE, out));
    EXPECT_STREQ(out.GetText(), "kept flags");
    out.FreePayload();
    text.FreePayload();
    EXPECT_FALSE(Variable_GlobalGet(5, ARRAY_INDEX_NONE, out));
    GlobalVariableObject = nullptr;
    EXPECT_FALSE(Variable_GlobalGet(100000, ARRAY_INDEX_NONE, out));
    EXPECT_FALSE(Variable_GlobalSet(100000, ARRAY_INDEX_NONE, value));
}

TEST_F(VariableTest, UnsetGlobalsNamedLikeBuiltinsReadAsFunctions) {
    Code_Function_Add("show_message", ShowMessage, 1, 0);
    FunctionLookup_SetScripts({"scr_named"});
    Code_Variable_AllocTables(3, 0);
    Code_Variable_Define("show_message", VARIABLE_SCOPE_GLOBAL, 0);
    Code_Variable_Define("scr_named", VARIABLE_SCOPE_GLOBAL, 1);
    Code_Variable_Define("plain", VARIABLE_SCOPE_GLOBAL, 2);
    MakeGlobalObject(3);

    ScriptValue out;
    EXPECT_TRUE(Variable_GlobalGet(100000, ARRAY_INDEX_NONE, out));
    ASSERT_EQ(out.Kind(), VALUE_OBJECT);
    ASSERT_NE(out.obj->m_pProperties, nullptr);
    VariableListNode* call = out.obj->m_pProperties->FindByName("[[Call_Cpp]]");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->value.Kind(), VALUE_PTR);
    EXPECT_EQ(call->value.ptr, reinterpret_cast<void*>(ShowMessage));

    EXPECT_TRUE(Variable_GlobalGet(100001, ARRAY_INDEX_NONE, out));  // a script's name: nothing
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
    EXPECT_TRUE(Variable_GlobalGet(100002, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
}

TEST_F(VariableTest, GlobalsWithPropertyTables) {
    ObjectModel_SetOn(true);
    Code_Variable_AllocTables(2, 0);
    Code_Variable_Define("by_name", VARIABLE_SCOPE_GLOBAL, 1);

    // Without a slot array the table holds the globals by id.
    QxObjectBase* global = MakeGlobalObject(2);
    ScriptValue value = Real(8);
    EXPECT_TRUE(Variable_GlobalSet(100000, ARRAY_INDEX_NONE, value));
    EXPECT_TRUE(global->m_pProperties->HasId(100000));
    ScriptValue out;
    EXPECT_TRUE(Variable_GlobalGet(100000, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 8);

    // With a slot array an unset slot falls back on the property of the id's name.
    global = MakeGlobalObject(2, true);
    ASSERT_NE(global->m_slots, nullptr);
    VariableListNode* node = VariableList_NewNameNode("by_name");
    node->value = Real(6);
    global->m_pProperties->Link(node);
    EXPECT_TRUE(Variable_GlobalGet(100001, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 6);
    EXPECT_TRUE(Variable_GlobalSet(100001, ARRAY_INDEX_NONE, value));  // slot array: the slot is written
    EXPECT_EQ(global->m_slots[1].real, 8);
    EXPECT_EQ(node->value.real, 6);
}

TEST_F(VariableTest, SlotOfANameFollowsTheHolder) {
    Code_Variable_AllocTables(2, 2);
    Code_Variable_Define("g", VARIABLE_SCOPE_GLOBAL, 1);
    Code_Variable_Define("i", VARIABLE_SCOPE_INSTANCE, 0);
    QxObjectBase* global = MakeGlobalObject(2);
    QxObjectBase* other = QxObjectBase_Create(2, VALUE_UNSET, false);
    EXPECT_EQ(Code_Variable_FindSlotFor(global, "g"), 1);
    EXPECT_EQ(Code_Variable_FindSlotFor(global, "i"), -1);
    EXPECT_EQ(Code_Variable_FindSlotFor(other, "i"), 0);
    EXPECT_EQ(Code_Variable_FindSlotFor(other, "g"), -1);
    ObjectModel_SetOn(true);  // with the object model every object names its slots as instances do
    EXPECT_EQ(Code_Variable_FindSlotFor(global, "i"), 0);
    EXPECT_EQ(Code_Variable_FindSlotFor(global, "g"), -1);
}

// ---- the scope chain ----

TEST_F(VariableTest, ScopeChain) {
    ObjectModel_SetOn(true);
    Code_Function_Add("show_message", ShowMessage, 1, 0);
    Code_Variable_AllocTables(0, 4);
    Code_Variable_Define("a", VARIABLE_SCOPE_INSTANCE, 0);
    Code_Variable_Define("b", VARIABLE_SCOPE_INSTANCE, 1);
    Code_Variable_Define("show_message", VARIABLE_SCOPE_INSTANCE, 2);
    Code_Variable_Define("acc", VARIABLE_SCOPE_INSTANCE, 3);

    QxObjectBase* outer = QxObjectBase_Create(0, VALUE_UNSET, false);  // properties only
    QxObjectBase* inner = QxObjectBase_Create(4, VALUE_UNSET, true);   // a slot array
    JS_ScopeChain_Push(outer);
    JS_ScopeChain_Push(inner);

    outer->AddRealProperty("a", 1, VALUE_FLAG_CONFIGURABLE);
    outer->AddRealProperty("b", 2, 0);
    inner->m_slots[1] = Real(20);
    inner->m_slots[1].flags = VALUE_FLAG_WRITABLE;

    ScriptValue out;
    EXPECT_TRUE(Variable_ScopeGet(100001, ARRAY_INDEX_NONE, out));  // the inner slot wins
    EXPECT_EQ(out.real, 20);
    EXPECT_TRUE(Variable_ScopeGet(100000, ARRAY_INDEX_NONE, out));  // unset inner slot: outer property
    EXPECT_EQ(out.real, 1);
    EXPECT_TRUE(Variable_ScopeGet(100002, ARRAY_INDEX_NONE, out));  // nowhere, but a builtin's name
    EXPECT_EQ(out.Kind(), VALUE_OBJECT);
    EXPECT_FALSE(Variable_ScopeGet(100009, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.Kind(), VALUE_UNSET);

    // Writes go to the scope that holds the variable, keeping its flags.
    ScriptValue value = Real(30);
    EXPECT_TRUE(Variable_ScopeSet(100001, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(inner->m_slots[1].real, 30);
    EXPECT_EQ(inner->m_slots[1].flags, uint32_t(VALUE_FLAG_WRITABLE));
    EXPECT_TRUE(Variable_ScopeSet(100000, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(outer->m_pProperties->FindByName("a")->value.real, 30);
    EXPECT_EQ(inner->m_slots[0].Kind(), VALUE_UNSET);
    // Held nowhere: the innermost scope's slot, with the flags of a new slot.
    ScriptValue fresh = Real(40);
    EXPECT_TRUE(Variable_ScopeSet(100003, ARRAY_INDEX_NONE, fresh));
    EXPECT_EQ(inner->m_slots[3].real, 40);
    EXPECT_EQ(inner->m_slots[3].flags, 7u);

    // Accessor pairs are called, not read or overwritten.
    QxObjectBase* pair =
        JS_NewAccessorPair(reinterpret_cast<void*>(&AccessorGet), reinterpret_cast<void*>(&AccessorSet));
    inner->m_slots[3] = ScriptValue::OfKind(VALUE_OBJECT);
    inner->m_slots[3].obj = pair;
    EXPECT_TRUE(Variable_ScopeGet(100003, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 77);
    EXPECT_TRUE(Variable_ScopeSet(100003, ARRAY_INDEX_NONE, value));
    EXPECT_EQ(g_accessorStore, 30);
    EXPECT_EQ(inner->m_slots[3].obj, pair);

    // Deleting: only configurable values; a miss counts as done.
    EXPECT_FALSE(Variable_ScopeDelete(100001, ARRAY_INDEX_NONE));  // the inner slot is not configurable
    EXPECT_TRUE(Variable_ScopeDelete(100000, ARRAY_INDEX_NONE));
    EXPECT_EQ(outer->m_pProperties->FindByName("a"), nullptr);
    inner->m_slots[1].flags = VALUE_FLAG_CONFIGURABLE;
    EXPECT_TRUE(Variable_ScopeDelete(100001, ARRAY_INDEX_NONE));
    EXPECT_EQ(inner->m_slots[1].Kind(), VALUE_UNSET);
    EXPECT_TRUE(Variable_ScopeGet(100001, ARRAY_INDEX_NONE, out));  // now the outer property
    EXPECT_EQ(out.real, 2);
    EXPECT_TRUE(Variable_ScopeDelete(100009, ARRAY_INDEX_NONE));
}

TEST_F(VariableTest, ScopeSetIntoPropertiesIsReadBack) {
    ObjectModel_SetOn(true);
    Code_Variable_AllocTables(0, 1);
    Code_Variable_Define("only", VARIABLE_SCOPE_INSTANCE, 0);
    QxObjectBase* scope = QxObjectBase_Create(0, VALUE_UNSET, false);
    JS_ScopeChain_Push(scope);
    ScriptValue value = Real(12);
    ScriptValue out;
    EXPECT_FALSE(Variable_ScopeGet(100000, ARRAY_INDEX_NONE, out));
    EXPECT_TRUE(Variable_ScopeSet(100000, ARRAY_INDEX_NONE, value));
    EXPECT_TRUE(scope->m_pProperties->HasId(100000));
    EXPECT_TRUE(Variable_ScopeGet(100000, ARRAY_INDEX_NONE, out));
    EXPECT_EQ(out.real, 12);
    JS_ScopeChain_Reset();
    EXPECT_FALSE(Variable_ScopeSet(100000, ARRAY_INDEX_NONE, value));  // no scope at all
}

}  // namespace
