// Text forms: exact bytes, round trips of every kind, older and legacy readings, the older pair
// text of maps, and texts that must be refused.
#include "Test_DSSupport.h"

#include "core/Stream_Memory.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Sequence.h"
#include "data/DS_Text.h"

namespace dstest {
namespace {

// Pins down the hex text that the ds structures write and read back. TextOf turns a live structure
// into its text through WriteToStream and DS_StreamText, while Words builds a text from raw words,
// so a test can feed ReadFromText something no writer would produce. Writing is compared with
// literal bytes first; round trips then compare the text of the copy with the text of the source.
// The later tests hand damaged or oversized texts to structures that already hold a value, because
// what remains after a refusal matters as much as the refusal.
class DsText : public DsTest {
protected:
    template <typename T>
    static std::string TextOf(const T& structure) {
        CStream out;
        structure.WriteToStream(out);
        return DS_StreamText(out);
    }
    // The text of a list of the given int32 words.
    static std::string Words(std::initializer_list<uint32_t> words) {
        // The words go out unchecked and with the low byte first, so 302 (0x12E) becomes 2E010000
        // and 0xFFFFFFFF is read back as a count of -1.
        CStream out;
        for (uint32_t w : words) out.WriteInteger(int32_t(w));
        return DS_StreamText(out);
    }
};

TEST_F(DsText, ListAndMapTextsAreExact) {
    CDS_List list;
    // Header word 302, then a count of zero: even an empty list has eight bytes of text.
    EXPECT_EQ(TextOf(list), "2E01000000000000");
    list.Add(ScriptValue::FromReal(1));
    ScriptValue ab = MakeString("ab");
    list.Add(ab);
    // The local text is released before the list is written, so the expected bytes also show that
    // the list keeps its own hold on it.
    ab.FreePayload();
    // After the header and the count of 2 come kind 0 with the eight bytes of 1.0, low byte first,
    // then kind 1, the length 2 and the bytes 61 62. No terminator follows a string.
    EXPECT_EQ(TextOf(list), "2E0100000200000000000000000000000000F03F01000000020000006162");

    CDS_Map map;
    map.AddPair("k", 5, nullptr);
    // A map entry is its key and then its value, each led by its kind word: here the one-byte
    // string 6B, then the real 5, whose last bytes are 1440.
    EXPECT_EQ(TextOf(map), "920100000100000001000000010000006B000000000000000000001440");
}

TEST_F(DsText, HeadersOfEveryKind) {
    // The first eight hex digits are the header word, low byte first: 102, 202, 502 and 602 for
    // these four. Each kind has its own number, which is how a reader turns down the text of
    // another kind.
    EXPECT_EQ(TextOf(CDS_Stack()).substr(0, 8), "66000000");
    EXPECT_EQ(TextOf(CDS_Queue()).substr(0, 8), "CA000000");
    EXPECT_EQ(TextOf(CDS_Priority()).substr(0, 8), "F6010000");
    EXPECT_EQ(TextOf(CDS_Grid(1, 1)).substr(0, 8), "5A020000");
}

TEST_F(DsText, EveryValueKindRoundTrips) {
    CDS_List list;
    list.Add(ScriptValue::FromReal(-2.5));
    list.Add(ScriptValue::FromBool(true));
    list.Add(ScriptValue::FromInt32(-7));
    list.Add(ScriptValue::FromInt64(int64_t(0x123456789ABCDEF0)));
    list.Add(ScriptValue::FromPointer(reinterpret_cast<void*>(uintptr_t(0xFEDCBA9876543210ull))));
    list.Add(ScriptValue::OfKind(VALUE_UNDEFINED));
    ScriptValue text = MakeString("hé");
    list.Add(text);
    ScriptValue array = ScriptValue::OfKind(VALUE_UNDEFINED);
    // The index packs row and column, so this sets row 1, item 2. Row 0 is never assigned but
    // still has to travel, which is why two rows are expected after reading.
    ScriptValue_SetElement(array, text, 1 * ARRAY_ROW_STRIDE + 2);
    list.Add(array);
    array.FreePayload();
    text.FreePayload();

    const std::string written = TextOf(list);
    CDS_List back;
    ASSERT_TRUE(back.ReadFromText(written.c_str(), false));
    // Writing the copy again compares every value at once; the checks below look at what equal
    // texts alone would not explain.
    EXPECT_EQ(TextOf(back), written);
    ASSERT_EQ(back.Size(), 8);
    EXPECT_EQ(back.GetItem(3)->i64, int64_t(0x123456789ABCDEF0));
    EXPECT_EQ(back.GetItem(4)->ptr, reinterpret_cast<void*>(uintptr_t(0xFEDCBA9876543210ull)));  // all 64 bits
    EXPECT_EQ(back.GetItem(4)->flags, 0u);  // never an owning pointer
    EXPECT_STREQ(back.GetItem(6)->GetText(), "hé");
    const ScriptArray* arr = back.GetItem(7)->arr;
    ASSERT_EQ(arr->rowCount, 2);
    EXPECT_STREQ(arr->rows[1].items[2].GetText(), "hé");
    // The owner must be the cell inside the list that was read, not some temporary used while
    // parsing.
    EXPECT_EQ(arr->owner, back.GetItem(7));
}

TEST_F(DsText, EachKindRoundTrips) {
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority priority;
    CDS_Grid grid(3, 2);
    CDS_Map map;
    for (int i = 0; i < 20; ++i) {
        stack.Push(ScriptValue::FromReal(i));
        queue.Enqueue(ScriptValue::FromReal(i));
        // Priorities run opposite to the values: 19 gets priority 1, the lowest, so FindMin must
        // return 19 after the round trip.
        priority.Add(ScriptValue::FromReal(i), ScriptValue::FromReal(20 - i));
        map.Add(ScriptValue::FromReal(i), ScriptValue::FromInt32(i));
    }
    for (int i = 0; i < 5; ++i) queue.Dequeue();  // leftovers below the head travel too
    grid.SetCell(2, 1, ScriptValue::FromReal(7));
    grid.SetCell(0, 1, ScriptValue::FromInt64(8));

    CDS_Stack stack2;
    CDS_Queue queue2;
    CDS_Priority priority2;
    // The target starts with no cells, so its size has to come from the text.
    CDS_Grid grid2(0, 0);
    CDS_Map map2(16);
    ASSERT_TRUE(stack2.ReadFromText(TextOf(stack).c_str(), false));
    ASSERT_TRUE(queue2.ReadFromText(TextOf(queue).c_str(), false));
    ASSERT_TRUE(priority2.ReadFromText(TextOf(priority).c_str(), false));
    ASSERT_TRUE(grid2.ReadFromText(TextOf(grid).c_str(), false));
    ASSERT_TRUE(map2.ReadFromText(TextOf(map).c_str()));
    EXPECT_EQ(TextOf(stack2), TextOf(stack));
    EXPECT_EQ(TextOf(queue2), TextOf(queue));
    EXPECT_EQ(TextOf(priority2), TextOf(priority));
    EXPECT_EQ(TextOf(grid2), TextOf(grid));
    EXPECT_EQ(map2.Size(), 20);
    // Values 0 to 4 were dequeued, so the head is 5 only if the head position was restored along
    // with the values.
    EXPECT_EQ(queue2.Head()->real, 5);
    EXPECT_EQ(grid2.Cell(2, 1).real, 7);
    EXPECT_EQ(priority2.FindMin()->real, 19);
}

TEST_F(DsText, NestedStructuresAreWrittenAsTheirKindWordAndReadBackUndefined) {
    CDS_List list;
    ScriptValue marked = ScriptValue::FromReal(3);
    // Overwriting the kind turns a plain real into a cell marked as holding a nested map.
    marked.kind = VALUE_MARK_MAP;
    list.Add(marked);
    std::string written;
    const std::string printed = Printed([&] { written = TextOf(list); });
    // Only the kind word is written and the payload 3 is dropped, so the text stays parseable: the
    // reader takes one word and yields undefined.
    EXPECT_EQ(written, Words({302, 1, VALUE_MARK_MAP}));
    // The mark is 0x80000000, which prints as a negative number when taken as a signed word.
    EXPECT_NE(printed.find("Attempting to WriteValue for unsupported type -2147483648"), std::string::npos);
    CDS_List back;
    ASSERT_TRUE(back.ReadFromText(written.c_str(), false));
    EXPECT_EQ(back.GetItem(0)->kind, VALUE_UNDEFINED);
}

TEST_F(DsText, OlderHeadersReadInTheOlderMode) {
    CDS_List list;
    ASSERT_TRUE(list.ReadFromText(Words({302, 1, VALUE_INT32, 5}).c_str(), false));
    EXPECT_EQ(list.GetItem(0)->kind, VALUE_INT32);
    EXPECT_EQ(list.GetItem(0)->i32, 5);
    // The same words under header 301 still read successfully although the 5 is left over, so
    // unread bytes at the end are no reason to refuse a text.
    ASSERT_TRUE(list.ReadFromText(Words({301, 1, VALUE_INT32, 5}).c_str(), false));
    EXPECT_EQ(list.GetItem(0)->kind, VALUE_INT32);
    EXPECT_EQ(list.GetItem(0)->i32, 0);  // the older reading takes no payload for it
    // Marks and kinds that would name something the list does not own never come from a text.
    for (uint32_t kind : {VALUE_MARK_MAP, VALUE_MARK_LIST, uint32_t(VALUE_OBJECT), uint32_t(VALUE_ACCESSOR)}) {
        ASSERT_TRUE(list.ReadFromText(Words({301, 1, kind}).c_str(), false));
        EXPECT_EQ(list.GetItem(0)->kind, VALUE_UNDEFINED) << kind;
    }
}

TEST_F(DsText, TheLegacyFlagReadsADoubleAndAStringForEveryValue) {
    CStream out;
    // The header is the current one; it is the flag passed to ReadFromText that selects this
    // layout. Each value is a kind, a double and a string, and the kind decides which of the two
    // is kept.
    out.WriteInteger(DS_HEADER_LIST);
    out.WriteInteger(2);
    out.WriteInteger(VALUE_REAL);
    out.WriteReal(2.5);
    out.WriteString("");
    out.WriteInteger(VALUE_STRING);
    out.WriteReal(0);
    out.WriteString("x");
    CDS_List list;
    ASSERT_TRUE(list.ReadFromText(DS_StreamText(out).c_str(), true));
    EXPECT_EQ(list.GetItem(0)->kind, VALUE_REAL);
    EXPECT_EQ(list.GetItem(0)->real, 2.5);
    EXPECT_STREQ(list.GetItem(1)->GetText(), "x");
}

TEST_F(DsText, TheOlderPairTextOfMaps) {
    CDS_Map map;
    // The leading digit tells which sides are text: 1 the key, 2 the value, 3 both, 0 neither.
    // Reals are hex with the high byte first, unlike the stream form, so 4014000000000000 is 5 and
    // 6B is the key "k".
    ASSERT_TRUE(map.ReadFromText("1:6B:4014000000000000,0:3FF0000000000000:4014000000000000"));
    EXPECT_EQ(map.Size(), 2);
    ScriptValue k = MakeString("k");
    EXPECT_EQ(map.Find(k)->value.real, 5);
    k.FreePayload();
    EXPECT_EQ(map.Find(ScriptValue::FromReal(1))->value.real, 5);

    // A short real is filled with zeros on the right: 40 stands for 4000000000000000, which is 2.
    // The size is 2 and not 3 because reading replaces the earlier entries, among them the key 1.
    ASSERT_TRUE(map.ReadFromText("3:6B:76,2:40:6869:"));  // short real, trailing separator
    EXPECT_EQ(map.Size(), 2);
    EXPECT_EQ(map.Find(ScriptValue::FromReal(2))->value.GetText(), std::string("hi"));

    // Refused (the map is left empty): lower case, odd digits, too many digits, a bad flag,
    // a key with no value after it.
    for (const char* bad : {"0:3ff0000000000000:00", "1:6:00", "0:3FF000000000000000:00", "7:00:00", "1:6B"}) {
        EXPECT_FALSE(map.ReadFromText(bad)) << bad;
        EXPECT_EQ(map.Size(), 0) << bad;
    }
}

TEST_F(DsText, AnUnknownTextEmptiesAMapButLeavesAListAsItWas) {
    CDS_Map map;
    map.AddPair("a", 1, nullptr);
    EXPECT_FALSE(map.ReadFromText("ZZ"));
    EXPECT_EQ(map.Size(), 0);
    CDS_List list;
    list.Add(ScriptValue::FromReal(1));
    EXPECT_FALSE(list.ReadFromText("ZZ", false));
    EXPECT_FALSE(list.ReadFromText(nullptr, false));
    // A well-formed text of another kind is refused by its header, just like one that cannot be
    // parsed.
    EXPECT_FALSE(list.ReadFromText(TextOf(CDS_Stack()).c_str(), false));
    EXPECT_EQ(list.Size(), 1);
}

// Counts and positions come from outside: each is checked against the bytes that follow, and a
// refused text leaves the structure as it was.
TEST_F(DsText, TextsWhoseNumbersDoNotFitAreRefused) {
    CDS_List list;
    list.Add(ScriptValue::FromReal(4));
    CDS_Queue queue;
    queue.Enqueue(ScriptValue::FromReal(4));
    CDS_Grid grid(1, 1);
    CDS_Stack stack;
    CDS_Priority priority;
    const std::string deep = [] {
        std::string words;
        CStream out;
        out.WriteInteger(DS_HEADER_LIST);
        out.WriteInteger(1);
        // Each level is an array of one row with one item, so every count is honest and only the
        // nesting, one level past the limit, can cause the refusal.
        for (int i = 0; i < DS_TEXT_MAX_DEPTH + 1; ++i) {
            out.WriteInteger(VALUE_ARRAY);
            out.WriteInteger(1);
            out.WriteInteger(1);
        }
        out.WriteInteger(VALUE_UNDEFINED);
        return DS_StreamText(out);
    }();
    const struct {
        const char* what;
        std::string text;
    } lists[] = {
        {"count beyond the bytes", Words({302, 1000})},
        {"negative count", Words({302, 0xFFFFFFFF})},
        {"value cut short", Words({302, 1, VALUE_REAL, 0})},
        {"string longer than the text", Words({302, 1, VALUE_STRING, 100})},
        {"array rows beyond the bytes", Words({302, 1, VALUE_ARRAY, 0x10000000})},
        {"arrays nested too deep", deep},
        {"legacy value cut short", Words({301, 1, VALUE_REAL})},
    };
    // One list serves all the cases, so a refusal that disturbed it would show up at once in its
    // single value 4.
    for (const auto& c : lists) {
        EXPECT_FALSE(list.ReadFromText(c.text.c_str(), false)) << c.what;
        ASSERT_EQ(list.Size(), 1) << c.what;
        EXPECT_EQ(list.GetItem(0)->real, 4) << c.what;
    }
    // A negative word (0xFFFFFFFF is -1) has to be turned down as well as positions that are too
    // large, and the queued 4 must still be the head.
    for (const std::string& text : {Words({202, 1, 2, 2, 0, 0, 0, 0}), Words({202, 3, 0, 2, 0, 0, 0, 0}),
                                    Words({202, 1, 0xFFFFFFFF, 1, 0, 0}), Words({202, 1, 0, 9, 0, 0})}) {
        EXPECT_FALSE(queue.ReadFromText(text.c_str(), false)) << text;
        EXPECT_EQ(queue.Size(), 1);
        EXPECT_EQ(queue.Head()->real, 4);
    }
    // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits, so a check on a wrapped product
    // would let it through. The last text claims four cells but has a single word for them.
    for (const std::string& text : {Words({602, 0x10000, 0x10000, 0}), Words({602, 0xFFFFFFFF, 2}), Words({602, 2, 2, 0})}) {
        EXPECT_FALSE(grid.ReadFromText(text.c_str(), false)) << text;
        EXPECT_EQ(grid.Width(), 1);
    }
    EXPECT_FALSE(stack.ReadFromText(Words({102, 5, 0}).c_str(), false));
    // The three words after the count are enough for one real, but an entry also needs its
    // priority.
    EXPECT_FALSE(priority.ReadFromText(Words({502, 1, 0, 0, 0}).c_str(), false));
    EXPECT_EQ(stack.Size() + priority.Size(), 0);
}

// Every count of one read shares the text's bytes: a nested array may no longer claim, level by
// level, all that is left, which made a text of a few hundred kilobytes allocate gigabytes.
TEST_F(DsText, NestedCountsShareOneBudgetAcrossTheWholeRead) {
    constexpr int32_t kBytes = 1 << 18;
    CStream out;
    out.WriteInteger(DS_HEADER_LIST);
    out.WriteInteger(1);
    // One level short of the limit, so that depth is not what refuses this text.
    for (int i = 0; i < DS_TEXT_MAX_DEPTH - 1; ++i) {
        // Rows and the first row's length each claim nearly every byte of the text.
        out.WriteInteger(VALUE_ARRAY);
        // 65536 - 256 = 65280 entries, or 261120 bytes at one word each, out of 262144. One such
        // claim looks possible by itself; two together do not fit.
        out.WriteInteger(kBytes / 4 - 256);
        out.WriteInteger(kBytes / 4 - 256);
    }
    while (out.GetPosition() < kBytes) out.WriteInteger(VALUE_UNDEFINED);
    const std::string text = DS_StreamText(out);

    CDS_List list;
    list.Add(ScriptValue::FromReal(4));
    MemoryManager_ResetPeak();
    // Taken after the text and the list exist, so the difference from the peak is what the refused
    // read allocated. The bound below is 16 times 256 KiB, or 4 MiB.
    const uint64_t before = MemoryManager_GetUsage().live;
    EXPECT_FALSE(list.ReadFromText(text.c_str(), false));
    EXPECT_LT(MemoryManager_GetUsage().peak - before, uint64_t(16) * kBytes);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list.GetItem(0)->real, 4);

    // A sound text whose counts add up to all of its bytes still reads.
    CDS_List nested;
    ScriptValue array = ScriptValue::OfKind(VALUE_UNDEFINED);
    ScriptValue* cell = &array;
    for (int i = 0; i < 20; ++i) {
        // Item 1 is set before the pointer to item 0 is taken, so growing the row cannot move the
        // cell the loop steps into.
        ScriptValue_SetElement(*cell, ScriptValue::FromReal(i), 1);
        cell = cell->ElementForWrite(0);
    }
    nested.Add(array);
    array.FreePayload();
    const std::string written = TextOf(nested);
    ASSERT_TRUE(list.ReadFromText(written.c_str(), false));
    EXPECT_EQ(TextOf(list), written);
}

TEST_F(DsText, ArraysDeeperThanTheLimitAreWrittenAsUndefined) {
    ScriptValue array = ScriptValue::OfKind(VALUE_UNDEFINED);
    ScriptValue* cell = &array;
    // Five levels past the limit. The writer has to cut them off, since the reader refuses a text
    // nested too deep and the whole list would be lost with it.
    for (int i = 0; i < DS_TEXT_MAX_DEPTH + 5; ++i) cell = cell->ElementForWrite(0);
    *cell = ScriptValue::FromReal(1);
    CDS_List list;
    list.Add(array);
    array.FreePayload();
    CDS_List back;
    ASSERT_TRUE(back.ReadFromText(TextOf(list).c_str(), false));
    EXPECT_EQ(back.GetItem(0)->kind, VALUE_ARRAY);
}

}  // namespace
}  // namespace dstest
