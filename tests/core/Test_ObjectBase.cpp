/*
 * Exercises the script object base: its slots, its recycling on release, the table that lists live
 * objects, its named properties and the mark-and-release collector. Values live either in a
 * contiguous slot array or in map cells drawn from a shared pool, and many tests follow the pool's
 * and the table's counts to show that nothing stays behind. The collector tests start at
 * GlobalVariableObject and the registered root providers, link objects through slots, properties
 * and arrays, and then look at which ones are still registered. The pool, table, switches and
 * services are global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Object_Services.h"
#include "core/Object_VariableList.h"

namespace {

// Resets before the test as well as after it: exact counts such as an empty table or a full cell
// pool hold only if nothing is left from earlier code in the process.
class ObjectBaseTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ObjectBase_ResetState();
        VariableList_ResetState();
        ObjectServices_Reset();
        Runtime_Error_Reset();
    }

    // Slots live in the map rather than in an array, and unset is the default kind, so a cell is
    // taken from the pool when a slot is first asked for.
    static QxObjectBase* NewPlain(int32_t count = 4) { return QxObjectBase_Create(count, VALUE_UNSET, false); }

    // Writes the value directly instead of through Assign, so it suits slots that hold nothing
    // yet. The kind can be changed because accessors carry an object in the same field.
    static void HoldObject(ScriptValue* slot, QxObjectBase* object, uint32_t kind = VALUE_OBJECT) {
        *slot = ScriptValue::OfKind(kind);
        slot->obj = object;
    }

    // Checks the link in both directions: the object knows an index, and the table has this very
    // object there. A released object has index -1 and fails the first half, so the table is not
    // asked.
    static bool IsRegistered(const QxObjectBase* object) {
        return object->m_gcIndex >= 0 && GCObjectTable::Get(object->m_gcIndex) == object;
    }
};

// An object that is not recycled on release, as instances are; it counts its deletions.
struct CountedInstance : QxObjectBase {
    static inline int deleted = 0;
    CountedInstance() : QxObjectBase(2, VALUE_UNSET) {
        m_gcIndex = GCObjectTable::Add(this);
        m_objectKind = OBJECT_KIND_INSTANCE;
    }
    ~CountedInstance() override { ++deleted; }
};

// ---- slots ----

TEST_F(ObjectBaseTest, MapSlotsGiveOneCellPerIndexAndReadAsTheDefaultKind) {
    for (uint32_t kind : {uint32_t(VALUE_UNSET), uint32_t(VALUE_UNDEFINED)}) {
        QxObjectBase* object = QxObjectBase_Create(3, kind, false);
        EXPECT_EQ(object->m_slots, nullptr);
        // Taken after the object exists, so the difference below counts slot cells alone.
        const int32_t usedBefore = ValueCellPool_UsedCount();
        ScriptValue* first = object->GetSlot(2);
        EXPECT_EQ(first->kind, kind);
        EXPECT_EQ(first->flags, 0u);
        EXPECT_EQ(first->i64, 0);
        first->SetString("kept");
        EXPECT_EQ(object->GetSlot(2), first);
        EXPECT_STREQ(object->GetSlot(2)->GetText(), "kept");
        EXPECT_NE(object->GetSlot(0), first);
        // Indices 2 and 0 were touched, so two cells are in use. Index 1 was never asked for and
        // costs none, and asking for index 2 again took no further cell.
        EXPECT_EQ(ValueCellPool_UsedCount(), usedBefore + 2);
        QxObjectBase_Release(object);
        EXPECT_EQ(ValueCellPool_UsedCount(), usedBefore);
    }
}

TEST_F(ObjectBaseTest, CellPoolHandsOutTheHighestCellFirst) {
    QxObjectBase* object = NewPlain();
    ScriptValue* a = object->GetSlot(0);
    ScriptValue* b = object->GetSlot(1);
    // The cell taken first has the higher address, so the pool is handed out downwards.
    EXPECT_GT(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    // Used and free cells add up to the same total however many are taken; here two are in use.
    EXPECT_EQ(ValueCellPool_UsedCount() + ValueCellPool_FreeCount(), 65535);
}

TEST_F(ObjectBaseTest, ArraySlotsAreContiguousAndIndicesBeyondThemStillSafe) {
    QxObjectBase* object = QxObjectBase_Create(4, VALUE_UNSET, true);
    ASSERT_NE(object->m_slots, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(object->GetSlot(i), &object->m_slots[i]);
        EXPECT_EQ(object->GetSlot(i)->kind, uint32_t(VALUE_UNSET));
    }
    // Outside the array (a damaged local index): a map cell instead of memory past the array.
    for (int32_t i : {4, 1000, -1}) {
        ScriptValue* slot = object->GetSlot(i);
        EXPECT_EQ(slot->kind, uint32_t(VALUE_UNSET));
        slot->SetString("spill");
        EXPECT_EQ(object->GetSlot(i), slot);
    }
    QxObjectBase_Release(object);
    // The three cells for indices 4, 1000 and -1 belong to the object like any other slot, so its
    // release has to return them along with their strings.
    EXPECT_EQ(ValueCellPool_UsedCount(), 0);
}

// A new slot array keeps its zero fill for the undefined default kind: its values read as real 0.
// Other kinds, and slots of the map, read as the default kind.
TEST_F(ObjectBaseTest, ANewSlotArrayOfTheUndefinedKindReadsAsRealZero) {
    QxObjectBase* undefinedKind = QxObjectBase_Create(3, VALUE_UNDEFINED, true);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(undefinedKind->GetSlot(i)->kind, uint32_t(VALUE_REAL)) << i;
        EXPECT_EQ(undefinedKind->GetSlot(i)->real, 0.0) << i;
    }
    EXPECT_EQ(undefinedKind->GetSlot(7)->kind, uint32_t(VALUE_UNDEFINED));  // a map cell
    QxObjectBase* unsetKind = QxObjectBase_Create(3, VALUE_UNSET, true);
    EXPECT_EQ(unsetKind->GetSlot(0)->kind, uint32_t(VALUE_UNSET));
    QxObjectBase_Release(undefinedKind);
    QxObjectBase_Release(unsetKind);
}

// ---- creation, release and recycling ----

TEST_F(ObjectBaseTest, ReleasedObjectsAreRecycledAndSteadyCyclesAllocateNothing) {
    QxObjectBase* first = NewPlain();
    first->GetSlot(1)->SetString("text");
    // A prototype link to itself, so that the check below can see release clear it.
    first->m_pPrototype = first;
    QxObjectBase_Release(first);
    // Reading the object after its release works here because a plain object's memory is kept for
    // reuse, not freed.
    EXPECT_EQ(first->m_gcIndex, -1);
    EXPECT_EQ(first->m_pPrototype, nullptr);
    EXPECT_EQ(first->m_pSlotMap, nullptr);
    EXPECT_EQ(GCObjectTable::Count(), 0);

    QxObjectBase_Release(first);  // a second release must not queue it twice
    QxObjectBase* again = NewPlain();
    EXPECT_EQ(again, first);
    EXPECT_TRUE(IsRegistered(again));
    EXPECT_EQ(again->GetSlot(1)->kind, uint32_t(VALUE_UNSET));
    // Had the second release queued the object again, this call would return the same object that
    // `again` already uses, and two owners would share its slots.
    EXPECT_NE(NewPlain(), first);

    // Measured once both live objects exist and `again` has taken its cell, so the rounds below
    // have to come back to exactly this number.
    const int32_t cellsFree = ValueCellPool_FreeCount();
    for (int round = 0; round < 100; ++round) {
        QxObjectBase* object = QxObjectBase_Create(8, VALUE_UNSET, round % 2 == 0);
        object->GetSlot(3)->SetString("x");
        QxObjectBase_Release(object);
        // The object released last is handed out first. Each round therefore runs twice on one
        // object, whether or not a slot array was asked for the first time.
        ASSERT_EQ(QxObjectBase_Create(8, VALUE_UNSET, false), object);
        QxObjectBase_Release(object);
    }
    EXPECT_EQ(ValueCellPool_FreeCount(), cellsFree);
    // The two are `again` and the unnamed object made right after it; the object of the rounds was
    // released.
    EXPECT_EQ(GCObjectTable::Count(), 2);
}

TEST_F(ObjectBaseTest, RecycledObjectGrowsItsArrayForMoreSlotsAndKeepsItForFewer) {
    QxObjectBase* object = QxObjectBase_Create(4, VALUE_UNSET, true);
    QxObjectBase_Release(object);

    // Ten slots do not fit the old capacity of four, so the array grows. Its values read as
    // undefined here, unlike a new object's array of the same kind, which reads as real 0.
    ASSERT_EQ(QxObjectBase_Create(10, VALUE_UNDEFINED, true), object);
    EXPECT_EQ(object->m_slotCount, 10);
    EXPECT_EQ(object->m_slotCapacity, 10);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(object->GetSlot(i), &object->m_slots[i]);
        EXPECT_EQ(object->GetSlot(i)->kind, uint32_t(VALUE_UNDEFINED));
    }
    object->GetSlot(9)->SetString("last");
    QxObjectBase_Release(object);

    // The array stays with the object while it waits for reuse, so its address can be noted now
    // and compared after the next creation.
    const ScriptValue* array = object->m_slots;
    ASSERT_EQ(QxObjectBase_Create(3, VALUE_UNSET, true), object);
    EXPECT_EQ(object->m_slotCount, 3);
    EXPECT_EQ(object->m_slotCapacity, 10);
    EXPECT_EQ(object->m_slots, array);
    // Index 9 held "last" in the object's previous life and now lies past the count of 3. It must
    // not show the old string.
    EXPECT_EQ(object->GetSlot(9)->kind, uint32_t(VALUE_UNSET));
}

// The array always covers the capacity, whichever way the object was used before.
TEST_F(ObjectBaseTest, RecycledArrayCoversTheCapacityAfterAnyEarlierLayout) {
    QxObjectBase* mapped = QxObjectBase_Create(10, VALUE_UNSET, false);
    QxObjectBase_Release(mapped);
    // The dangerous order is 10 without an array, then 3 with one, then 8. If the array were made
    // for 3 slots while the capacity still said 10, the request for 8 would seem to fit and slots
    // 3 to 7 would lie past the array's end.
    ASSERT_EQ(QxObjectBase_Create(3, VALUE_UNSET, true), mapped);
    QxObjectBase_Release(mapped);
    ASSERT_EQ(QxObjectBase_Create(8, VALUE_UNSET, true), mapped);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(mapped->GetSlot(i), &mapped->m_slots[i]);
    QxObjectBase_Release(mapped);

    // Reused without asking for an array, but it still has one: it grows with the count.
    ASSERT_EQ(QxObjectBase_Create(20, VALUE_UNSET, false), mapped);
    // All 20 slots come from the array, although the creation did not ask for one.
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(mapped->GetSlot(i), &mapped->m_slots[i]);
}

TEST_F(ObjectBaseTest, ObjectsOfOtherKindsAreDeletedOnRelease) {
    CountedInstance::deleted = 0;
    auto* instance = new CountedInstance;
    instance->GetSlot(0)->SetString("gone");
    QxObjectBase_Release(instance);
    // The instance's memory is gone, so the counter, the table and the pool have to tell the
    // outcome. The pool count of 0 shows that slot 0's cell went back.
    EXPECT_EQ(CountedInstance::deleted, 1);
    EXPECT_EQ(GCObjectTable::Count(), 0);
    EXPECT_EQ(ValueCellPool_UsedCount(), 0);
}

TEST_F(ObjectBaseTest, DeletingARegisteredObjectFreesItsTableEntry) {
    auto* instance = new CountedInstance;
    // Saved before the delete, as the field cannot be read afterwards.
    const int32_t index = instance->m_gcIndex;
    delete instance;
    EXPECT_EQ(GCObjectTable::Get(index), nullptr);
    EXPECT_EQ(GCObjectTable::Count(), 0);
}

TEST_F(ObjectBaseTest, FreeRecycledDeletesWaitingObjects) {
    // Left waiting with a capacity of 50, which the next creation would show if it got this
    // object.
    QxObjectBase_Release(NewPlain(50));
    QxObjectBase_FreeRecycled();
    EXPECT_EQ(NewPlain(1)->m_slotCapacity, 1);  // made new: a recycled one would keep 50
}

// ---- the global object table ----

TEST_F(ObjectBaseTest, TableGrowsByHalfAndReusesTheLastFreedEntryFirst) {
    EXPECT_EQ(GCObjectTable::Capacity(), 128);
    std::vector<QxObjectBase*> objects;
    std::set<int32_t> indices;
    // One object more than the first capacity of 128, so the last one forces the table to grow:
    // 128 + 64 = 192.
    for (int k = 0; k < 129; ++k) {
        objects.push_back(NewPlain(1));
        indices.insert(objects.back()->m_gcIndex);
    }
    // A set drops duplicates, so 129 entries mean that no two objects got the same index, across
    // the growth too.
    EXPECT_EQ(indices.size(), 129u);
    EXPECT_EQ(GCObjectTable::Capacity(), 192);
    EXPECT_EQ(GCObjectTable::Count(), 129);

    const int32_t freed = objects[40]->m_gcIndex;
    QxObjectBase_Release(objects[40]);
    QxObjectBase* next = NewPlain(1);
    // 63 entries had never been used at this point, yet the one just freed is taken first.
    EXPECT_EQ(next->m_gcIndex, freed);
    EXPECT_EQ(GCObjectTable::Get(freed), next);
    EXPECT_EQ(GCObjectTable::Get(-1), nullptr);
    // 192 is the first index past the grown table. Like -1 it gives null instead of a read outside
    // the table.
    EXPECT_EQ(GCObjectTable::Get(192), nullptr);
}

// ---- properties ----

TEST_F(ObjectBaseTest, PropertyTablesExistOnlyWithTheObjectModelOn) {
    EXPECT_EQ(NewPlain()->m_pProperties, nullptr);
    // The switch takes effect when an object is created, so it has to be set before the objects
    // that need a property table.
    ObjectModel_SetOn(true);
    EXPECT_NE(NewPlain()->m_pProperties, nullptr);
}

TEST_F(ObjectBaseTest, AddPropertyFamilyStoresEachKindWithItsFlags) {
    ObjectModel_SetOn(true);
    QxObjectBase* object = NewPlain();
    QxObjectBase* other = NewPlain();
    int marker = 0;
    // Booleans and integers have no kind of their own here: true is stored as real 1.0 and -7 as
    // real -7.0. The table below gives the flags as numbers: enumerable is 1, configurable 2 and
    // writable 4, so the 7 passed for "o" sets all three.
    object->AddBoolProperty("b", true, VALUE_FLAG_ENUMERABLE);
    object->AddIntProperty("i", -7, VALUE_FLAG_WRITABLE);
    object->AddRealProperty("r", 2.5, 0);
    object->AddStringProperty("s", "text", VALUE_FLAG_CONFIGURABLE);
    object->AddPointerProperty("p", &marker, 0);
    object->AddNullProperty("n", 0);
    object->AddObjectProperty("o", other, 7);

    struct Expect {
        const char* name;
        uint32_t kind;
        uint32_t flags;
    };
    const Expect expected[] = {
        {"b", VALUE_REAL, 1}, {"i", VALUE_REAL, 4},    {"r", VALUE_REAL, 0}, {"s", VALUE_STRING, 2},
        {"p", VALUE_PTR, 0},  {"n", VALUE_NULL, 0},    {"o", VALUE_OBJECT, 7},
    };
    for (const Expect& e : expected) {
        VariableListNode* node = object->m_pProperties->FindByName(e.name);
        ASSERT_NE(node, nullptr) << e.name;
        EXPECT_EQ(node->value.kind, e.kind) << e.name;
        EXPECT_EQ(node->value.flags, e.flags) << e.name;
    }
    EXPECT_EQ(object->FindOrCreateProperty("b")->real, 1.0);
    EXPECT_EQ(object->FindOrCreateProperty("i")->real, -7.0);
    EXPECT_STREQ(object->FindOrCreateProperty("s")->GetText(), "text");
    EXPECT_EQ(object->FindOrCreateProperty("p")->ptr, &marker);
    EXPECT_EQ(object->FindOrCreateProperty("o")->obj, other);

    // Replacing releases the old payload (the leak checker sees a string that is not).
    object->AddStringProperty("s", "again", 0);
    object->AddRealProperty("s", 3.0, 0);
    EXPECT_EQ(object->FindOrCreateProperty("s")->kind, uint32_t(VALUE_REAL));
    // Seven names were added and "s" was then replaced twice, so the count stays at 7: adding
    // under an existing name changes its value and makes no second node.
    EXPECT_EQ(object->m_pProperties->Count(), 7);
}

TEST_F(ObjectBaseTest, FindOrCreatePropertyPrefersTheDeclaredSlot) {
    ObjectModel_SetOn(true);
    ObjectServices services = ObjectServices_Defaults();
    // A lookup answers with a slot index, or -1 for a name that has no declared slot. The lambdas
    // capture nothing.
    services.findInstanceSlot = [](const char* name) { return std::strcmp(name, "speed") == 0 ? 1 : -1; };
    services.findGlobalSlot = [](const char* name) { return std::strcmp(name, "score") == 0 ? 2 : -1; };
    ObjectServices_Install(services);

    QxObjectBase* instance = NewPlain(2);
    EXPECT_EQ(instance->FindOrCreateProperty("speed"), instance->GetSlot(1));
    // "score" is declared for the global object alone. On any other object the global lookup does
    // not count and the name lands in the property table.
    ScriptValue* score = instance->FindOrCreateProperty("score");
    EXPECT_EQ(score, &instance->m_pProperties->FindByName("score")->value);

    // Becoming GlobalVariableObject is what makes the global lookup apply to this object.
    GlobalVariableObject = QxObjectBase_Create(3, VALUE_UNSET, false);
    EXPECT_EQ(GlobalVariableObject->FindOrCreateProperty("score"), GlobalVariableObject->GetSlot(2));

    // A declared slot at or past the slot count is not the object's: the name goes to the table.
    QxObjectBase* small = NewPlain(1);
    // "speed" is declared as slot 1, but with one slot only index 0 is valid. The name is created
    // in the table instead and starts as real 0.
    ScriptValue* speed = small->FindOrCreateProperty("speed");
    EXPECT_EQ(speed, &small->m_pProperties->FindByName("speed")->value);
    EXPECT_EQ(speed->kind, uint32_t(VALUE_REAL));
    EXPECT_EQ(speed->real, 0.0);
}

// Without the object model an object has no property table, and asking for a name it has no slot
// of makes none: there is no such property, and the add family changes nothing.
TEST_F(ObjectBaseTest, WithoutTheObjectModelNoPropertyTableIsMade) {
    ObjectServices services = ObjectServices_Defaults();
    services.findInstanceSlot = [](const char* name) { return std::strcmp(name, "speed") == 0 ? 1 : -1; };
    ObjectServices_Install(services);
    QxObjectBase* object = NewPlain(2);
    // The object has two slots, so the declared index 1 is its own and needs no property table.
    EXPECT_EQ(object->FindOrCreateProperty("speed"), object->GetSlot(1));
    EXPECT_EQ(object->FindOrCreateProperty("other"), nullptr);
    object->AddRealProperty("other", 2.5, 0);
    EXPECT_EQ(object->m_pProperties, nullptr);
    // An object of the object model carries its table whatever the switch says.
    QxObjectBase* modelObject = QxObjectBase_CreateModelObject();
    modelObject->AddRealProperty("other", 2.5, 0);
    ASSERT_NE(modelObject->FindOrCreateProperty("other"), nullptr);
    EXPECT_EQ(modelObject->FindOrCreateProperty("other")->real, 2.5);
}

TEST_F(ObjectBaseTest, ReleaseEmptiesThePropertyTable) {
    ObjectModel_SetOn(true);
    QxObjectBase* object = NewPlain();
    object->AddStringProperty("name", "value", 0);
    QxObjectBase_Release(object);
    // The same object has to come back, or the checks below would look at a table that was never
    // filled.
    ASSERT_EQ(NewPlain(), object);
    EXPECT_EQ(object->m_pProperties->Count(), 0);
    EXPECT_EQ(object->m_pProperties->FindByName("name"), nullptr);
}

// ---- collection ----

class CollectorTest : public ObjectBaseTest {
protected:
    // The base reset has to come first, as it would undo the rest. The switch then goes on before
    // the global object is made, so that this object gets a property table. Being in the table
    // itself, the global object adds one to the counts in the collector tests.
    void SetUp() override {
        ObjectBaseTest::SetUp();
        ObjectModel_SetOn(true);
        GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, false);
    }

    // Two rooms with instance lists: the current one and a persistent one kept aside.
    static inline std::vector<QxObjectBase*> currentRoom;
    static inline std::vector<QxObjectBase*> keptRoom;
    // A root provider: the collector passes its mark array and length, and each listed instance
    // marks itself and what it holds. The lists are static because a plain function has to reach
    // them.
    static void MarkRooms(uint8_t* marks, int32_t length) {
        for (const auto* room : {&currentRoom, &keptRoom})
            for (QxObjectBase* instance : *room) instance->GcMark(marks, length);
    }
};

TEST_F(CollectorTest, OffSwitchLeavesEverything) {
    ObjectModel_SetOn(false);
    // Nothing refers to this object, so a pass with the switch on would release it.
    QxObjectBase* loose = NewPlain();
    QxObjectBase_CollectGarbage();
    EXPECT_TRUE(IsRegistered(loose));
}

TEST_F(CollectorTest, ReachableObjectsSurviveAndTheRestAreReleased) {
    QxObjectBase* viaSlot = NewPlain();
    QxObjectBase* viaProperty = NewPlain();
    QxObjectBase* viaAccessor = NewPlain();
    QxObjectBase* viaArray = QxObjectBase_Create(2, VALUE_UNSET, true);
    QxObjectBase* loose = NewPlain();
    QxObjectBase* cycleA = NewPlain();
    QxObjectBase* cycleB = NewPlain();

    // Builds one chain from the global object with a different kind of link at each step: slot,
    // property, accessor, slot array. Leaving out any one of them in marking would release
    // everything behind it. cycleA and cycleB hold each other but hang on no root.
    HoldObject(GlobalVariableObject->GetSlot(0), viaSlot);
    viaSlot->AddObjectProperty("next", viaProperty, 0);
    HoldObject(viaProperty->GetSlot(1), viaAccessor, VALUE_ACCESSOR);
    HoldObject(viaAccessor->GetSlot(0), viaArray);
    HoldObject(viaArray->GetSlot(1), viaSlot);  // back to the start: a reachable cycle
    HoldObject(cycleA->GetSlot(0), cycleB);
    HoldObject(cycleB->GetSlot(0), cycleA);

    QxObjectBase_CollectGarbage();
    for (QxObjectBase* kept : {GlobalVariableObject, viaSlot, viaProperty, viaAccessor, viaArray})
        EXPECT_TRUE(IsRegistered(kept));
    // These are plain objects, kept for reuse after release, so their index can still be read.
    for (QxObjectBase* released : {loose, cycleA, cycleB}) EXPECT_EQ(released->m_gcIndex, -1);
    // The global object and the four objects of the chain.
    EXPECT_EQ(GCObjectTable::Count(), 5);

    // The next pass marks afresh: dropping the link releases the rest of the chain.
    *GlobalVariableObject->GetSlot(0) = ScriptValue::OfKind(VALUE_UNDEFINED);
    QxObjectBase_CollectGarbage();
    // The chain still closes on itself through viaArray, but that does not help it: only the
    // global object is left.
    EXPECT_EQ(GCObjectTable::Count(), 1);
}

TEST_F(CollectorTest, PropertyKeysKeepTheirObjectsAlive) {
    QxObjectBase* key = NewPlain();
    ScriptValue keyValue = ScriptValue::OfKind(VALUE_OBJECT);
    keyValue.obj = key;
    // Here the object is the node's key and not its value, so a marker that looks at property
    // values alone would miss it.
    VariableListNode* node = VariableList_NewValueNode(keyValue);
    GlobalVariableObject->m_pProperties->Link(node);
    QxObjectBase_CollectGarbage();
    EXPECT_TRUE(IsRegistered(key));
}

TEST_F(CollectorTest, InstancesOfAPersistentRoomThatIsNotCurrentSurvive) {
    CountedInstance::deleted = 0;
    auto* active = new CountedInstance;
    auto* kept = new CountedInstance;
    auto* stray = new CountedInstance;
    QxObjectBase* heldByKept = NewPlain();
    HoldObject(kept->GetSlot(0), heldByKept);
    currentRoom = {active};
    keptRoom = {kept};
    // The same provider is given twice on purpose; the pass has to come out as with one.
    GC_AddRootProvider(MarkRooms);
    GC_AddRootProvider(MarkRooms);

    QxObjectBase_CollectGarbage();
    EXPECT_TRUE(IsRegistered(active));
    EXPECT_TRUE(IsRegistered(kept));
    EXPECT_TRUE(IsRegistered(heldByKept));
    EXPECT_EQ(CountedInstance::deleted, 1);  // the instance that no room lists
    (void)stray;

    GC_RemoveRootProvider(MarkRooms);
    // The static lists outlive the test, and the coming pass deletes the instances, so the
    // pointers have to go first.
    currentRoom.clear();
    keptRoom.clear();
    QxObjectBase_CollectGarbage();
    // One for the stray instance before, and now the two from the rooms. Their fields cannot be
    // read any more, while heldByKept is a plain object whose index can.
    EXPECT_EQ(CountedInstance::deleted, 3);
    EXPECT_EQ(heldByKept->m_gcIndex, -1);
}

TEST_F(CollectorTest, ValuesHeldByAContainerProviderSurvive) {
    // Static so that the provider, a lambda without captures, can reach it.
    static std::vector<ScriptValue> container;
    QxObjectBase* held = NewPlain();
    container.assign(1, ScriptValue::OfKind(VALUE_OBJECT));
    container[0].obj = held;
    container.push_back(ScriptValue::FromReal(1.0));
    // GC_MarkValue has to pass over this null object as it does over the real number before it.
    container.push_back(ScriptValue::OfKind(VALUE_OBJECT));  // an object value without object
    GC_AddRootProvider([](uint8_t* marks, int32_t length) {
        for (const ScriptValue& v : container) GC_MarkValue(v, marks, length);
    });
    QxObjectBase_CollectGarbage();
    EXPECT_TRUE(IsRegistered(held));
    // The provider is still registered here; an empty container leaves it nothing to mark.
    container.clear();
}

// ---- objects held by arrays ----

class ArrayHoldTest : public CollectorTest {
protected:
    static ScriptValue ObjectValue(QxObjectBase* object) {
        ScriptValue v = ScriptValue::OfKind(VALUE_OBJECT);
        v.obj = object;
        return v;
    }
    // An object whose property "x" holds `x` and whose slot 0 holds a string, so a recycled or
    // reused object shows in either.
    static QxObjectBase* Marked(double x, const ScriptValue& text) {
        QxObjectBase* object = NewPlain(2);
        object->AddRealProperty("x", x, 0);
        object->GetSlot(0)->Assign(text);
        return object;
    }
    // Gives -1 when the table or the property is missing. CollectTimes writes -1 into its new
    // objects as well, so an object that was wrongly released and reused also reads as -1 instead
    // of its own number.
    static double FieldX(QxObjectBase* object) {
        VariableListNode* node = object->m_pProperties ? object->m_pProperties->FindByName("x") : nullptr;
        return node ? node->value.real : -1;
    }
    // Collections with new objects made in between, as frames of a game make them.
    static void CollectTimes(int times) {
        for (int k = 0; k < times; ++k) {
            QxObjectBase_CollectGarbage();
            for (int n = 0; n < 8; ++n) NewPlain(2)->AddRealProperty("x", -1, 0);
        }
    }
    // Shared with the provider function below. It outlives each test, so a test that fills it has
    // to free it.
    static inline ScriptValue providerHeld;
    static void MarkProviderHeld(uint8_t* marks, int32_t length) { GC_MarkValue(providerHeld, marks, length); }
};

TEST_F(ArrayHoldTest, ObjectsHeldAnywhereInArraysSurviveCollectionsWithTheirFields) {
    ScopedValue text(ScriptValue::OfKind(VALUE_STRING));
    text->InitString("field");
    QxObjectBase* withSlotArray = QxObjectBase_Create(2, VALUE_UNSET, true);
    HoldObject(GlobalVariableObject->GetSlot(3), withSlotArray);
    std::vector<QxObjectBase*> held;
    // Each object gets its own number, 11 to 17, so a mix-up between two of them would show as
    // well.
    for (int k = 0; k < 7; ++k) held.push_back(Marked(11 + k, *text));

    // One deep in a slot map's cell, at (2, 5) in a slot array.
    ScriptValue_SetElement(*GlobalVariableObject->GetSlot(0), ObjectValue(held[0]), 0);
    // An element's index is its row times ARRAY_ROW_STRIDE plus its column.
    ScriptValue_SetElement(*withSlotArray->GetSlot(1), ObjectValue(held[1]), 2 * ARRAY_ROW_STRIDE + 5);
    // Two deep: an array at (1, 3) of an array in a slot.
    {
        ScriptValue inner{};
        ScriptValue_SetElement(inner, ObjectValue(held[2]), 4);
        ScriptValue_SetElement(*GlobalVariableObject->GetSlot(1), inner, ARRAY_ROW_STRIDE + 3);
        // The local gives up its hold, so that the outer array is what leads to held[2].
        inner.FreePayload();
    }
    // In a property's array, and in an array that a property's key holds.
    ScriptValue_SetElement(*GlobalVariableObject->FindOrCreateProperty("list"), ObjectValue(held[3]), 1);
    {
        ScriptValue key{};
        ScriptValue_SetElement(key, ObjectValue(held[4]), 0);
        GlobalVariableObject->m_pProperties->Link(VariableList_NewValueNode(key));
        key.FreePayload();
    }
    // In an array that only a container (a root provider) holds.
    providerHeld = ScriptValue{};
    ScriptValue_SetElement(providerHeld, ObjectValue(held[5]), 0);
    GC_AddRootProvider(MarkProviderHeld);
    // One array shared by two holders, and holding itself through the object it holds.
    {
        ScriptValue shared{};
        ScriptValue_SetElement(shared, ObjectValue(held[6]), 0);
        // The object now holds the array that holds it. Marking has to end on this loop and still
        // keep the object.
        held[6]->GetSlot(1)->Assign(shared);
        GlobalVariableObject->GetSlot(2)->Assign(shared);
        shared.FreePayload();
    }

    CollectTimes(10);
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(IsRegistered(held[size_t(k)])) << k;
        EXPECT_EQ(FieldX(held[size_t(k)]), 11 + k) << k;
        EXPECT_STREQ(held[size_t(k)]->GetSlot(0)->GetText(), "field") << k;
    }
    // One reference from `text` and one from slot 0 of each of the seven objects. A lower count
    // would mean that an object had let go of its string.
    EXPECT_EQ(text->str->refCount, 8);

    // The provider goes before the value it reads is freed.
    GC_RemoveRootProvider(MarkProviderHeld);
    providerHeld.FreePayload();
    // The cycle through the shared array keeps its reference: only the collector's release of
    // the object ends it.
    held[6]->GetSlot(1)->FreePayload();
}

TEST_F(ArrayHoldTest, AnObjectWhoseLastArraySlotIsOverwrittenIsFreed) {
    ScopedValue text(ScriptValue::OfKind(VALUE_STRING));
    text->InitString("field");
    QxObjectBase* object = Marked(11, *text);
    ScriptValue* slot = GlobalVariableObject->GetSlot(0);
    ScriptValue_SetElement(*slot, ObjectValue(object), 0);
    // The same object sits at (0, 0) and at (1, 1), so overwriting one element must not yet cost
    // it its life.
    ScriptValue_SetElement(*slot, ObjectValue(object), ARRAY_ROW_STRIDE + 1);
    ScriptValue_SetElement(*slot, ScriptValue::FromReal(0), 0);
    QxObjectBase_CollectGarbage();
    EXPECT_TRUE(IsRegistered(object)) << "one element still holds it";

    ScriptValue_SetElement(*slot, ScriptValue::FromReal(0), ARRAY_ROW_STRIDE + 1);
    // Overwriting the last element does not check for the object's release by itself; the pass is
    // run before its index is looked at.
    QxObjectBase_CollectGarbage();
    EXPECT_EQ(object->m_gcIndex, -1);
    EXPECT_EQ(GCObjectTable::Count(), 1);
    EXPECT_EQ(text->str->refCount, 1) << "the released object let go of what it held";
}

// A container's array outlives a reset of the object table (a game restart) with the stamp of
// the last pass that walked it; the passes after the reset still walk it.
TEST_F(ArrayHoldTest, AnArrayThatOutlivesAResetIsStillWalked) {
    providerHeld = ScriptValue{};
    ScriptValue_SetElement(providerHeld, ScriptValue::FromReal(0), 0);
    GC_AddRootProvider(MarkProviderHeld);
    // Several passes walk the array and leave their stamp on it before the reset. If a later pass
    // took that old stamp for its own, it would skip the array and release the object put into it
    // below.
    CollectTimes(3);
    ObjectBase_ResetState();
    // The reset leaves the switch, the global object and the provider to be set up again before
    // the next pass.
    ObjectModel_SetOn(true);
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, false);
    GC_AddRootProvider(MarkProviderHeld);
    ScopedValue text(ScriptValue::OfKind(VALUE_STRING));
    text->InitString("field");
    QxObjectBase* object = Marked(11, *text);
    ScriptValue_SetElement(providerHeld, ObjectValue(object), 0);
    QxObjectBase_CollectGarbage();
    EXPECT_TRUE(IsRegistered(object));
    EXPECT_EQ(FieldX(object), 11);
    GC_RemoveRootProvider(MarkProviderHeld);
    providerHeld.FreePayload();
}

TEST_F(CollectorTest, LongChainsAreMarkedWithoutDeepRecursion) {
    // A marker that called itself once per link would need 200,000 nested calls here and could run
    // out of stack. Each link also takes a slot cell of its own, far more than the 65,535 that the
    // pool's test counts, so slots must keep working beyond that number.
    constexpr int kLength = 200000;
    QxObjectBase* previous = GlobalVariableObject;
    for (int k = 0; k < kLength; ++k) {
        QxObjectBase* next = NewPlain(1);
        HoldObject(previous->GetSlot(0), next);
        previous = next;
    }
    QxObjectBase_CollectGarbage();
    // The chain's objects plus the global object at its head.
    EXPECT_EQ(GCObjectTable::Count(), kLength + 1);
}

TEST_F(CollectorTest, WithoutAGlobalObjectNothingIsRooted) {
    NewPlain();
    // The object made in SetUp is still in the table but is no longer a root. It is released
    // together with the new one, which leaves the table empty.
    GlobalVariableObject = nullptr;
    QxObjectBase_CollectGarbage();
    EXPECT_EQ(GCObjectTable::Count(), 0);
}

}  // namespace
