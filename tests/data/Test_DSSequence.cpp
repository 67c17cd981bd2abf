// Stacks, queues and priority queues.
#include "Test_DSSupport.h"

#include "data/DS_Sequence.h"

namespace dstest {
namespace {

// Checks the containers that hand out values in a set order, along with the DS_ValueArray storage.
// Stack and queue return a pointer to the slot of the value taken, or null when empty, and a
// popped string remains in its slot until that slot is cleared or copied over. Reference counts on
// a shared string therefore show whether storage was released. DsPriority adds a queue and text
// helpers for the tests in which entries are found by priority or by value.
class DsSequence : public DsTest {};

TEST_F(DsSequence, StackPopsFromTheTop) {
    CDS_Stack stack;
    for (double d : {1.0, 2.0, 3.0}) stack.Push(ScriptValue::FromReal(d));
    EXPECT_EQ(stack.Pop()->real, 3);
    EXPECT_EQ(stack.Top()->real, 2);
    EXPECT_EQ(stack.Size(), 2);
    stack.Pop();
    stack.Pop();
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
}

// Popped strings stay in their slots as leftovers; clearing and copying over them must release
// them (AddressSanitizer's leak check sees any that is lost).
TEST_F(DsSequence, LeftoversAreReleasedByClearAndCopy) {
    CDS_Stack a, b;
    // The count starts at 1 for the test's own hold, and each stored copy adds one.
    ScriptValue text = MakeString("left over");
    for (int i = 0; i < 40; ++i) a.Push(text);
    for (int i = 0; i < 3; ++i) b.Push(text);
    // Popping moves the top down and releases nothing, so 40 references remain in a's slots.
    for (int i = 0; i < 40; ++i) a.Pop();
    a.CopyFrom(b);  // a holds more storage than b: its slots past b's are released
    EXPECT_EQ(a.Size(), 3);
    b.Clear();
    // A higher count would mean that some of a's 40 leftovers were lost in the copy.
    EXPECT_EQ(text.str->refCount, 4);  // the test's own and a's three
    a.Clear();
    EXPECT_EQ(text.str->refCount, 1);
    text.FreePayload();
}

// Sizes are reckoned in 64 bits and capped at DS_MAX_SLOTS: a refused growth keeps the storage.
TEST_F(DsSequence, StorageNeverGrowsBeyondTheLimit) {
    DS_ValueArray slots;
    ASSERT_TRUE(slots.Grow(3));
    slots.items[2] = ScriptValue::FromReal(5);
    ScriptValue* const before = slots.items;
    // The last two sizes would go wrong in 32 bits: INT32_MAX + 16 wraps to a negative number and
    // 2^40 is cut to 0, so both could pass as small requests.
    for (int64_t wanted : {DS_MAX_SLOTS + 1, int64_t(1) << 28, int64_t(INT32_MAX) + 16, int64_t(1) << 40}) {
        // A refusal returns false and also prints a message.
        EXPECT_FALSE(Printed([&] { EXPECT_FALSE(slots.Grow(wanted)) << wanted; }).empty());
        EXPECT_EQ(slots.capacity, 3);
        EXPECT_EQ(slots.items, before);
        EXPECT_EQ(slots.items[2].real, 5);
    }
    slots.Free();
}

TEST_F(DsSequence, QueueCompactsOnceMoreThanHalfIsTakenOut) {
    CDS_Queue queue;
    for (int i = 0; i < 20; ++i) queue.Enqueue(ScriptValue::FromReal(i));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    EXPECT_EQ(queue.HeadIndex(), 16);
    // Taking the seventeenth value starts the compaction: 17, 18 and 19 move down to slots 0 to 2,
    // clear of slot 16, whose value is still being read.
    EXPECT_EQ(queue.Dequeue()->real, 16);  // the slot handed out survives the move below it
    EXPECT_EQ(queue.HeadIndex(), 0);
    // The tail index is one past the last value.
    EXPECT_EQ(queue.TailIndex(), 3);
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(queue.Head()->real, 17);
    EXPECT_EQ(queue.Tail()->real, 19);
}

TEST_F(DsSequence, QueueCopyOfAFullStorageDequeuesTheSameValues) {
    CDS_Queue source, copy;
    // Multiples of three differ from their positions, so a position returned in place of a value
    // would be noticed.
    for (int i = 0; i < 16; ++i) source.Enqueue(ScriptValue::FromReal(i * 3));
    copy.CopyFrom(source);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.Dequeue()->real, i * 3);
    EXPECT_EQ(copy.Dequeue(), nullptr);
    source.Clear();
    EXPECT_EQ(source.Head(), nullptr);
    EXPECT_EQ(source.Size(), 0);
}

class DsPriority : public DsTest {
protected:
    CDS_Priority queue;
    void Add(const char* value, const ScriptValue& priority) {
        ScriptValue v = MakeString(value);
        queue.Add(v, priority);
        v.FreePayload();
    }
    // Null or a value without text gives a readable word, so a failed lookup shows as a mismatch
    // and not a crash.
    static std::string TextOf(const ScriptValue* v) { return v && v->GetText() ? v->GetText() : "<none>"; }
};

TEST_F(DsPriority, LowestPositionWinsTiesAndRemovalMovesTheLastEntryIn) {
    Add("a", ScriptValue::FromReal(5));
    // b and c tie at priority 1, and b wins by its earlier position.
    Add("b", ScriptValue::FromReal(1));
    Add("c", ScriptValue::FromReal(1));
    EXPECT_EQ(TextOf(queue.FindMin()), "b");
    Owned taken;
    // The value is handed over through the argument, since its entry is gone afterwards. The last
    // entry, c, then fills b's place.
    queue.DeleteMin(taken.value);
    EXPECT_EQ(taken.Text(), "b");
    EXPECT_EQ(TextOf(queue.FindMin()), "c");
    EXPECT_EQ(TextOf(queue.FindMax()), "a");
    EXPECT_EQ(queue.Size(), 2);
}

TEST_F(DsPriority, AStringPriorityIsAboveAReal) {
    ScriptValue x = MakeString("x");
    Add("string", x);
    Add("real", ScriptValue::FromReal(10));
    x.FreePayload();
    EXPECT_EQ(TextOf(queue.FindMax()), "string");
    EXPECT_EQ(TextOf(queue.FindMin()), "real");
}

TEST_F(DsPriority, EmptyAndAbsentCases) {
    Owned taken;
    // Taking from an empty queue yields a real 0, whereas FindMin reports the same state as null.
    queue.DeleteMax(taken.value);
    EXPECT_EQ(taken.KindWord(), VALUE_REAL);
    EXPECT_EQ(taken.Real(), 0);
    EXPECT_EQ(queue.FindMin(), nullptr);
    Add("a", ScriptValue::FromReal(1));
    ScriptValue absent = MakeString("zz");
    // Changing the priority of an absent value must not add it, which the size of 1 confirms
    // below.
    queue.ChangePriority(absent, ScriptValue::FromReal(0));
    queue.DeleteValue(absent);
    EXPECT_EQ(queue.FindPriority(absent), nullptr);
    absent.FreePayload();
    EXPECT_EQ(queue.FindMin()->GetText(), std::string("a"));
    EXPECT_EQ(queue.Size(), 1);
}

TEST_F(DsPriority, ChangeAndDeleteByValue) {
    Add("a", ScriptValue::FromReal(1));
    Add("b", ScriptValue::FromReal(2));
    Add("c", ScriptValue::FromReal(3));
    ScriptValue a = MakeString("a");
    // Raising a from 1 to 9 moves it from the minimum to the maximum.
    queue.ChangePriority(a, ScriptValue::FromReal(9));
    EXPECT_EQ(queue.FindPriority(a)->real, 9);
    EXPECT_EQ(TextOf(queue.FindMax()), "a");
    queue.DeleteValue(a);
    a.FreePayload();
    EXPECT_EQ(queue.Size(), 2);
    EXPECT_EQ(TextOf(queue.FindMax()), "c");
    EXPECT_EQ(TextOf(queue.FindMin()), "b");
}

}  // namespace
}  // namespace dstest
