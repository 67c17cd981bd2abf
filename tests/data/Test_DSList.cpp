// The ds list: growth, positions, search, sort, shuffle, copy.
#include "Test_DSSupport.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "data/DS_List.h"

namespace dstest {
namespace {

class DsList : public DsTest {
protected:
    CDS_List list;
    void AddReal(double d) { list.Add(ScriptValue::FromReal(d)); }
    void AddText(const char* text) {
        ScriptValue v = MakeString(text);
        list.Add(v);
        v.FreePayload();
    }
    // Items as text: reals as numbers, strings quoted.
    std::string Items() const {
        std::string out;
        for (int32_t i = 0; i < list.Size(); ++i) {
            const ScriptValue& v = *list.GetItem(i);
            if (!out.empty()) out += ",";
            if (v.Kind() == VALUE_STRING) out += std::string("'") + v.GetText() + "'";
            else ScriptValue_AppendText(out, v);
        }
        return out;
    }
};

TEST_F(DsList, AddGrowsBySixteenThenByAnEighth) {
    std::vector<int32_t> capacities;
    for (int i = 0; i < 200; ++i) {
        AddReal(i);
        if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204}));
}

TEST_F(DsList, PositionsOutsideTheListAreIgnored) {
    AddReal(1);
    list.Insert(1, ScriptValue::FromReal(2));  // at the length: appends
    list.Insert(3, ScriptValue::FromReal(9));  // beyond: nothing
    list.Insert(-1, ScriptValue::FromReal(9));
    list.Replace(2, ScriptValue::FromReal(9));
    list.Delete(2);
    list.Delete(-1);
    EXPECT_EQ(Items(), "1,2");
    list.Insert(0, ScriptValue::FromReal(0));
    EXPECT_EQ(Items(), "0,1,2");
}

TEST_F(DsList, SetExtendsAndSkippedPositionsReadUndefined) {
    ScriptValue old = ScriptValue::FromReal(7);
    list.Set(5, ScriptValue::FromReal(3), &old);
    EXPECT_EQ(list.Size(), 6);
    EXPECT_EQ(list.GetItem(5)->real, 3);
    EXPECT_EQ(old.kind, VALUE_UNDEFINED);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetItem(i)->kind, VALUE_UNDEFINED);
    list.Set(-1, ScriptValue::FromReal(1));
    EXPECT_EQ(list.Size(), 6);
}

TEST_F(DsList, DeleteOfTheLastItemLeavesASlotThatAddReuses) {
    AddText("a");
    AddText("b");
    list.Delete(1);
    EXPECT_EQ(Items(), "'a'");
    AddText("c");
    EXPECT_EQ(Items(), "'a','c'");
    list.Delete(0);
    EXPECT_EQ(Items(), "'c'");
}

TEST_F(DsList, SortKeepsNearEqualRealsInOrderAndPutsRealsBelowStrings) {
    AddReal(2);
    AddText("b");
    AddReal(1);
    AddText("a");
    AddReal(1.000000001);
    list.Sort(true);
    ASSERT_EQ(list.Size(), 5);
    EXPECT_EQ(list.GetItem(0)->real, 1);
    EXPECT_EQ(list.GetItem(1)->real, 1.000000001);
    EXPECT_EQ(Items(), "1,1.00,2,'a','b'");
}

TEST_F(DsList, SortDescendingReversesRunsOfEqualItems) {
    AddReal(1.0);
    AddReal(1.000000001);
    AddReal(1.000000002);
    AddReal(5);
    list.Sort(false);
    EXPECT_EQ(list.GetItem(0)->real, 5);
    EXPECT_EQ(list.GetItem(1)->real, 1.000000002);
    EXPECT_EQ(list.GetItem(2)->real, 1.000000001);
    EXPECT_EQ(list.GetItem(3)->real, 1.0);
}

// With a wide precision the comparison chains (0 ~ 1 ~ 2, yet 0 < 2) and strings without text
// compare above everything; the sort must still finish with every item kept.
TEST_F(DsList, SortTakesAComparisonThatIsNoStrictOrder) {
    DS_SetPrecision(1.5);
    for (int i = 0; i < 3000; ++i) AddReal((i * 37) % 11);
    ScriptValue nullText = ScriptValue::OfKind(VALUE_STRING);
    for (int i = 0; i < 20; ++i) list.Add(nullText);
    list.Sort(true);
    list.Sort(false);
    EXPECT_EQ(list.Size(), 3020);
    int strings = 0;
    for (int i = 0; i < 3020; ++i) strings += list.GetItem(i)->Kind() == VALUE_STRING;
    EXPECT_EQ(strings, 20);
}

// The sort as written for the list: each item walks down while its left neighbour compares
// above it (ascending), or not above it (descending), and stops at the first that does not.
std::vector<ScriptValue> InsertionSorted(std::vector<ScriptValue> items, bool ascending) {
    for (size_t i = 1; i < items.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            const int32_t c = ScriptValue_Compare(items[j - 1], items[j], DS_DEFAULT_PRECISION);
            if (ascending ? c <= 0 : c > 0) break;
            std::swap(items[j - 1], items[j]);
        }
    }
    return items;
}

std::string Describe(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_STRING: return v.GetText() ? std::string("'") + v.GetText() + "'" : "<no text>";
        case VALUE_UNDEFINED: return "undefined";
        case VALUE_INT64: return "int64 " + std::to_string(v.i64);
        default: {
            char bits[40];
            std::snprintf(bits, sizeof bits, "%u:%a", v.Kind(), v.real);
            return bits;
        }
    }
}

// Random lists of reals a fraction of the precision apart, so that equality chains, with
// strings, bools and other kinds mixed in; every sorted list must come out as the insertion sort
// leaves it, long ones included.
TEST_F(DsList, SortGivesTheInsertionOrderOfNearEqualRealsInBothDirections) {
    std::mt19937 random(92);
    std::vector<ScriptValue> owned;
    const auto text = [&owned](const char* t) {
        owned.push_back(MakeString(t));
        return owned.back();
    };
    const ScriptValue texts[] = {text(""), text("a"), text("ab"), text("b"), text("B")};
    const auto near = [&random] {
        return ScriptValue::FromReal(1 + 0.6 * DS_DEFAULT_PRECISION * double(random() % 10));
    };
    const auto special = [&random] {
        const double values[] = {-0.0, 0.0, HUGE_VAL, -HUGE_VAL, std::nan(""), 1.0};
        return ScriptValue::FromReal(values[random() % 6]);
    };
    const auto pick = [&](int mix) -> ScriptValue {
        const uint32_t r = random() % 10;
        if (r < 6) return mix == 2 ? ScriptValue::FromReal(double(random() % 4)) : near();
        switch (mix) {
            case 0: return r < 9 ? texts[r % 5] : special();                      // reals and strings
            case 1: return r < 9 ? ScriptValue::FromBool(r % 2) : special();      // reals and bools
            case 2: return texts[r % 5];                                          // an order of its own
            default:                                                              // kinds without one order
                return r == 6   ? ScriptValue::FromBool(true)
                       : r == 7 ? ScriptValue::FromInt64(int64_t(random() % 3))
                       : r == 8 ? texts[random() % 5]
                                : ScriptValue::OfKind(random() % 2 ? VALUE_UNDEFINED : VALUE_STRING);
        }
    };
    // Kinds without one order (the last mix) sort by insertion up to 2048 items only.
    struct Batch {
        int lists, longest, mixes;
    };
    for (const Batch batch : {Batch{4000, 40, 4}, Batch{16, 2048, 4}, Batch{6, 6000, 3}}) {
        for (int n = 0; n < batch.lists; ++n) {
            const int mix = n % batch.mixes;
            const bool ascending = (n / batch.mixes) % 2 == 0;
            std::vector<ScriptValue> items(random() % (batch.longest + 1));
            for (ScriptValue& item : items) item = pick(mix);
            list.Clear();
            for (const ScriptValue& item : items) list.Add(item);
            list.Sort(ascending);
            const std::vector<ScriptValue> expected = InsertionSorted(items, ascending);
            ASSERT_EQ(list.Size(), int32_t(expected.size()));
            for (size_t k = 0; k < expected.size(); ++k) {
                ASSERT_EQ(Describe(*list.GetItem(int32_t(k))), Describe(expected[k]))
                    << "list " << n << " of " << items.size() << " items, mix " << mix << (ascending ? " up" : " down")
                    << ", position " << k;
            }
        }
    }
    list.Clear();
    for (ScriptValue& v : owned) v.FreePayload();
}

TEST_F(DsList, FindComparesAtTheDsPrecisionAndInt32InSinglePrecision) {
    list.Add(ScriptValue::FromInt32(3));
    AddText("x");
    AddReal(2.000000001);
    EXPECT_EQ(list.FindIndex(ScriptValue::FromReal(3)), 0);
    EXPECT_EQ(list.FindIndex(ScriptValue::FromReal(2)), 2);
    ScriptValue x = MakeString("x");
    EXPECT_EQ(list.FindIndex(x), 1);
    x.FreePayload();
    EXPECT_EQ(list.FindIndex(ScriptValue::OfKind(VALUE_UNDEFINED)), -1);
}

TEST_F(DsList, ShuffleDrawsSixteenNumbersPerItemAndKeepsEveryItem) {
    AddReal(1);
    Random_Seed(5);
    list.Shuffle();
    const uint32_t after = Random_Next();
    Random_Seed(5);
    for (int i = 0; i < 16; ++i) Random_Next();
    EXPECT_EQ(Random_Next(), after);

    for (int i = 2; i <= 50; ++i) AddReal(i);
    list.Shuffle();
    double sum = 0;
    for (int i = 0; i < 50; ++i) sum += list.GetItem(i)->real;
    EXPECT_EQ(sum, 50 * 51 / 2);
}

TEST_F(DsList, CopyIsAnImageAndACopyOntoItselfChangesNothing) {
    AddText("a");
    AddReal(2);
    CDS_List copy;
    copy.CopyFrom(list);
    list.Replace(0, ScriptValue::FromReal(9));
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_STREQ(copy.GetItem(0)->GetText(), "a");
    copy.CopyFrom(copy);
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_STREQ(copy.GetItem(0)->GetText(), "a");
}

// Storage grows in 64 bits and never past DS_MAX_SLOTS: positions that would need more leave the
// list as it was (a 32-bit product once wrapped to a few bytes and the write ran past them).
TEST_F(DsList, PositionsNeedingStorageBeyondTheLimitAreRefused) {
    AddReal(1);
    AddReal(2);
    for (int32_t position : {1 << 28, INT32_MAX, int32_t(DS_MAX_SLOTS), int32_t(DS_MAX_SLOTS) - 16}) {
        const std::string printed = Printed([&] { list.Set(position, ScriptValue::FromReal(7)); });
        EXPECT_NE(printed.find("cannot grow"), std::string::npos) << position;
        EXPECT_EQ(list.Size(), 2) << position;
        EXPECT_EQ(list.Capacity(), 16) << position;
        EXPECT_EQ(Items(), "1,2") << position;
    }
    const int32_t id = int32_t(Real("ds_list_create"));
    Call("ds_list_set", {id, 268435456, 7});
    Call("ds_list_set", {id, double(INT32_MAX), 7});
    EXPECT_EQ(Real("ds_list_size", {id}), 0);
}

// Copying a shorter list over a longer one releases the items past the source's storage; kept
// as leftovers they would hold their references for good.
TEST_F(DsList, CopyReleasesTheItemsBeyondTheSourcesStorage) {
    ScriptValue text = MakeString("held");
    for (int i = 0; i < 40; ++i) list.Add(text);
    EXPECT_EQ(text.str->refCount, 41);
    CDS_List shorter;
    shorter.Add(text);
    list.CopyFrom(shorter);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(text.str->refCount, 3);  // the test's, the source's and the copy's one item
    list.Clear();
    shorter.Clear();
    EXPECT_EQ(text.str->refCount, 1);
    text.FreePayload();
}

// Items added through every growth step and then cleared: strings get their references back,
// an item marked as owning a list takes that list with it, and a plain real that only names a
// list leaves it alone.
TEST_F(DsList, ClearReleasesItemsAndSweepsOnlyMarkedOnes) {
    const double outer = Real("ds_list_create"), owned = Real("ds_list_create"), named = Real("ds_list_create");
    ScriptValue text = MakeString("held");
    for (int i = 0; i < 40; ++i) Call("ds_list_add", {outer, text});
    EXPECT_EQ(text.str->refCount, 41);
    Call("ds_list_add", {outer, owned});
    Call("ds_list_mark_as_list", {outer, 40});
    Call("ds_list_add", {outer, named});
    Call("ds_list_clear", {outer});
    EXPECT_EQ(text.str->refCount, 1);
    EXPECT_EQ(Real("ds_exists", {owned, DS_TYPE_LIST}), 0);
    EXPECT_EQ(Real("ds_exists", {named, DS_TYPE_LIST}), 1);
    EXPECT_EQ(Real("ds_list_size", {outer}), 0);
    text.FreePayload();
}

}  // namespace
}  // namespace dstest
