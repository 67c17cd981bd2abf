// Ownership, reference counts, copy-on-write and element access of script values. AddressSanitizer
// and its leak check watch every test: a reference counted wrong shows up as a leak or a reuse.
#include <cstring>

#include "Test_ValueSupport.h"
#include "core/MemoryManager.h"

using namespace valuetest;

namespace {

// The tests work on the reference counts, owners and storage of values directly, so they pin down
// the internal rules as well as the results. Assign shares strings and arrays by raising a count,
// and FreePayload gives the share back. An array also remembers one owning value by address: the
// owner writes in place, while another holder of a shared array gets a copy first. Plain
// ScriptValue locals must be released by hand, so the FreePayload calls at the end of a test are
// part of the bookkeeping.
class ScriptValues : public ValueTest {};

// A missing element yields -12345, a number no test stores, so a failed lookup shows as a wrong
// value instead of a null access.
double RealAt(ScriptValue& v, int32_t i, int32_t j) {
    ScriptValue* item = v.ElementAt(Packed(i, j));
    return item ? item->real : -12345.0;
}

TEST_F(ScriptValues, IsTheSixteenBytePlainValueThatZeroBytesReadAsRealZero) {
    ScriptValue v;
    EXPECT_EQ(v.kind, VALUE_REAL);
    EXPECT_EQ(v.real, 0.0);
    EXPECT_EQ(v.flags, 0u);
    EXPECT_TRUE((ScriptValue::OfKind(VALUE_VEC3).NeedsRelease()));
    EXPECT_FALSE((ScriptValue::OfKind(VALUE_UNDEFINED).NeedsRelease()));
    ScriptValue marked = ScriptValue::FromReal(1);
    // The mark is an extra bit in the kind word. Kind() strips it, and a marked real still has
    // nothing to release.
    marked.kind |= VALUE_MARK_MAP;
    EXPECT_FALSE(marked.NeedsRelease());
    EXPECT_EQ(marked.Kind(), VALUE_REAL);
}

TEST_F(ScriptValues, CopiesShareAStringAndReleasesDropIt) {
    ScriptValue a = MakeString("hello");
    ScriptValue b;
    // Set beforehand so that the check below can tell an overwritten flag from one that was never
    // there.
    b.flags = VALUE_FLAG_WRITABLE;
    b.Assign(a);
    ASSERT_EQ(a.str, b.str);
    EXPECT_EQ(a.str->refCount, 2);
    EXPECT_EQ(a.str->length, 5);
    EXPECT_EQ(b.flags, 0u) << "the source's flags come along";
    b.Assign(b);  // self-assignment changes nothing
    EXPECT_EQ(a.str->refCount, 2);
    // Gives up b's share before taking the new text, so the count falls from 2 to 1 and a keeps
    // "hello".
    b.SetString("other");
    EXPECT_EQ(a.str->refCount, 1);
    EXPECT_STREQ(b.GetText(), "other");
    a.FreePayload();
    EXPECT_EQ(a.str, nullptr);
    b.FreePayload();
}

TEST_F(ScriptValues, NullTextStringsAndAdoptedText) {
    ScriptValue none;
    // Even without text a string object is allocated, so str is valid while GetText() is null and
    // the length is 0.
    none.SetString(nullptr);
    ASSERT_NE(none.str, nullptr);
    EXPECT_EQ(none.GetText(), nullptr);
    EXPECT_EQ(none.str->length, 0);

    // The value will free this text, so it comes from the memory manager and not from a literal;
    // four bytes hold "abc" and its terminator.
    char* text = static_cast<char*>(MM_Alloc(4, false));
    std::memcpy(text, "abc", 4);
    ScriptValue adopted = ScriptValue::FromReal(1);
    adopted.flags = VALUE_FLAG_ENUMERABLE;
    adopted.AdoptString(ScriptString{text, 1, 3});
    EXPECT_EQ(adopted.GetText(), text) << "the text is taken over, not copied";
    EXPECT_EQ(adopted.flags, 0u);
    // Asking a value that is not a string for its text gives null.
    EXPECT_EQ(ScriptValue::FromReal(2).GetText(), nullptr);
    EXPECT_EQ(ScriptString_Release(nullptr), nullptr);
    none.FreePayload();
    adopted.FreePayload();
}

TEST_F(ScriptValues, AnOwningPointerValueDeletesItsPointeeOnRelease) {
    struct Pointee : ScriptPointee {
        explicit Pointee(int* deaths) : deaths_(deaths) {}
        ~Pointee() override { ++*deaths_; }
        int* deaths_;
    };
    int deaths = 0;
    // This pointee lives on the stack, so releasing the borrowed value must not delete it.
    // Ownership comes from VALUE_FLAG_OWNS_POINTER, not from the pointer kind.
    Pointee kept(&deaths);
    ScriptValue borrowed = ScriptValue::FromPointer(&kept);
    borrowed.FreePayload();
    EXPECT_EQ(deaths, 0);
    ScriptValue owning = ScriptValue::FromPointer(new Pointee(&deaths));
    owning.flags = VALUE_FLAG_OWNS_POINTER;
    owning.FreePayload();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(owning.ptr, nullptr);
}

TEST_F(ScriptValues, WritingAnIndexIntoARealMakesAOneByOneArray) {
    ScriptValue v = ScriptValue::FromReal(9);
    ScriptValue five = ScriptValue::FromReal(5);
    // The old number 9 is dropped, not moved into the array, and v becomes the owner of the new
    // array.
    ScriptValue_SetElement(v, five, 0);
    ASSERT_EQ(v.kind, VALUE_ARRAY);
    EXPECT_EQ(v.arr->rowCount, 1);
    EXPECT_EQ(v.arr->rows[0].length, 1);
    EXPECT_EQ(v.arr->owner, &v);
    EXPECT_EQ(RealAt(v, 0, 0), 5.0);
    v.FreePayload();
}

TEST_F(ScriptValues, WritingElementOneFiveGrowsExactlyWithEmptyAndZeroFilledRows) {
    // ScriptValue_SetElement and ElementForWrite are separate ways to write, and both must grow
    // the array to the same shape.
    for (bool throughPointer : {false, true}) {
        ScriptValue v;
        ScriptValue seven = ScriptValue::FromReal(7);
        if (throughPointer) {
            v.ElementForWrite(Packed(1, 5))->Assign(seven);
        } else {
            ScriptValue_SetElement(v, seven, Packed(1, 5));
        }
        ASSERT_EQ(v.arr->rowCount, 2);
        EXPECT_EQ(v.arr->rows[0].length, 0);
        EXPECT_EQ(v.arr->rows[0].items, nullptr);
        ASSERT_EQ(v.arr->rows[1].length, 6);
        // Columns 0 to 4 were skipped by the write and are filled with real zeros, so they can be
        // read without an error.
        for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(v.arr->rows[1].items[j].kind, VALUE_REAL);
        EXPECT_EQ(RealAt(v, 1, 4), 0.0);
        EXPECT_EQ(RealAt(v, 1, 5), 7.0);
        v.FreePayload();
    }
}

// Element by element, a row and the row table are copied a number of times that grows with the
// logarithm of their length; what they hold stays where the indices say.
TEST_F(ScriptValues, ArraysGrownAnElementAtATimeGrowTheirStorageGeometrically) {
    // j is used as a packed index into row 0, so kLength must stay below ARRAY_ROW_STRIDE or the
    // writes would run on into row 1.
    constexpr int32_t kLength = 30000, kRows = 3000;
    ScopedValue text(MakeString("kept"));
    ScriptValue v;
    int32_t capacity = 0, changes = 0;
    for (int32_t j = 0; j < kLength; ++j) {
        ScriptValue_SetElement(v, *text, j);
        const ScriptArrayRow& row = v.arr->rows[0];
        ASSERT_EQ(row.length, j + 1);
        if (row.capacity != capacity) ++changes, capacity = row.capacity;
    }
    // Doubling from 1 reaches 32768 in 16 steps, enough for 30000 items; growing by a fixed amount
    // would need far more.
    EXPECT_LE(changes, 16);
    EXPECT_LT(capacity, 2 * kLength);
    int32_t rowCapacity = v.arr->rowCapacity, rowChanges = 0;
    for (int32_t i = 1; i < kRows; ++i) {
        // Row i gets i % 7 + 1 items, for example 4 for row 2999, with zeros before the text.
        v.ElementForWrite(Packed(i, i % 7))->Assign(*text);
        ASSERT_EQ(v.arr->rowCount, i + 1);
        if (v.arr->rowCapacity != rowCapacity) ++rowChanges, rowCapacity = v.arr->rowCapacity;
    }
    EXPECT_LE(rowChanges, 13);
    // One reference for text itself, 30000 for row 0 and one for each of the 2999 other rows.
    EXPECT_EQ(text->str->refCount, 1 + kLength + kRows - 1);
    for (int32_t j : {0, 1, 4095, kLength - 1}) EXPECT_STREQ(v.ElementAt(j)->GetText(), "kept") << j;
    for (int32_t i : {1, 2, kRows - 1}) {
        EXPECT_EQ(v.arr->rows[i].length, i % 7 + 1) << i;
        EXPECT_STREQ(v.ElementAt(Packed(i, i % 7))->GetText(), "kept") << i;
        if (i % 7 > 0) EXPECT_EQ(v.ElementAt(Packed(i, 0))->real, 0.0) << i;
    }
    // A copy is made at its full size.
    ScriptArray* copy = ScriptArray_Duplicate(v.arr, nullptr);
    EXPECT_EQ(copy->rowCapacity, kRows);
    EXPECT_EQ(copy->rows[0].capacity, kLength);
    // The copy shares the strings, so each element counts twice while text itself still counts
    // once.
    EXPECT_EQ(text->str->refCount, 1 + 2 * (kLength + kRows - 1));
    // The copy belongs to no value yet; putting it into one lets FreePayload release it with all
    // its items.
    ScriptValue held = ScriptValue::OfKind(VALUE_ARRAY);
    held.arr = copy;
    held.FreePayload();
    v.FreePayload();
    EXPECT_EQ(text->str->refCount, 1);
}

TEST_F(ScriptValues, ACopyWrittenGetsItsOwnArrayAndLeavesTheOriginal) {
    ScriptValue a;
    ScriptValue one = ScriptValue::FromReal(1), two = ScriptValue::FromReal(2), seven = ScriptValue::FromReal(7);
    ScriptValue_SetElement(a, seven, 0);
    ScriptArray* shared = a.arr;
    ScriptValue b;
    b.Assign(a);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(shared->owner, &a);

    // b is not the owner and the array has two holders, so b must copy before it writes.
    ScriptValue_SetElement(b, one, 0);
    EXPECT_NE(b.arr, shared);
    EXPECT_EQ(b.arr->owner, &b);
    EXPECT_EQ(RealAt(b, 0, 0), 1.0);
    EXPECT_EQ(RealAt(a, 0, 0), 7.0) << "the original is untouched";
    EXPECT_EQ(shared->refCount, 1) << "held by a alone again";

    ScriptValue_SetElement(a, two, 0);
    EXPECT_EQ(a.arr, shared) << "the owner writes in place";
    EXPECT_EQ(RealAt(a, 0, 0), 2.0);
    a.FreePayload();
    b.FreePayload();
}

TEST_F(ScriptValues, ASoleHolderWritesInPlaceAfterTheOwnerLetGo) {
    ScriptValue a, b;
    ScriptValue one = ScriptValue::FromReal(1), three = ScriptValue::FromReal(3);
    ScriptValue_SetElement(a, one, 0);
    ScriptArray* array = a.arr;
    b.Assign(a);
    a.FreePayload();
    // Releasing the owner clears the back pointer, which would otherwise refer to a value that no
    // longer holds the array.
    EXPECT_EQ(array->owner, nullptr);
    EXPECT_EQ(array->refCount, 1);

    ScriptValue_SetElement(b, three, 0);
    EXPECT_EQ(b.arr, array) << "no copy";
    EXPECT_EQ(array->owner, &b) << "the writer claims the ownerless array";
    EXPECT_EQ(RealAt(b, 0, 0), 3.0);

    // ElementForWrite copies a shared array too, but does not claim an ownerless one.
    ScriptValue c;
    // This makes the array shared again, with b as its owner, so c's write has to copy.
    c.Assign(b);
    ScriptValue* item = c.ElementForWrite(0);
    ASSERT_NE(c.arr, array);
    item->Assign(one);
    EXPECT_EQ(RealAt(b, 0, 0), 3.0);
    EXPECT_EQ(array->refCount, 1);
    b.FreePayload();
    c.FreePayload();
}

TEST_F(ScriptValues, AssigningAWholeOwnerlessArrayKeepsTheSourceAsOwner) {
    ScriptValue source, target;
    ScriptValue one = ScriptValue::FromReal(1);
    ScriptValue_SetElement(source, one, 0);
    ScriptValue_SetElement(target, one, 0);  // the target holds an array of its own
    // Cleared by hand to get an ownerless array that its source still holds.
    source.arr->owner = nullptr;
    // ARRAY_INDEX_NONE replaces the whole value: target's own array is released and source's is
    // shared, with source and not target claiming it.
    ScriptValue_SetElement(target, source, ARRAY_INDEX_NONE);
    EXPECT_EQ(target.arr, source.arr);
    EXPECT_EQ(source.arr->owner, &source);
    EXPECT_EQ(source.arr->refCount, 2);
    source.FreePayload();
    target.FreePayload();
}

TEST_F(ScriptValues, DuplicateSharesStringsAndNestedArrays) {
    ScriptValue inner, outer;
    ScopedValue text(MakeString("t"));
    ScriptValue one = ScriptValue::FromReal(1);
    ScriptValue_SetElement(inner, one, 0);
    SetRow(outer, {*text, inner});
    ScriptArray* copy = ScriptArray_Duplicate(outer.arr, nullptr);
    EXPECT_EQ(copy->rows[0].items[0].str, text->str);
    EXPECT_EQ(copy->rows[0].items[1].arr, inner.arr) << "nested arrays are shared, not duplicated";
    // Held by text, by the item in outer and by the item in the copy; the nested array is counted
    // the same way.
    EXPECT_EQ(text->str->refCount, 3);
    EXPECT_EQ(inner.arr->refCount, 3);
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copy->visitStamp, 0);
    ScriptValue holder;
    holder.kind = VALUE_ARRAY;
    holder.arr = copy;
    holder.FreePayload();
    EXPECT_EQ(inner.arr->refCount, 2);
    outer.FreePayload();
    inner.FreePayload();
}

TEST_F(ScriptValues, ReadsOutOfRangeReportTheExactTexts) {
    ScriptValue v;
    ScriptValue one = ScriptValue::FromReal(1);
    ScriptValue_SetElement(v, one, 0);
    // A packed index splits with truncation toward zero: minus one stride is (-1, 0), while -1 is
    // (0, -1) and passes the row check.
    struct Case {
        int32_t index;
        const char* text;
    } cases[] = {
        {Packed(1, 0), "first index out of bounds request 1 maximum size is 1"},
        {-ARRAY_ROW_STRIDE, "first index out of bounds request -1 maximum size is 1"},
        {Packed(0, 5), "second index out of bounds request 0,5 maximum size is 1"},
        {-1, "second index out of bounds request 0,-1 maximum size is 1"},
    };
    for (const Case& c : cases) {
        ClearError();
        EXPECT_EQ(v.ElementAt(c.index), nullptr);
        EXPECT_EQ(ErrorText(), c.text);
    }
    ScriptValue real = ScriptValue::FromReal(2);
    ClearError();
    // Indexing something that is not an array reports the error but still returns the value
    // itself, as if it were its own element.
    EXPECT_EQ(real.ElementAt(0), &real);
    EXPECT_EQ(ErrorText(), "trying to index variable that is not an array");
    v.FreePayload();
}

TEST_F(ScriptValues, GetElementOutOfRangeYieldsZeroAndTheBoundsRecord) {
    ScriptValue v;
    ScriptValue one = ScriptValue::FromReal(1);
    ScriptValue_SetElement(v, one, 0);
    // Starting with a string shows that a failed read replaces the old content, leaving real 0.
    ScopedValue dest(MakeString("old"));
    g_ArrayBoundsRecord.outOfRange = 0;
    EXPECT_FALSE(ScriptValue_GetElement(*dest, v, Packed(1, 0)));
    EXPECT_EQ(dest->kind, VALUE_REAL);
    EXPECT_EQ(dest->real, 0.0);
    EXPECT_EQ(g_ArrayBoundsRecord.outOfRange, 1);
    EXPECT_EQ(g_ArrayBoundsRecord.i, 1);
    EXPECT_EQ(g_ArrayBoundsRecord.j, 0);
    EXPECT_EQ(g_ArrayBoundsRecord.rowCount, 1);
    // A row length of -1 means the row itself does not exist. In the next read row 0 exists, so
    // its real length 1 is recorded.
    EXPECT_EQ(g_ArrayBoundsRecord.rowLength, -1);
    EXPECT_FALSE(ErrorRaised()) << "callers build their own message";

    EXPECT_FALSE(ScriptValue_GetElement(*dest, v, Packed(0, 3)));
    EXPECT_EQ(g_ArrayBoundsRecord.rowLength, 1);
    EXPECT_TRUE(ScriptValue_GetElement(*dest, v, 0));
    EXPECT_EQ(dest->real, 1.0);
    EXPECT_TRUE(ScriptValue_GetElement(*dest, v, ARRAY_INDEX_NONE));
    EXPECT_EQ(dest->arr, v.arr);
    EXPECT_EQ(v.arr->refCount, 2);

    ScriptValue real = ScriptValue::FromReal(4);
    // The call succeeds with the value itself although an error is raised, so the result alone
    // does not tell that the index was meaningless.
    EXPECT_TRUE(ScriptValue_GetElement(*dest, real, 0));
    EXPECT_EQ(ErrorText(), "trying to index a variable which is not an array");
    EXPECT_EQ(dest->real, 4.0);
    v.FreePayload();
}

TEST_F(ScriptValues, NegativeIndicesWriteNothing) {
    ScriptValue v;
    ScriptValue one = ScriptValue::FromReal(1);
    g_ArrayBoundsRecord = {};
    // The value turns into an array before the index is refused, so it ends up as an array without
    // rows.
    ScriptValue_SetElement(v, one, -ARRAY_ROW_STRIDE);  // (-1, 0)
    ASSERT_EQ(v.kind, VALUE_ARRAY);
    EXPECT_EQ(v.arr->rowCount, 0);
    EXPECT_EQ(g_ArrayBoundsRecord.outOfRange, 1);
    EXPECT_EQ(g_ArrayBoundsRecord.i, -1);
    EXPECT_EQ(g_ArrayBoundsRecord.rowLength, -1);
    EXPECT_EQ(v.ElementForWrite(-ARRAY_ROW_STRIDE), nullptr);
    // The row is created before the column is checked, so this refused write still leaves an empty
    // row 0 behind.
    EXPECT_EQ(v.ElementForWrite(-1), nullptr) << "(0, -1)";
    EXPECT_EQ(v.arr->rowCount, 1) << "only the row count grows";
    EXPECT_EQ(v.arr->rows[0].length, 0);
    v.FreePayload();
}

TEST_F(ScriptValues, StoresSurviveTheirSourceMovingOrDying) {
    // a[1, 500] = a[0, 0]: the source item moves when its row grows.
    ScriptValue a;
    ScopedValue text(MakeString("kept"));
    ScriptValue_SetElement(a, *text, 0);
    // The reference points into the row that is about to be reallocated, so the value must be
    // secured before the storage grows.
    ScriptValue_SetElement(a, *a.ElementAt(0), 500);
    EXPECT_STREQ(a.ElementAt(500)->GetText(), "kept");
    a.arr->SetElement(*a.ElementAt(0), 900);
    EXPECT_STREQ(a.ElementAt(900)->GetText(), "kept");

    // v = v[0]: the element lives in the array that the assignment releases.
    ScriptValue v;
    ScriptValue_SetElement(v, *text, 0);
    // Drops the local share, so that v's string now lives on through the array elements alone.
    text->FreePayload();
    ScriptValue_GetElement(v, v, 0);
    EXPECT_STREQ(v.GetText(), "kept");
    // Three items in a, at 0, 500 and 900, and v itself; the share of v's former array is gone.
    EXPECT_EQ(v.str->refCount, 4);
    v.FreePayload();
    a.FreePayload();
}

}  // namespace
