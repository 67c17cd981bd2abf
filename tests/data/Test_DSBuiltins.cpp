// The ds builtins through the call gate: registration, missing structures and presets, marks,
// the nesting builtins, text forms and the grid accessor swap.
#include "Test_DSSupport.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "common/Test_RegistrationRows.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"

namespace dstest {
namespace {

// Calls the ds builtins by name through the gate and checks what comes back, what is printed and,
// in a few places, the items stored in g_DS. Each pool hands out its own indices from 0, so a
// literal 0 or 1 as first argument means the first or second structure of that kind created in the
// same test; adding or moving a create call shifts them. The steps within a test build on each
// other, and some results are fed back into later calls. The last test calls the native helper
// functions directly and checks their work mostly through the builtins.
class DsBuiltins : public DsTest {};

// The family in its order, general, stack, queue, list, map, priority, grid, every row with flag 1.
const char* const kDsFamily[] = {
    "ds_set_precision 1 1, ds_exists 2 1",
    "ds_stack_create 0 1, ds_stack_destroy 1 1, ds_stack_clear 1 1, ds_stack_copy 2 1, ds_stack_size 1 1, "
    "ds_stack_empty 1 1, ds_stack_push -1 1, ds_stack_pop 1 1, ds_stack_top 1 1, ds_stack_write 1 1, "
    "ds_stack_read 2 1",
    "ds_queue_create 0 1, ds_queue_destroy 1 1, ds_queue_clear 1 1, ds_queue_copy 2 1, ds_queue_size 1 1, "
    "ds_queue_empty 1 1, ds_queue_enqueue -1 1, ds_queue_dequeue 1 1, ds_queue_head 1 1, ds_queue_tail 1 1, "
    "ds_queue_write 1 1, ds_queue_read 2 1",
    "ds_list_create 0 1, ds_list_destroy 1 1, ds_list_clear 1 1, ds_list_copy 2 1, ds_list_size 1 1, "
    "ds_list_empty 1 1, ds_list_add -1 1, ds_list_insert 3 1, ds_list_replace 3 1, ds_list_delete 2 1, "
    "ds_list_find_index 2 1, ds_list_find_value 2 1, ds_list_mark_as_list 2 1, ds_list_mark_as_map 2 1, "
    "ds_list_sort 2 1, ds_list_shuffle 1 1, ds_list_write 1 1, ds_list_read 2 1, ds_list_set 3 1, "
    "ds_list_set_post 3 1, ds_list_set_pre 3 1",
    "ds_map_create 0 1, ds_map_destroy 1 1, ds_map_clear 1 1, ds_map_copy 2 1, ds_map_size 1 1, ds_map_empty 1 1, "
    "ds_map_add 3 1, ds_map_set 3 1, ds_map_set_pre 3 1, ds_map_set_post 3 1, ds_map_add_list 3 1, "
    "ds_map_add_map 3 1, ds_map_replace 3 1, ds_map_replace_list 3 1, ds_map_replace_map 3 1, ds_map_delete 2 1, "
    "ds_map_exists 2 1, ds_map_find_value 2 1, ds_map_find_previous 2 1, ds_map_find_next 2 1, "
    "ds_map_find_first 1 1, ds_map_find_last 1 1, ds_map_write 1 1, ds_map_read 2 1, ds_map_secure_save 2 1, "
    "ds_map_secure_load 1 1, ds_map_secure_load_buffer 1 1, ds_map_secure_save_buffer 2 1",
    "ds_priority_create 0 1, ds_priority_destroy 1 1, ds_priority_clear 1 1, ds_priority_copy 2 1, "
    "ds_priority_size 1 1, ds_priority_empty 1 1, ds_priority_add 3 1, ds_priority_change_priority 3 1, "
    "ds_priority_find_priority 2 1, ds_priority_delete_value 2 1, ds_priority_delete_min 1 1, "
    "ds_priority_find_min 1 1, ds_priority_delete_max 1 1, ds_priority_find_max 1 1, ds_priority_write 1 1, "
    "ds_priority_read 2 1",
    "ds_grid_create 2 1, ds_grid_destroy 1 1, ds_grid_copy 2 1, ds_grid_resize 3 1, ds_grid_width 1 1, "
    "ds_grid_height 1 1, ds_grid_clear 2 1, ds_grid_set 4 1, ds_grid_set_pre 4 1, ds_grid_set_post 4 1, "
    "ds_grid_add 4 1, ds_grid_multiply 4 1, ds_grid_set_region 6 1, ds_grid_add_region 6 1, "
    "ds_grid_multiply_region 6 1, ds_grid_set_disk 5 1, ds_grid_add_disk 5 1, ds_grid_multiply_disk 5 1, "
    "ds_grid_set_grid_region 8 1, ds_grid_add_grid_region 8 1, ds_grid_multiply_grid_region 8 1, ds_grid_get 3 1, "
    "ds_grid_get_sum 5 1, ds_grid_get_max 5 1, ds_grid_get_min 5 1, ds_grid_get_mean 5 1, "
    "ds_grid_get_disk_sum 4 1, ds_grid_get_disk_max 4 1, ds_grid_get_disk_min 4 1, ds_grid_get_disk_mean 4 1, "
    "ds_grid_value_exists 6 1, ds_grid_value_x 6 1, ds_grid_value_y 6 1, ds_grid_value_disk_exists 5 1, "
    "ds_grid_value_disk_x 5 1, ds_grid_value_disk_y 5 1, ds_grid_shuffle 1 1, ds_grid_write 1 1, ds_grid_read 2 1, "
    "ds_grid_sort 3 1",
};

// A builtin that is added, dropped, moved or given another argument count must be changed in
// kDsFamily too, and the total here with it. A count of -1 there stands for a builtin that takes
// any number of further arguments.
TEST_F(DsBuiltins, All130RowsAreRegisteredInOrderWithTheirCountsAndFlagOne) {
    const std::vector<qxtest::RegistrationRow> rows = qxtest::RegistrationRows({std::begin(kDsFamily), std::end(kDsFamily)});
    ASSERT_EQ(rows.size(), 130u);
    // The result is compared with the table's own count, so a builtin registered after the family
    // fails here even when all 130 rows match.
    EXPECT_EQ(qxtest::ExpectRegisteredRows(0, rows), Code_Function_Table().count);
}

// Every builtin that names a structure, called on one that does not exist: the message, and the
// preset result where the family has one.
TEST_F(DsBuiltins, MissingStructuresGiveTheMessageAndThePreset) {
    const BuiltinTable& table = Code_Function_Table();
    // Walking the table instead of a list of names puts a newly registered builtin under test at
    // once. One that takes no structure first has to join the exceptions below.
    for (int32_t id = 0; id < table.count; ++id) {
        const char* name = table.entries[id].name;
        // The secure map files name a file or a buffer, not a structure, first.
        if (std::strstr(name, "_create") || !std::strcmp(name, "ds_set_precision") || !std::strcmp(name, "ds_exists") ||
            std::strstr(name, "ds_map_secure_"))
            continue;
        std::string printed;
        Owned result;
        // One argument list serves every builtin: 5 is an index at which nothing was created, and
        // with the seven numbers after it even the widest rows, the grid region copies with 8
        // arguments, are filled. Builtins that take fewer are simply called with the surplus.
        printed = Printed([&] { result = Call(name, {5, 1, 2, 3, 4, 5, 6, 7}); });
        EXPECT_TRUE(ReportsMissing(printed)) << name;
        // The trailing underscore in the strstr patterns picks up the _list and _map forms, while
        // strcmp matches the plain names exactly.
        const bool zeroPreset = !std::strcmp(name, "ds_map_add") || !std::strcmp(name, "ds_map_replace") ||
                                std::strstr(name, "ds_map_add_") || std::strstr(name, "ds_map_replace_") ||
                                !std::strcmp(name, "ds_grid_width") || !std::strcmp(name, "ds_grid_height");
        if (zeroPreset) {
            // The kind is checked apart from the number, so a 0 of another kind does not pass as
            // the preset.
            EXPECT_EQ(result.KindWord(), VALUE_REAL) << name;
            EXPECT_EQ(result.Real(), 0) << name;
        } else if (!std::strcmp(name, "ds_map_set_pre")) {
            // Of the arguments 5, 1, 2 the map is 5, the key 1 and the value 2. The list and grid
            // set_pre forms have no such result and fall under undefined below.
            EXPECT_EQ(result.Real(), 2) << name;  // the value argument
        } else {
            EXPECT_TRUE(result.IsUndefined()) << name;
        }
    }
}

TEST_F(DsBuiltins, DestroyingAFreeEntryIsSilentOnlyForListsAndMaps) {
    Call("ds_list_create");
    Call("ds_stack_create");
    Call("ds_list_destroy", {0});
    Call("ds_stack_destroy", {0});
    EXPECT_EQ(Printed([] { Call("ds_list_destroy", {0}); }), "");
    // List 1 was never created, unlike list 0, which was created and then freed. Only the freed
    // entry is passed over in silence.
    EXPECT_TRUE(ReportsMissing(Printed([] { Call("ds_list_destroy", {1}); })));
    EXPECT_TRUE(ReportsMissing(Printed([] { Call("ds_stack_destroy", {0}); })));
}

TEST_F(DsBuiltins, VariadicAddsTakeEveryFurtherArgument) {
    Call("ds_list_create");
    // With no value after the index the call is still valid: it prints nothing, and the size of 3
    // checked below shows that it added nothing.
    EXPECT_EQ(Printed([] { Call("ds_list_add", {0}); }), "");
    Call("ds_list_add", {0, 1, "two", 3});
    EXPECT_EQ(Real("ds_list_size", {0}), 3);
    EXPECT_EQ(Call("ds_list_find_value", {0, 1}).Text(), "two");
    Call("ds_stack_create");
    Call("ds_stack_push", {0, 1, 2});
    // Values are pushed from left to right, so 2 lies on top. The queue below takes the same
    // arguments and gives 1 first, which leaves 2 as its tail.
    EXPECT_EQ(Real("ds_stack_pop", {0}), 2);
    Call("ds_queue_create");
    Call("ds_queue_enqueue", {0, 1, 2});
    EXPECT_EQ(Real("ds_queue_dequeue", {0}), 1);
    EXPECT_EQ(Real("ds_queue_tail", {0}), 2);
    EXPECT_TRUE(Call("ds_stack_top", {0}).IsUndefined() == false);
}

TEST_F(DsBuiltins, MarksAreHandedBackClearedExceptWhereAValueIsWhole) {
    Call("ds_list_create");
    // Item 0 of list 0 will hold the number 1, so this second list is what the marked item names.
    Call("ds_list_create");
    Call("ds_list_add", {0, 1, "text"});
    const Owned marked = Call("ds_list_mark_as_list", {0, 0});
    EXPECT_EQ(marked.KindWord(), VALUE_REAL);
    EXPECT_EQ(Call("ds_list_find_value", {0, 0}).KindWord(), VALUE_REAL);
    // Read straight from the pool, because the builtins hand the value back with the mark cleared.
    // A real adds no bits of its own to the kind word, so the mark stands there alone.
    EXPECT_EQ(g_DS.lists.Get(0)->GetItem(0)->kind, VALUE_MARK_LIST);
    Call("ds_list_mark_as_map", {0, 0});  // both bits now; the map bit is read first
    EXPECT_EQ(g_DS.lists.Get(0)->GetItem(0)->kind, VALUE_MARK_LIST | VALUE_MARK_MAP);
    // A string cannot name a structure: it is handed back and left unmarked.
    EXPECT_EQ(Call("ds_list_mark_as_list", {0, 1}).Text(), "text");
    EXPECT_EQ(g_DS.lists.Get(0)->GetItem(1)->kind, VALUE_STRING);
    // The list has two items, so position 9 marks nothing and gives undefined.
    EXPECT_TRUE(Call("ds_list_mark_as_list", {0, 9}).IsUndefined());
}

// Real positions of a real item are read on a quick path, everything else the general way; both
// answer by the same rules (NaN reads as 0, a real beyond int32 as no position).
TEST_F(DsBuiltins, ListFindValueReadsEveryKindOfPositionAlike) {
    Call("ds_list_create");
    Call("ds_list_add", {0, 10, "text", 30});
    Call("ds_list_mark_as_map", {0, 2});
    const double nan = std::nan("");
    // List 0 holds 10, "text" and 30. Fractions are cut off, so position 2.9 reads item 2 and list
    // 0.5 is list 0; the string "2" also reads item 2. Positions -1, 3 and 1e10 give undefined.
    // NaN has two roles: in the real column it stands for undefined, in the position column it is
    // an input that reads as 0 and so finds 10.
    const struct {
        Arg list, position;
        double real;  // NaN: undefined expected
        const char* text;
    } cases[] = {
        {0, 0, 10, nullptr},       {0, 2.9, 30, nullptr},    {0, 1, nan, "text"},      {0, "2", 30, nullptr},
        {0, -1, nan, nullptr},     {0, 3, nan, nullptr},     {0, 1e10, nan, nullptr},  {0, nan, 10, nullptr},
        {0.5, 0, 10, nullptr},     {ScriptValue::FromInt32(0), ScriptValue::FromInt64(2), 30, nullptr},
    };
    for (const auto& c : cases) {
        const Owned found = Call("ds_list_find_value", {c.list, c.position});
        const std::string at = std::to_string(c.position.v.real);
        // The text has to be tested first: its row carries NaN in the real column as well and
        // would otherwise be expected to be undefined.
        if (c.text) {
            EXPECT_EQ(found.Text(), c.text) << at;
        } else if (std::isnan(c.real)) {
            EXPECT_TRUE(found.IsUndefined()) << at;
        } else {
            EXPECT_EQ(found.KindWord(), VALUE_REAL) << at;  // the map mark left behind
            EXPECT_EQ(found.Real(), c.real) << at;
        }
    }
    EXPECT_TRUE(ReportsMissing(Printed([] { Call("ds_list_find_value", {1, 0}); })));
    EXPECT_TRUE(ReportsMissing(Printed([] { Call("ds_list_find_value", {-1, 0}); })));
    EXPECT_EQ(Real("ds_list_find_value", {0}), 10);  // a position left out reads as 0
}

TEST_F(DsBuiltins, NestingBuiltinsCheckTheirIndex) {
    Call("ds_map_create");
    Call("ds_list_create");
    // Maps and lists are numbered apart, so the first 0 is the map and the last 0 the list.
    EXPECT_EQ(Real("ds_map_add_list", {0, "l", 0}), 1);
    EXPECT_EQ(Real("ds_map_add_list", {0, "l", 0}), 0);  // key present
    // The string "0" is refused although list 0 exists, since the index has to be a number; 7 is a
    // number but names no list. Both print the message and return 0.
    for (const Arg& bad : {Arg("0"), Arg(7)}) {
        const std::string printed = Printed([&] { EXPECT_EQ(Real("ds_map_add_list", {0, "m", bad}), 0); });
        EXPECT_NE(printed.find("Invalid list index for value"), std::string::npos);
    }
    // A value kept whole from a marked item carries the mark in its kind word and is refused.
    Call("ds_list_create");
    Call("ds_list_add", {1, 0});
    Call("ds_list_mark_as_list", {1, 0});
    // Set_post returns the old item with its mark still in the kind word, whereas
    // ds_list_mark_as_list returns a cleared value. That makes it the way to get a marked value
    // into a call.
    const Owned whole = Call("ds_list_set_post", {1, 0, 0});
    EXPECT_NE(Printed([&] { Call("ds_map_add_list", {0, "w", whole}); }).find("Invalid list index"), std::string::npos);

    EXPECT_NE(Printed([] { Call("ds_map_add_map", {0, "x", 3}); }).find("Invalid map index for value"), std::string::npos);
    // A map may hold itself. The clear further down therefore meets map 0 again among its own
    // values and still has to come to an end.
    EXPECT_EQ(Real("ds_map_add_map", {0, "self", 0}), 1);
    // replace_map checks the map pool and marks a map.
    Call("ds_map_create");
    // Key "l" held a list until now and is present, so the result is 1. Key "new" is absent, and
    // the next call gives 0.
    EXPECT_EQ(Real("ds_map_replace_map", {0, "l", 1}), 1);
    EXPECT_EQ(Real("ds_map_replace_list", {0, "new", 0}), 0);
    Call("ds_map_clear", {0});
    // Map 1 was nested under "l", and clearing map 0 destroys it too. Anything nested must not be
    // used by its index after the outer map is cleared.
    EXPECT_EQ(Real("ds_exists", {1, DS_TYPE_MAP}), 0);
    EXPECT_EQ(Real("ds_exists", {0, DS_TYPE_LIST}), 0);
}

TEST_F(DsBuiltins, MapSetFormsAndSearchesAtThePrecision) {
    Call("ds_map_create");
    // Set_pre returns the value just written. Set_post returns the one it replaced, here 10 while
    // 11 is stored, but for the absent key 2 it returns the new value 12.
    EXPECT_EQ(Real("ds_map_set_pre", {0, 1, 10}), 10);
    EXPECT_EQ(Real("ds_map_set_post", {0, 1, 11}), 10);
    EXPECT_EQ(Real("ds_map_set_post", {0, 2, 12}), 12);
    // Equal within the precision, but a key is only looked for in its own hash's bucket.
    EXPECT_TRUE(Call("ds_map_find_value", {0, 1.000000001}).IsUndefined());
    EXPECT_EQ(Real("ds_map_exists", {0, 1}), 1);
    // The 0 says that the key was absent, not that nothing happened: the pair is stored all the
    // same, which is why the second call returns 1.
    EXPECT_EQ(Real("ds_map_replace", {0, 3, 1}), 0);
    EXPECT_EQ(Real("ds_map_replace", {0, 3, 2}), 1);
    EXPECT_TRUE(Call("ds_map_find_value", {0, "nope"}).IsUndefined());
    Call("ds_map_delete", {0, 3});
    // Keys 1 and 2 are left. The failed lookups above added no entries.
    EXPECT_EQ(Real("ds_map_size", {0}), 2);
    EXPECT_EQ(Real("ds_map_empty", {0}), 0);
}

TEST_F(DsBuiltins, ListSetFormsReturnWhatTheyPromise) {
    Call("ds_list_create");
    // Writing position 2 of an empty list stretches it to three items. Nothing was there before,
    // so the result is undefined, unlike the map form, which returns the new value.
    EXPECT_TRUE(Call("ds_list_set_post", {0, 2, "a"}).IsUndefined());
    EXPECT_EQ(Real("ds_list_size", {0}), 3);
    EXPECT_EQ(Call("ds_list_set_post", {0, 2, "b"}).Text(), "a");
    EXPECT_EQ(Call("ds_list_set_pre", {0, 0, "c"}).Text(), "c");
    // The list is now "c", undefined, "b". The insert gives 5, "c", undefined, "b"; the replace
    // turns "b" into 6; the delete drops "c". That leaves 6 at position 2.
    Call("ds_list_insert", {0, 0, 5});
    Call("ds_list_replace", {0, 3, 6});
    Call("ds_list_delete", {0, 1});
    EXPECT_EQ(Real("ds_list_find_index", {0, 6}), 2);
    Call("ds_list_sort", {0, 1});
    EXPECT_EQ(Real("ds_list_find_value", {0, 0}), 5);
}

TEST_F(DsBuiltins, PriorityBuiltins) {
    Call("ds_priority_create");
    // On an empty queue the deleting form gives 0 while the finding form gives undefined, so
    // callers cannot test both in the same way.
    EXPECT_EQ(Call("ds_priority_delete_min", {0}).Real(), 0);
    EXPECT_TRUE(Call("ds_priority_find_min", {0}).IsUndefined());
    Call("ds_priority_add", {0, "a", 5});
    Call("ds_priority_add", {0, "b", 1});
    // Lowering "a" from 5 to 0 puts it below "b" with 1, so the minimum is now "a", and "b" is
    // left for the last check.
    Call("ds_priority_change_priority", {0, "a", 0});
    EXPECT_EQ(Real("ds_priority_find_priority", {0, "a"}), 0);
    EXPECT_EQ(Call("ds_priority_delete_min", {0}).Text(), "a");
    EXPECT_EQ(Call("ds_priority_find_max", {0}).Text(), "b");
}

TEST_F(DsBuiltins, TextFormsThroughTheBuiltins) {
    Call("ds_stack_create");
    Call("ds_stack_create");
    Call("ds_stack_push", {0, 1, "x"});
    const Owned text = Call("ds_stack_write", {0});
    Call("ds_stack_read", {1, text});
    // Writing the second stack again and comparing the texts checks both the values and their
    // order.
    EXPECT_EQ(Call("ds_stack_write", {1}).Text(), text.Text());

    Call("ds_map_create");
    Call("ds_map_add", {0, "k", 1});
    Call("ds_map_read", {0, 5});  // not a text: the map is emptied
    EXPECT_EQ(Real("ds_map_size", {0}), 0);
    // The map is empty after the call before, so the 5 found under "k" can only come from this
    // text.
    Call("ds_map_read", {0, "1:6B:4014000000000000"});
    EXPECT_EQ(Real("ds_map_find_value", {0, "k"}), 5);

    Call("ds_list_create");
    Call("ds_list_add", {0, 1});
    Call("ds_list_read", {0, 5});  // not a text: nothing
    // Unlike the map above, a list keeps its items when it is given something that is not a text.
    EXPECT_EQ(Real("ds_list_size", {0}), 1);

    Call("ds_priority_create");
    Call("ds_priority_add", {0, "v", 2});
    const Owned p = Call("ds_priority_write", {0});
    // Emptied first, so that "v" can only come back through the text.
    Call("ds_priority_clear", {0});
    Call("ds_priority_read", {0, p, 0});
    EXPECT_EQ(Call("ds_priority_find_max", {0}).Text(), "v");
}

TEST_F(DsBuiltins, GridBuiltinsAndTheAccessorSwap) {
    EXPECT_EQ(Real("ds_grid_create", {3, 2}), 0);
    EXPECT_EQ(Real("ds_grid_width", {0}), 3);
    std::string printed = Printed([&] { EXPECT_TRUE(Call("ds_grid_get", {0, 3, 0}).IsUndefined()); });
    // A failed read is reported in the same words as a failed write.
    EXPECT_EQ(printed, "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n");
    // Cell (1,1) is set to 4, then to 5 with the old 4 returned, then 5 + 1 = 6 and 6 * 2 = 12.
    // The other cells are still 0, so the sum over the grid is 12 as well.
    EXPECT_EQ(Real("ds_grid_set_pre", {0, 1, 1, 4}), 4);
    EXPECT_EQ(Real("ds_grid_set_post", {0, 1, 1, 5}), 4);
    Call("ds_grid_add", {0, 1, 1, 1});
    Call("ds_grid_multiply", {0, 1, 1, 2});
    EXPECT_EQ(Real("ds_grid_get", {0, 1, 1}), 12);
    EXPECT_EQ(Real("ds_grid_get_sum", {0, 0, 0, 2, 1}), 12);
    EXPECT_EQ(Real("ds_grid_value_x", {0, 0, 0, 2, 1, 12}), 1);
    // No cell holds 99, and a failed search gives -1, which is never a valid row.
    EXPECT_EQ(Real("ds_grid_value_y", {0, 0, 0, 2, 1, 99}), -1);
    // A radius of 0.5 around (1,1) reaches that cell alone.
    EXPECT_EQ(Real("ds_grid_value_disk_exists", {0, 1, 1, 0.5, 12}), 1);

    // With the accessors switched to the quiet form, a cell outside the grid or a missing grid
    // gives no message. Reads still return undefined, and valid cells work as before.
    DS_SetGridAccessors(false);
    printed = Printed([&] {
        EXPECT_TRUE(Call("ds_grid_get", {0, 3, 0}).IsUndefined());
        Call("ds_grid_set", {0, -1, 9, 1});
        Call("ds_grid_set", {7, 0, 0, 1});  // a grid that does not exist: ignored
    });
    EXPECT_EQ(printed, "");
    Call("ds_grid_set", {0, 2, 1, 3});
    EXPECT_EQ(Real("ds_grid_get", {0, 2, 1}), 3);
    DS_SetGridAccessors(true);
    EXPECT_NE(Printed([] { Call("ds_grid_get", {0, 3, 0}); }), "");

    Call("ds_grid_create", {1, 1});
    Call("ds_grid_copy", {1, 0});
    Call("ds_grid_copy", {1, 1});
    // Grid 1 began as 1 x 1, so cell (1,1) exists only because the copy took over the size of grid
    // 0. Copying it onto itself afterwards lost nothing.
    EXPECT_EQ(Real("ds_grid_get", {1, 1, 1}), 12);
    // The builtin raises a runtime error for a side of 0 and leaves the grid as it was, so the
    // height is still 2.
    Call("ds_grid_resize", {1, 0, 4});
    EXPECT_TRUE(Runtime_Error_Flag());
    EXPECT_NE(Runtime_Error_Text().find("Can not resize a grid with a dimension of <=0"), std::string::npos);
    EXPECT_EQ(Real("ds_grid_height", {1}), 2);
}

TEST_F(DsBuiltins, NativeHelpers) {
    const int32_t list = DS_CreateList();
    const int32_t map = DS_CreateMap();
    DS_MapAddInt(map, "i", 3);
    DS_MapAddDouble(map, "d", 2.5);
    // 1 << 40 does not fit in 32 bits, and the kind check below makes sure that it is stored as an
    // int64 rather than a real.
    DS_MapAddInt64(map, "l", 1LL << 40);
    DS_MapAddString(map, "s", "text");
    DS_MapAddList(map, "list", list);
    EXPECT_EQ(Real("ds_map_size", {map}), 5);
    EXPECT_EQ(Call("ds_map_find_value", {map, "l"}).Kind(), VALUE_INT64);
    EXPECT_TRUE(ReportsMissing(Printed([] { DS_MapAddInt(9, "x", 1); })));

    const int32_t outer = DS_CreateList();
    DS_ListAddMap(outer, map);
    DS_ListAddInt64(outer, 7);
    // Clearing releases through two levels: the outer list takes the map with it, and the map
    // takes its list.
    DS_ListClear(outer);
    EXPECT_EQ(Real("ds_exists", {map, DS_TYPE_MAP}), 0);
    EXPECT_EQ(Real("ds_exists", {list, DS_TYPE_LIST}), 0);

    Call("ds_queue_create");
    Call("ds_queue_enqueue", {0, "q"});
    EXPECT_EQ(DS_QueueSize(0), 1);
    // The native size call answers 0 for a bad index without a message, whereas ds_queue_size
    // reports it.
    EXPECT_EQ(Printed([] { EXPECT_EQ(DS_QueueSize(-1), 0); }), "");
    Owned out;
    DS_QueueDequeue(0, out.value);
    EXPECT_EQ(out.Text(), "q");
    // Stacks and grids still start at 0, however many lists, maps and queues exist by now.
    EXPECT_EQ(DS_CreateStack(), 0);
    EXPECT_EQ(DS_CreateGrid(2, 2), 0);
}

}  // namespace
}  // namespace dstest
