// Index pools, existence tests, the precision and the ownership of nested lists and maps.
#include "Test_DSSupport.h"

#include "core/Object_Base.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"

namespace dstest {
namespace {

// Checks how data structures are numbered, found, nested and destroyed, mostly by calling the
// script functions by name and sometimes by looking into the pools of g_DS. The tests rely on
// starting with empty pools, so the first structure of a kind has index 0 and later indices can be
// written as plain numbers. An item becomes an owner's nested structure through a mark on the
// stored number. Clearing or destroying the owner follows those marks, and copying an owner
// duplicates what they name. The last two tests cover the full reset and garbage collection.
class DsPool : public DsTest {};

TEST_F(DsPool, EachKindCountsItsOwnIndicesAndReusesTheLowestFree) {
    // Map 0 and list 0 exist side by side, because an index has meaning only together with its
    // kind.
    EXPECT_EQ(Real("ds_map_create"), 0);
    EXPECT_EQ(Real("ds_list_create"), 0);
    EXPECT_EQ(Real("ds_list_create"), 1);
    EXPECT_EQ(Real("ds_list_create"), 2);
    Call("ds_list_destroy", {1});
    EXPECT_EQ(Real("ds_list_create"), 1);
    // List 0 is freed before list 2 and both are handed out again lowest first.
    Call("ds_list_destroy", {0});
    Call("ds_list_destroy", {2});
    EXPECT_EQ(Real("ds_list_create"), 0);
    EXPECT_EQ(Real("ds_list_create"), 2);
    // Six creates have used just three indices.
    EXPECT_EQ(g_DS.lists.count, 3);
}

TEST_F(DsPool, PoolsGrowSixteenEntriesAtATimeWhileSmall) {
    // The seventeenth stack no longer fits in the first 16 entries and brings the capacity to 32.
    for (int i = 0; i < 17; ++i) Call("ds_stack_create");
    EXPECT_EQ(g_DS.stacks.capacity, 32);
    EXPECT_EQ(g_DS.stacks.count, 17);
}

TEST_F(DsPool, IndicesThatNameNothingAreReportedAndExistsSaysZeroInSilence) {
    Call("ds_list_create");
    Call("ds_list_create");
    Call("ds_list_destroy", {1});
    // The four cases are a negative index, a destroyed list, the first index past the end and one
    // far beyond it.
    for (double index : {-1.0, 1.0, 2.0, 7.0}) {
        std::string printed = Printed([&] { EXPECT_TRUE(Call("ds_list_size", {index}).IsUndefined()); });
        EXPECT_TRUE(ReportsMissing(printed)) << index;
        printed = Printed([&] { EXPECT_EQ(Real("ds_exists", {index, DS_TYPE_LIST}), 0); });
        EXPECT_EQ(printed, "");
    }
    EXPECT_EQ(Real("ds_exists", {0.9, DS_TYPE_LIST}), 1);  // indices truncate
    // Index 0 now names a list and a map, so the zeros below come from the type argument and not
    // from a missing index.
    Call("ds_map_create");
    EXPECT_EQ(Real("ds_exists", {0, 7}), 0);
    EXPECT_EQ(Real("ds_exists", {0, 0}), 0);
}

TEST_F(DsPool, PrecisionIsTheMagnitudeOfTheArgument) {
    Call("ds_list_create");
    // 1.4 is 0.4 away from 1: too far at the default precision, but found at position 0 once the
    // precision is 0.5.
    Call("ds_list_add", {0, 1.4});
    EXPECT_EQ(Real("ds_list_find_index", {0, 1}), -1);
    Call("ds_set_precision", {-0.5});
    EXPECT_EQ(g_DS.precision, 0.5);
    EXPECT_EQ(Real("ds_list_find_index", {0, 1}), 0);
}

TEST_F(DsPool, ClearingAnOwnerDestroysItsNestedListButDeletingTheItemDoesNot) {
    // Six lists make 5 the index of a live list, so the item 5 can be marked as naming it.
    for (int i = 0; i < 6; ++i) Call("ds_list_create");
    Call("ds_list_add", {0, 5});
    Call("ds_list_mark_as_list", {0, 0});
    // Deleting an item drops the number and its mark but leaves the list it named alive.
    Call("ds_list_delete", {0, 0});
    EXPECT_EQ(Real("ds_exists", {5, DS_TYPE_LIST}), 1);

    // List 5 is put back under list 0, this time to be reached by the clear.
    Call("ds_list_add", {0, 5});
    Call("ds_list_mark_as_list", {0, 0});
    Call("ds_list_clear", {0});
    EXPECT_EQ(Real("ds_exists", {5, DS_TYPE_LIST}), 0);
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_LIST}), 1);
}

TEST_F(DsPool, DestroyingTheOuterListDestroysEveryLevel) {
    Call("ds_list_create");  // 0, the outer list
    Call("ds_map_create");   // 0
    Call("ds_list_create");  // 1, inside map 0
    Call("ds_map_add_list", {0, "inner", 1});
    // The item is the number 0, which the mark below turns into ownership of map 0. The chain is
    // then list 0, map 0, list 1.
    Call("ds_list_add", {0, 0});
    Call("ds_list_mark_as_map", {0, 0});
    Call("ds_list_destroy", {0});
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_MAP}), 0);
    EXPECT_EQ(Real("ds_exists", {1, DS_TYPE_LIST}), 0);
}

TEST_F(DsPool, AnOwnerHoldingItselfOrACycleIsSweptOnce) {
    Call("ds_map_create");  // 0
    Call("ds_map_create");  // 1
    // Map 0 now holds itself, and the next two lines close a ring through map 1. A sweep that did
    // not notice structures already reached would go round without end.
    Call("ds_map_add_map", {0, "self", 0});
    Call("ds_map_add_map", {0, "next", 1});
    Call("ds_map_add_map", {1, "back", 0});
    Call("ds_map_clear", {0});  // map 0 stays: an owner never destroys itself
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_MAP}), 1);
    EXPECT_EQ(Real("ds_exists", {1, DS_TYPE_MAP}), 0);
    EXPECT_EQ(Real("ds_map_size", {0}), 0);

    Call("ds_map_create");  // 1 again
    Call("ds_map_add_map", {0, "next", 1});
    Call("ds_map_add_map", {1, "back", 0});
    // Unlike the clear above, destroy removes the owner too, so both indices must end up empty.
    Call("ds_map_destroy", {0});
    EXPECT_EQ(g_DS.maps.Get(0), nullptr);
    EXPECT_EQ(g_DS.maps.Get(1), nullptr);
}

TEST_F(DsPool, DeepNestingIsCopiedAndSweptWithoutRecursion) {
    // Deep enough that one nested call per level could exhaust the program's stack.
    constexpr int kDepth = 100000;
    for (int i = 0; i < kDepth; ++i) Call("ds_list_create");
    // List i owns list i + 1; the last list stays empty and ends the chain.
    for (int i = 0; i + 1 < kDepth; ++i) {
        Call("ds_list_add", {i, i + 1});
        Call("ds_list_mark_as_list", {i, 0});
    }
    EXPECT_EQ(Real("ds_list_create"), kDepth);
    Call("ds_list_copy", {kDepth, 0});
    // The destination already existed, so the copy makes kDepth - 1 new lists: 100000 + 1 + 99999
    // = 200000.
    EXPECT_EQ(g_DS.lists.count, 2 * kDepth);
    Call("ds_list_destroy", {0});
    EXPECT_EQ(Real("ds_exists", {kDepth - 1, DS_TYPE_LIST}), 0);
    // The deepest list of the copy outlives the original chain, which shows that the two share
    // nothing at the bottom.
    EXPECT_EQ(Real("ds_exists", {2 * kDepth - 1, DS_TYPE_LIST}), 1);
    Call("ds_list_destroy", {kDepth});
    EXPECT_EQ(Real("ds_exists", {2 * kDepth - 1, DS_TYPE_LIST}), 0);
}

// The fault a shared nested structure caused: after a copy both lists owned map 0; clearing one
// destroyed it, a new map took index 0, and clearing the other then destroyed the new map.
TEST_F(DsPool, ACopyOwnsItsOwnDeepCopyOfEachNestedStructure) {
    Call("ds_map_create");  // 0
    // Gives the map some content, so the copy can be shown to hold more than an empty map.
    Call("ds_map_add", {0, "k", "v"});
    Call("ds_list_create");  // 0
    Call("ds_list_create");  // 1
    DS_ListAddMap(0, 0);
    Call("ds_list_copy", {1, 0});

    const Owned copied = Call("ds_list_find_value", {1, 0});
    EXPECT_EQ(copied.Real(), 1);  // the copy's own map
    // The copied item keeps its mark, which is what makes list 1 the owner of map 1.
    EXPECT_EQ(g_DS.lists.Get(1)->GetItem(0)->kind, VALUE_MARK_MAP);
    EXPECT_EQ(Call("ds_map_find_value", {1, "k"}).Text(), "v");

    Call("ds_list_clear", {0});
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_MAP}), 0);
    EXPECT_EQ(Real("ds_exists", {1, DS_TYPE_MAP}), 1);
    EXPECT_EQ(Real("ds_map_create"), 0);  // an unrelated map takes the freed index
    // Destroys map 1 and must leave alone the new map that now sits at index 0.
    Call("ds_list_clear", {1});
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_MAP}), 1);
    EXPECT_EQ(Real("ds_exists", {1, DS_TYPE_MAP}), 0);
}

TEST_F(DsPool, CopiesOfCyclesAndOfMarksNamingNothingStayBounded) {
    Call("ds_map_create");  // 0 holds itself and map 1, which holds map 0
    Call("ds_map_create");  // 1
    Call("ds_map_add_map", {0, "self", 0});
    Call("ds_map_add_map", {0, "next", 1});
    Call("ds_map_add_map", {1, "back", 0});
    Call("ds_map_create");  // 2, the destination
    Call("ds_map_copy", {2, 0});
    EXPECT_EQ(g_DS.maps.count, 4);  // one new map: the copy of map 1
    // Links back to the source are turned towards the destination: map 0's link to itself becomes
    // map 2's link to itself, and the copy of map 1, at index 3, points back to 2.
    EXPECT_EQ(Real("ds_map_find_value", {2, "self"}), 2);
    EXPECT_EQ(Real("ds_map_find_value", {2, "next"}), 3);
    EXPECT_EQ(Real("ds_map_find_value", {3, "back"}), 2);

    // A mark whose structure is gone is dropped by the copy rather than passed on.
    Call("ds_list_create");  // 0
    Call("ds_list_create");  // 1
    // No list has index 9, yet the mark is accepted on the source item.
    Call("ds_list_add", {0, 9});
    Call("ds_list_mark_as_list", {0, 0});
    Call("ds_list_copy", {1, 0});
    // The number is still copied, but as a plain real that owns nothing.
    EXPECT_EQ(g_DS.lists.Get(1)->GetItem(0)->kind, VALUE_REAL);
}

TEST_F(DsPool, ACopyIntoAStructureItsSourceOwnsEnds) {
    Call("ds_list_create");  // 0 owns list 1
    Call("ds_list_create");  // 1
    Call("ds_list_add", {0, 1});
    Call("ds_list_mark_as_list", {0, 0});
    Call("ds_list_copy", {1, 0});  // list 1 becomes an image of list 0, owning a copy of itself
    // The bound catches a copy that keeps following the list it is filling, which would add lists
    // without end.
    EXPECT_LE(g_DS.lists.count, 4);
    EXPECT_EQ(Real("ds_list_size", {1}), 1);
    Call("ds_list_destroy", {0});
    // Looks at the whole index range, so a list left without an owner by the copy would show up.
    for (int i = 0; i < g_DS.lists.count; ++i) EXPECT_EQ(Real("ds_exists", {i, DS_TYPE_LIST}), 0) << i;
}

TEST_F(DsPool, ValuesHandedInLoseTheirMarks) {
    Call("ds_list_create");  // 0 owns list 1
    Call("ds_list_create");  // 1
    Call("ds_list_create");  // 2
    Call("ds_list_add", {0, 1});
    Call("ds_list_mark_as_list", {0, 0});
    // set_post hands the old item back whole, mark included; storing it elsewhere gives no
    // second owner.
    const Owned whole = Call("ds_list_set_post", {0, 0, 1});
    EXPECT_EQ(whole.KindWord(), VALUE_MARK_LIST);
    // The stored item becomes a plain real. Had the mark come along, clearing list 2 would destroy
    // list 1.
    Call("ds_list_add", {2, whole});
    EXPECT_EQ(g_DS.lists.Get(2)->GetItem(0)->kind, VALUE_REAL);
    Call("ds_list_clear", {2});
    EXPECT_EQ(Real("ds_exists", {1, DS_TYPE_LIST}), 1);
}

TEST_F(DsPool, ResetDestroysEverythingAndRestoresThePrecision) {
    Call("ds_map_create");
    Call("ds_grid_create", {2, 2});
    Call("ds_set_precision", {0.25});
    DS_ResetState();
    EXPECT_EQ(g_DS.maps.count, 0);
    // Reset gives back the pool's storage as well as the structures in it.
    EXPECT_EQ(g_DS.grids.entries, nullptr);
    EXPECT_EQ(g_DS.precision, DS_DEFAULT_PRECISION);
}

TEST_F(DsPool, ObjectsHeldInAnyStructureSurviveCollection) {
    ObjectModel_SetOn(true);
    GlobalVariableObject = QxObjectBase_Create(1, VALUE_UNSET, false);
    QxObjectBase* inList = QxObjectBase_Create(1, VALUE_UNSET, false);
    QxObjectBase* inGrid = QxObjectBase_Create(1, VALUE_UNSET, false);
    QxObjectBase* loose = QxObjectBase_Create(1, VALUE_UNSET, false);
    ScriptValue held = ScriptValue::OfKind(VALUE_OBJECT);
    // One value is used for both structures, with the object changed in between.
    held.obj = inList;
    g_DS.lists.Get(DS_CreateList())->Add(held);
    held.obj = inGrid;
    // Cell 1, 1 is the far corner of the grid, so the collector has to look through to the last
    // cell.
    g_DS.grids.Get(DS_CreateGrid(2, 2))->SetCell(1, 1, held);
    QxObjectBase_CollectGarbage();
    EXPECT_GE(inList->m_gcIndex, 0);
    EXPECT_GE(inGrid->m_gcIndex, 0);
    // An index of -1 marks an object that has been collected; the two held ones keep an index of 0
    // or more.
    EXPECT_EQ(loose->m_gcIndex, -1);
    // The structures go first because they still hold pointers to the objects.
    DS_ResetState();
    ObjectBase_ResetState();
}

}  // namespace
}  // namespace dstest
