// The once-a-frame collection with objects of the model that only arrays hold, where a game keeps
// them: in a ds list's array, in an array inside an array of a ds map's value, in an array in a
// property of another object. Each collection is followed by new objects, which would take the
// place of one wrongly released.
#include <string>

#include "Test_ScriptSupport.h"
#include "core/Value_Script.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/Function_Data_Structures.h"

using namespace scripttest;

namespace {

class ModelCollectorTest : public ScriptTest {
protected:
    ModelCollectorTest() {
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, false);
        GC_AddRootProvider(DS_MarkForGC);
    }
    ~ModelCollectorTest() override {
        GC_RemoveRootProvider(DS_MarkForGC);
        DS_ResetState();
    }
    static QxObjectBase* WithX(double x) {
        QxObjectBase* object = JS_NewObject();
        JS_PutValue(object, "x", Real(x), JS_FLAGS_ALL);
        return object;
    }
    static double X(QxObjectBase* object) {
        const ScriptValue* x = JS_OwnNamed(object, "x");
        return x ? x->real : -1;
    }
    // `out` becomes an array whose element [0]...[0] (depth indices) is the object.
    static void Nest(ScriptValue& out, QxObjectBase* object, int depth) {
        if (depth == 1) return ScriptValue_SetElement(out, JS_ObjectValue(object), 0);
        ScopedValue inner;
        Nest(*inner, object, depth - 1);
        ScriptValue_SetElement(out, *inner, 0);
    }
};

TEST_F(ModelCollectorTest, ObjectsInArraysOfDsContainersAndPropertiesSurviveTenCollections) {
    QxObjectBase* inList = WithX(1);
    QxObjectBase* inMap = WithX(2);
    QxObjectBase* inProperty = WithX(3);
    const int32_t list = DS_CreateList();
    {
        ScopedValue held;
        Nest(*held, inList, 1);
        g_DS.lists.Get(list)->Add(*held);
    }
    const int32_t map = DS_CreateMap();
    {
        ScopedValue key(Str("k"));
        ScopedValue held;
        Nest(*held, inMap, 2);
        DS_GetMap(map)->Add(*key, *held);
    }
    QxObjectBase* holder = WithX(0);
    {
        ScopedValue held;
        Nest(*held, inProperty, 3);
        JS_PutValue(holder, "deep", *held, JS_FLAGS_ALL);
    }
    *GlobalVariableObject->GetSlot(0) = JS_ObjectValue(holder);

    for (int pass = 0; pass < 10; ++pass) {
        QxObjectBase_CollectGarbage();
        for (int k = 0; k < 8; ++k) WithX(-1);
    }
    EXPECT_EQ(X(inList), 1);
    EXPECT_EQ(X(inMap), 2);
    EXPECT_EQ(X(inProperty), 3);

    // The list's element overwritten, its object goes with the next collection.
    g_DS.lists.Get(list)->Set(0, Real(0));
    QxObjectBase_CollectGarbage();
    EXPECT_EQ(inList->m_gcIndex, -1);
    EXPECT_GE(inMap->m_gcIndex, 0);
}

}  // namespace
