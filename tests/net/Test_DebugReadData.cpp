// The debugger's reads of ds structures and buffers, and its writes of ds elements: the windows
// at their bounds, missing structures, and the references a write takes and drops.
#include <gtest/gtest.h>

#include <cstring>

#include "data/Buffer_Table.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/DS_Sequence.h"
#include "net/Test_DebugReadDataSupport.h"
#include "net/Test_NetSupport.h"

namespace {

using debugtest::F64;
using debugtest::ReplyReader;
using debugtest::Serve;
using debugtest::Text;
using nettest::Words;

// Packs debugger requests as byte strings, hands them to the link through Serve and reads each
// reply back field by field, in the order it was written, so one wrong field also shifts those
// after it. Structures go into the global ds and buffer tables and are named in requests by the
// index they get there. The dump tests check which window of a structure comes back; the write
// tests look at the structure itself afterwards. A final Left() of 0 shows that the reply held
// nothing more.
constexpr uint32_t kMissing = 0xFFFFFFFFu;

ScriptValue Real(double d) { return ScriptValue::FromReal(d); }

// Item i holds the real i, so the first value of a window tells where the window began. The table
// is given the list itself; callers keep the index and do not delete the list.
int32_t ListOf(int32_t n) {
    auto* list = new CDS_List;
    for (int32_t i = 0; i < n; ++i) list->Add(Real(i));
    return g_DS.lists.Put(list);
}

// One ds dump entry of the reply: its echoed kind, index and start.
void ExpectEcho(ReplyReader& r, uint32_t kind, int32_t index, uint32_t start) {
    EXPECT_EQ(r.U32(), kind);
    EXPECT_EQ(r.S32(), index);
    EXPECT_EQ(r.U32(), start);
}

// Signed fields go as their two's complement word: a start of -1 is sent as 0xFFFFFFFF.
std::string DumpEntry(uint32_t kind, int32_t index, int32_t start) { return Words({kind, uint32_t(index), uint32_t(start)}); }

using DebugReadData = nettest::NetTest;

TEST_F(DebugReadData, ListWindowsFollowTheirStart) {
    const int32_t list = ListOf(60);
    struct Case {
        int32_t start;
        uint32_t echoed, count, first;
    };
    // At most 50 of the 60 items come at once: start 55 leaves 60 - 55 = 5, start 0 is cut to 50.
    // A negative start is echoed as 0 and brings no items from a list this long, while 70 is
    // echoed unchanged.
    const Case cases[] = {{55, 55, 5, 55}, {-1, 0, 0, 0}, {70, 70, 0, 0}, {0, 0, 50, 0}};
    std::string payload = Words({4});
    for (const Case& c : cases) payload += DumpEntry(0, list, c.start);
    ReplyReader r(Serve(13, payload));
    EXPECT_EQ(r.U32(), 4u);
    for (const Case& c : cases) {
        ExpectEcho(r, 0, list, c.echoed);
        EXPECT_EQ(r.U32(), 60u) << c.start;
        // The loop below reads as many values as the case expects, so a wrong count has to stop
        // the test here.
        ASSERT_EQ(r.U32(), c.count) << c.start;
        for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(r.Value(), "real " + std::to_string(c.first + i));
    }
    EXPECT_EQ(r.Left(), 0u);

    // A small list from a negative start is sent whole.
    const int32_t small = ListOf(3);
    ReplyReader s(Serve(13, Words({1}) + DumpEntry(0, small, -5)));
    EXPECT_EQ(s.U32(), 1u);
    ExpectEcho(s, 0, small, 0);
    EXPECT_EQ(s.U32(), 3u);
    EXPECT_EQ(s.U32(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Value(), "real " + std::to_string(i));
}

TEST_F(DebugReadData, EachKindDumpsInItsOwnOrder) {
    auto* map = new CDS_Map;
    map->AddPair("a", 1, nullptr);
    map->AddPair("b", 0, "two");
    map->AddPair("c", 3, nullptr);
    const int32_t mapIndex = g_DS.maps.Put(map);
    auto* stack = new CDS_Stack;
    auto* queue = new CDS_Queue;
    auto* priority = new CDS_Priority;
    for (int i = 1; i <= 3; ++i) {
        stack->Push(Real(i));
        queue->Enqueue(Real(i));
        priority->Add(Real(i * 10), Real(i + 0.5));
    }
    queue->Dequeue();  // the head moves on: 2, 3
    const int32_t s = g_DS.stacks.Put(stack), q = g_DS.queues.Put(queue), p = g_DS.priorities.Put(priority);

    // The entry count leads the request. The last two entries name a stack index that was not
    // filled and a kind without a dump, so the reply must carry on past a missing structure.
    ReplyReader r(Serve(13, Words({6}) + DumpEntry(1, mapIndex, 1) + DumpEntry(2, s, 0) + DumpEntry(3, q, 0) +
                                DumpEntry(4, p, 1) + DumpEntry(2, 99, 0) + DumpEntry(9, s, 0)));
    EXPECT_EQ(r.U32(), 6u);
    // The map from its second entry in iteration order, keys and values.
    ExpectEcho(r, 1, mapIndex, 1);
    EXPECT_EQ(r.U32(), 3u);
    ASSERT_EQ(r.U32(), 2u);
    std::vector<std::string> seen;
    // The expected keys come from walking the map itself, starting one node in, because its
    // iteration order need not be the order of insertion.
    for (const DS_MapNode* n = map->Next(map->First()); n; n = map->Next(n))
        seen.push_back(n->value.key.GetText());
    for (const std::string& key : seen) {
        EXPECT_EQ(r.Value(), "string " + key);
        // The value still has to be read to reach the next key, though its content is not checked.
        r.Value();
    }
    ExpectEcho(r, 2, s, 0);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 3u);
    // A stack is sent from the top down, so the last value pushed comes first.
    for (const char* v : {"real 3", "real 2", "real 1"}) EXPECT_EQ(r.Value(), v);
    ExpectEcho(r, 3, q, 0);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 2u);
    for (const char* v : {"real 2", "real 3"}) EXPECT_EQ(r.Value(), v);
    // Priority entries in storage order with the priority as a double.
    ExpectEcho(r, 4, p, 1);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Value(), "real 20");
    // The priority is a bare double without a kind word, unlike the value before it. Start 1 skips
    // the pair 10 and 1.5.
    EXPECT_EQ(r.F64(), 2.5);
    EXPECT_EQ(r.Value(), "real 30");
    EXPECT_EQ(r.F64(), 3.5);
    // A missing structure, and a kind past the grid that sends nothing more.
    ExpectEcho(r, 2, 99, 0);
    // The missing mark takes the place of the size, and neither a count nor values follow it.
    EXPECT_EQ(r.U32(), kMissing);
    ExpectEcho(r, 9, s, 0);
    EXPECT_EQ(r.Left(), 0u);
}

TEST_F(DebugReadData, GridsGoWholeWhenSmallAndAColumnPastTheWidthHasNoCells) {
    auto* big = new CDS_Grid(30, 20);
    auto* grid = new CDS_Grid(20, 20);
    // A cell holds x * 100 + y, so with 20 rows each value names one cell: column 7, row 3 is 703.
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t y = 0; y < 20; ++y) grid->SetCell(x, y, Real(x * 100 + y));
    const int32_t b = g_DS.grids.Put(big), g = g_DS.grids.Put(grid);

    // Start -1 asks for the whole grid and is echoed as 0. The 20 x 20 grid, 400 cells, is sent in
    // full; the 30 x 20 one gives its size and no columns. A start of 0 or more picks a single
    // column.
    ReplyReader r(Serve(13, Words({4}) + DumpEntry(5, b, -1) + DumpEntry(5, g, -1) + DumpEntry(5, g, 7) +
                                DumpEntry(5, g, 20)));
    EXPECT_EQ(r.U32(), 4u);
    ExpectEcho(r, 5, b, 0);
    EXPECT_EQ(r.U32(), 30u);
    EXPECT_EQ(r.U32(), 20u);
    EXPECT_EQ(r.U32(), 0u);  // 600 cells
    ExpectEcho(r, 5, g, 0);
    EXPECT_EQ(r.U32(), 20u);
    EXPECT_EQ(r.U32(), 20u);
    ASSERT_EQ(r.U32(), 20u);
    // Column by column, each from row 0 down.
    for (int32_t x = 0; x < 20; ++x)
        for (int32_t y = 0; y < 20; ++y) ASSERT_EQ(r.Value(), "real " + std::to_string(x * 100 + y)) << x << "," << y;
    ExpectEcho(r, 5, g, 7);
    EXPECT_EQ(r.U32(), 20u);
    EXPECT_EQ(r.U32(), 20u);
    ASSERT_EQ(r.U32(), 1u);
    for (int32_t y = 0; y < 20; ++y) EXPECT_EQ(r.Value(), "real " + std::to_string(700 + y));
    ExpectEcho(r, 5, g, 20);
    EXPECT_EQ(r.U32(), 20u);
    EXPECT_EQ(r.U32(), 20u);
    // Column 20 is one past the last, 19. The size is still sent, then a column count of 0.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

TEST_F(DebugReadData, BufferPagesAreCutToTheBuffer) {
    std::string bytes(2500, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    const int32_t full = BufferOf(bytes);
    // The cursor is reported with each page. Both requests for this buffer expect 33, so reading a
    // page must not move it.
    Buffer_Get(full)->Seek(0, 33);
    const int32_t grow = Buffer_Create(0, buffer_grow, 4);
    struct Case {
        int32_t index;
        uint32_t page, size, type, alignment, cursor, offset, length;
    };
    // Pages are 1024 bytes: 2500 = 2 * 1024 + 452, so page 2 is the last and holds 452 bytes. Page
    // 7 is cut back to it, at offset 2048.
    const Case cases[] = {
        {full, 7, 2500, 0, 1, 33, 2048, 452},  // past the end: the last page
        {full, 1, 2500, 0, 1, 33, 1024, 1024},
        {grow, 0, 0, 1, 4, 0, 0, 0},           // empty
        {grow, 3, 0, 1, 4, 0, 0, 0},
    };
    std::string payload = Words({5});
    for (const Case& c : cases) payload += Words({uint32_t(c.index), c.page});
    payload += Words({77, 0});
    ReplyReader r(Serve(16, payload));
    EXPECT_EQ(r.U32(), 5u);
    for (const Case& c : cases) {
        EXPECT_EQ(r.S32(), c.index);
        EXPECT_EQ(r.U32(), c.size);
        EXPECT_EQ(r.U32(), c.type);
        EXPECT_EQ(r.U32(), c.alignment);
        EXPECT_EQ(r.U32(), c.cursor);
        EXPECT_EQ(r.U32(), c.offset) << c.page;
        ASSERT_EQ(r.U32(), c.length) << c.page;
        EXPECT_EQ(r.Bytes(c.length), bytes.substr(c.offset, c.length));
    }
    EXPECT_EQ(r.U32(), 77u);
    EXPECT_EQ(r.U32(), kMissing);
    EXPECT_EQ(r.Left(), 0u);
}

// u32 1 when the write was done, 0 when refused.
uint32_t Write(uint32_t kind, int32_t index, int32_t a, int32_t b, const std::string& value) {
    // A refused write is still answered, with 0. That differs from a malformed request, for which
    // Serve returns an empty string.
    ReplyReader r(Serve(17, Words({kind, uint32_t(index), uint32_t(a), uint32_t(b)}) + value));
    return r.U32();
}
// A value is its kind word and then its payload. For "new" that is 1, the length 4 with the
// terminator counted, and the four bytes.
std::string AsText(const char* text) { return Words({1}) + Text(text); }
std::string AsReal(double d) { return Words({0}) + F64(d); }

TEST_F(DebugReadData, WritesReachOnlyPositionsThatExist) {
    const int32_t list = ListOf(3);
    auto* queue = new CDS_Queue;
    auto* stack = new CDS_Stack;
    auto* priority = new CDS_Priority;
    for (int i = 0; i < 3; ++i) {
        queue->Enqueue(Real(i));
        stack->Push(Real(i));
        priority->Add(Real(i), Real(i));
    }
    const int32_t q = g_DS.queues.Put(queue), s = g_DS.stacks.Put(stack), p = g_DS.priorities.Put(priority);
    auto* grid = new CDS_Grid(4, 2);
    const int32_t g = g_DS.grids.Put(grid);
    // For a map, the position to write counts entries in iteration order, so with two entries 1 is
    // the last that exists.
    const int32_t m = DS_CreateMapFromPairs({{"k", 1, nullptr}, {"j", 2, nullptr}});

    struct Case {
        uint32_t kind;
        int32_t index, a, b;
        uint32_t done;
    };
    // Positions are tried at the last element and just past it. A grid takes a as column and b as
    // row, so in the 4 x 2 grid (3, 1) is the last cell while (4, 0) and (0, 2) are outside. Kind
    // 6 is refused although the list index exists.
    const Case cases[] = {
        {0, list, 2, 0, 1}, {0, list, 3, 0, 0}, {0, list, -1, 0, 0}, {0, 55, 0, 0, 0},
        {3, q, 2, 0, 1},    {3, q, 3, 0, 0},  // a queue position equal to its count
        {2, s, 2, 0, 1},    {2, s, 3, 0, 0},  {4, p, 2, 0, 1}, {4, p, 3, 0, 0},
        {5, g, 3, 1, 1},    {5, g, 4, 0, 0},  {5, g, 0, 2, 0}, {5, g, -1, 0, 0},
        {1, m, 1, 0, 1},    {1, m, 2, 0, 0},  {6, list, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Write(c.kind, c.index, c.a, c.b, AsReal(42)), c.done) << c.kind << " " << c.a << "," << c.b;
    EXPECT_EQ(g_DS.lists.Get(list)->ItemAt(2).real, 42);
    EXPECT_EQ(queue->FromHead(2)->real, 42);
    EXPECT_EQ(stack->Top()->real, 2);  // the third from the top is the bottom
    EXPECT_EQ(stack->FromTop(2)->real, 42);
    EXPECT_EQ(priority->ValueAt(2)->real, 42);
    EXPECT_EQ(grid->Cell(3, 1).real, 42);
    const CDS_Map* map = g_DS.maps.Get(m);
    EXPECT_EQ(map->Next(map->First())->value.value.real, 42);
    // A request cut inside its value changes nothing and is not answered.
    EXPECT_EQ(Serve(17, Words({0, uint32_t(list), 0, 0, 0, 0})), "");
    // The cut request carried four of the real's eight bytes, so item 0 keeps the 0 that ListOf
    // gave it.
    EXPECT_EQ(g_DS.lists.Get(list)->ItemAt(0).real, 0);
}

TEST_F(DebugReadData, AWrittenStringIsReferencedOnceAndTheOldOneLetGo) {
    ScriptValue old;
    old.InitString("old");
    auto* list = new CDS_List;
    list->Add(old);
    const int32_t index = g_DS.lists.Put(list);
    // One reference is the test's own and one the list's; the write must drop only the second.
    ASSERT_EQ(old.str->refCount, 2);

    ASSERT_EQ(Write(0, index, 0, 0, AsText("new")), 1u);
    EXPECT_EQ(old.str->refCount, 1);
    const ScriptValue& now = list->ItemAt(0);
    ASSERT_EQ(now.Kind(), uint32_t(VALUE_STRING));
    EXPECT_STREQ(now.GetText(), "new");
    // Just the list holds the new string, so the value decoded from the request has given up its
    // reference.
    EXPECT_EQ(now.str->refCount, 1);
    // A real over it: the list's string goes (the sanitizer sees a leak otherwise).
    ASSERT_EQ(Write(0, index, 0, 0, AsReal(3)), 1u);
    EXPECT_EQ(list->ItemAt(0).Kind(), uint32_t(VALUE_REAL));
    // Drops the test's own reference, the last one to the old string.
    old.FreePayload();
}

TEST_F(DebugReadData, ABatchReadsEachCommandsFieldsInTurn) {
    const int32_t list = ListOf(2);
    // The write comes first in the batch, so the dump after it must already show "set" at position
    // 1.
    const std::string write = Words({0, uint32_t(list), 1, 0}) + AsText("set");
    // Inside a batch a command is its number and its fields, with no packet header of its own. The
    // reply repeats each number before that command's answer.
    ReplyReader r(Serve(19, Words({3, 17}) + write + Words({13}) + Words({1}) + DumpEntry(0, list, 0) + Words({16, 0})));
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), 17u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 13u);
    EXPECT_EQ(r.U32(), 1u);
    ExpectEcho(r, 0, list, 0);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.Value(), "real 0");
    EXPECT_EQ(r.Value(), "string set");
    EXPECT_EQ(r.U32(), 16u);
    // A buffer request for no entries is answered with its count, 0, alone.
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
}

}  // namespace
