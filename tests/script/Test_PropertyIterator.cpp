/*
 * Checks which property names a walk over an object yields, in what order, and what the walk keeps
 * alive. Some tests drive PropertyIterator directly with a flag mask and a choice of walking the
 * prototypes; others use the for-in builtins, where an iterator is made, asked for names until it
 * answers undefined, and then deleted. Element indices come first, then the object's own names,
 * then those of its prototype.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "script/JS_Array.h"
#include "script/JS_PropertyIterator.h"
#include "Test_ScriptSupport.h"

using namespace scripttest;

namespace {

class PropertyIteratorTest : public ScriptTest {
protected:
    // Collects a whole walk. The prototype switch is set between Init and the first Next. One
    // value receives each name in turn, so its text is copied out before the next step, and it is
    // released once after the walk.
    static std::vector<std::string> Names(QxObjectBase* object, uint32_t mask, bool walk) {
        PropertyIterator it;
        it.Init(object, mask);
        it.walkPrototypes = walk;
        std::vector<std::string> names;
        ScriptValue name = Undefined();
        while (it.Next(name)) names.push_back(Text(name));
        name.FreePayload();
        return names;
    }
    static QxObjectBase* ArrayOf(std::vector<double> values) {
        ScriptValue array = Undefined();
        EXPECT_TRUE(JS_NewArrayObject(array, 0));
        QxObjectBase* storage = JS_ElementStorage(array.obj);
        for (size_t k = 0; k < values.size(); ++k) {
            // The slot is there only after the store, so the flags are set after it, through
            // m_slots as it stands then, since a store can grow the storage.
            JS_ArrayStoreElement(storage, int64_t(k), Real(values[k]));
            storage->m_slots[k].flags = JS_FLAGS_ALL;  // as an array literal makes them
        }
        return array.obj;
    }
};

TEST_F(PropertyIteratorTest, ListsElementsOwnNamesThenInheritedNamesOnceEach) {
    QxObjectBase* proto = JS_NewObject();
    JS_PutValue(proto, "shared", Real(1), JS_FLAGS_ALL);
    JS_PutValue(proto, "inherited", Real(2), JS_FLAGS_ALL);
    // Without the enumerable flag, so only the mask that takes any property may list it.
    JS_PutValue(proto, "hiddenUp", Real(3), VALUE_FLAG_WRITABLE | VALUE_FLAG_CONFIGURABLE);
    QxObjectBase* array = ArrayOf({10, 20});
    JS_SetPrototype(array, proto);
    JS_PutValue(array, "x", Real(4), JS_FLAGS_ALL);
    // The name is on the prototype as well; the walk must give it once, among the array's own
    // names.
    JS_PutValue(array, "shared", Real(5), JS_FLAGS_ALL);
    JS_PutValue(array, "hidden", Real(6), VALUE_FLAG_WRITABLE | VALUE_FLAG_CONFIGURABLE);

    const struct {
        // The enumerable mask drops "hidden", "hiddenUp" and the array's "length"; the other mask
        // lists them.
        uint32_t mask;
        bool walk;
        std::vector<std::string> expected;  // the named part in table order, checked as a set below
    } cases[] = {
        {PropertyIterator::MASK_ENUMERABLE, false, {"0", "1", "x", "shared"}},
        {PropertyIterator::MASK_ANY, false, {"0", "1", "x", "shared", "hidden", "length"}},
        {PropertyIterator::MASK_ENUMERABLE, true, {"0", "1", "x", "shared", "inherited"}},
        {PropertyIterator::MASK_ANY, true, {"0", "1", "x", "shared", "hidden", "length", "inherited", "hiddenUp"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names = Names(array, c.mask, c.walk);
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(names[0], "0");
        EXPECT_EQ(names[1], "1");
        // The two indices were checked in place, the rest is compared sorted. Sorting keeps
        // duplicates, so a second "shared" from the prototype would still fail.
        std::vector<std::string> sortedGot(names.begin() + 2, names.end());
        std::vector<std::string> sortedWant(c.expected.begin() + 2, c.expected.end());
        std::sort(sortedGot.begin(), sortedGot.end());
        std::sort(sortedWant.begin(), sortedWant.end());
        EXPECT_EQ(sortedGot, sortedWant) << "mask " << c.mask << " walk " << c.walk;
        if (c.walk) {  // own names all come before the prototype's
            EXPECT_TRUE(names.back() == "inherited" || names.back() == "hiddenUp");
        }
        // No listed name may begin with two square brackets. Searching back from position 0 looks
        // at the start of the name only.
        for (const std::string& n : names) EXPECT_NE(n.rfind("[[", 0), 0u) << n;
    }
}

TEST_F(PropertyIteratorTest, MissingElementsAndOtherMasksAreSkipped) {
    QxObjectBase* object = JS_NewObject();
    JS_PutValue(object, "a", Real(1), JS_FLAGS_ALL);
    std::vector<std::string> names = Names(object, PropertyIterator::MASK_ANY, false);
    EXPECT_EQ(names, std::vector<std::string>{"a"});

    ScriptValue holes = Undefined();
    // A length of 3 with stores at 0 and 2 leaves element 1 unset, and an unset element has no
    // name to list.
    ASSERT_TRUE(JS_NewArrayObject(holes, 3));
    JS_ArrayStoreElement(JS_ElementStorage(holes.obj), 0, Real(1));
    JS_ArrayStoreElement(JS_ElementStorage(holes.obj), 2, Real(3));
    EXPECT_EQ(Names(holes.obj, PropertyIterator::MASK_ANY, false), (std::vector<std::string>{"0", "2", "length"}))
        << "element 1 is missing";
    // Neither the stored elements nor "length" are enumerable, so nothing is left. This is why
    // ArrayOf sets the flags itself.
    EXPECT_TRUE(Names(holes.obj, PropertyIterator::MASK_ENUMERABLE, false).empty())
        << "stored elements carry flags 6";
}

TEST_F(PropertyIteratorTest, SlotOneOfAPlainObjectIsNotReadAsElements) {
    QxObjectBase* object = JS_NewObject();
    *object->GetSlot(1) = JS_ObjectValue(JS_ElementStorage(ArrayOf({1, 2, 3})));
    // The storage placed in slot 1 has elements 0 to 2, so a name "0" would mean that the slot was
    // taken for element storage on an object that is no array.
    for (const std::string& n : Names(object, PropertyIterator::MASK_ANY, false)) EXPECT_NE(n, "0");
}

TEST_F(PropertyIteratorTest, ForInBuiltinsIterateAndReleaseTheirNames) {
    QxObjectBase* object = JS_NewObject();
    JS_PutValue(object, "only", Real(1), JS_FLAGS_ALL);
    ScriptValue arg = JS_ObjectValue(object);
    ScriptValue iterator = Undefined();
    JS_ForInIterator(iterator, nullptr, nullptr, 1, &arg);
    ASSERT_EQ(iterator.Kind(), VALUE_ITERATOR);
    ScriptValue name = Undefined();
    JS_ForInNext(name, iterator);
    EXPECT_EQ(Text(name), "only");
    EXPECT_EQ(RefCount(name), 2) << "the table's key and the result share the text";
    // After the last name the answer is undefined, which is what ends a loop.
    JS_ForInNext(name, iterator);
    EXPECT_EQ(name.Kind(), VALUE_UNDEFINED);
    // Deleting also sets the value itself to undefined, so it no longer refers to the iterator.
    JS_DeleteForInIterator(iterator);
    EXPECT_EQ(iterator.Kind(), VALUE_UNDEFINED);

    for (ScriptValue v : {Undefined(), Null()}) {
        // Starts as a number, so the undefined checked below must have been written by the call.
        ScriptValue none = Real(0);
        JS_ForInIterator(none, nullptr, nullptr, 1, &v);
        EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
    }
}

// `for (k in {a:1})`: the iterator holds the only reference to the object and its prototype; a
// collection in the middle of the loop keeps both, and they go once the iterator is deleted.
TEST_F(PropertyIteratorTest, ACollectionMidLoopKeepsTheWalkedObjects) {
    QxObjectBase* prototype = JS_NewObject();
    JS_PutValue(prototype, "inherited", Real(2), JS_FLAGS_ALL);
    QxObjectBase* object = JS_NewObject();
    JS_PutValue(object, "own", Real(1), JS_FLAGS_ALL);
    JS_SetPrototype(object, prototype);
    // Noted while the objects are alive: after the last collection their memory must not be read,
    // so the table is asked by index and only pointers are compared.
    const int32_t objectIndex = object->m_gcIndex, prototypeIndex = prototype->m_gcIndex;
    ScriptValue arg = JS_ObjectValue(object);
    ScriptValue iterator = Undefined();
    JS_ForInIterator(iterator, nullptr, nullptr, 1, &arg);
    std::vector<std::string> names;
    ScriptValue name = Undefined();
    for (JS_ForInNext(name, iterator); name.Kind() != VALUE_UNDEFINED; JS_ForInNext(name, iterator)) {
        names.push_back(Text(name));
        // A collection after each name covers both stages of the walk, on the object and on its
        // prototype.
        QxObjectBase_CollectGarbage();
        EXPECT_EQ(GCObjectTable::Get(objectIndex), object);
        EXPECT_EQ(GCObjectTable::Get(prototypeIndex), prototype);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"own", "inherited"}));
    JS_DeleteForInIterator(iterator);
    QxObjectBase_CollectGarbage();
    // The local arg still points to the object, but that does not keep it alive; only the iterator
    // did.
    EXPECT_NE(GCObjectTable::Get(objectIndex), object);
}

}  // namespace
