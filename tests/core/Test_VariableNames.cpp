/*
 * Tests how variable names map to ids and back. A builtin's id is its position in the registry,
 * while user ids start at 100000 and add a position or slot. User names come from three sources: a
 * list that grows on demand, global and instance tables sized up front and filled slot by slot,
 * and lists of locals per code unit read from a binary record. Looking up a name from an id then
 * depends on the scope, and for locals also on the code unit. The registry and tables are shared
 * state, so the fixture empties them around each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Variable_BuiltIn.h"
#include "core/Variable_Names.h"

namespace {

// The tests here never look at what these two return; what counts is whether a setter was passed
// at all.
bool GetNothing(CInstance*, int32_t, ScriptValue*) { return false; }
bool SetNothing(CInstance*, int32_t, ScriptValue*) { return true; }

class VariableNames : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing before the test as well as after it matters because ids are positions: one
        // leftover entry would move "x" away from 0.
        Variable_BuiltIn_Free();
        Code_Variable_FreeTables();
    }
    void TearDown() override {
        Variable_BuiltIn_Free();
        Code_Variable_FreeTables();
    }
};

TEST_F(VariableNames, BuiltinRegistry) {
    Variable_BuiltIn_Add("x", GetNothing, SetNothing);
    Variable_BuiltIn_Add("argument_count", GetNothing, nullptr);
    Variable_BuiltIn_Add("x", GetNothing, nullptr);  // a duplicate is never found
    // The duplicate still takes position 2 and counts, but a search stops at the first "x", which
    // is why position 0 keeps its setter below.
    EXPECT_EQ(Variable_BuiltIn_Count(), 3);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("argument_count"), 1);
    EXPECT_EQ(Variable_BuiltIn_Find("X"), -1);
    EXPECT_EQ(Variable_BuiltIn_Find(nullptr), -1);
    EXPECT_EQ(Variable_BuiltIn_Entry(0)->settable, 1);
    EXPECT_EQ(Variable_BuiltIn_Entry(1)->settable, 0);  // settable exactly when a setter is given
    EXPECT_STREQ(Variable_BuiltIn_GetName(1), "argument_count");
    EXPECT_STREQ(Variable_BuiltIn_GetName(3), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    EXPECT_EQ(Variable_BuiltIn_Entry(3), nullptr);
}

TEST_F(VariableNames, BuiltinRegistryRefusesThe501st) {
    std::vector<std::string> names;
    // The loop includes the limit itself, so it builds one name too many. All names exist before
    // the first is registered, so the vector no longer grows and the c_str() pointers passed on
    // stay valid.
    for (int32_t k = 0; k <= BUILTIN_VARIABLE_MAX; ++k) names.push_back("v" + std::to_string(k));
    for (const std::string& name : names) Variable_BuiltIn_Add(name.c_str(), GetNothing, nullptr);
    EXPECT_EQ(Variable_BuiltIn_Count(), BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(Variable_BuiltIn_Find("v499"), 499);
    EXPECT_EQ(Variable_BuiltIn_Find("v500"), -1);
}

TEST_F(VariableNames, OlderNameListGivesIdsByPosition) {
    Variable_BuiltIn_Add("room", GetNothing, nullptr);
    // Builtins are searched first; a name that isn't one is appended to the list and gets 100000
    // plus its position.
    EXPECT_EQ(Code_Variable_FindOrAdd("room"), 0);
    EXPECT_EQ(Code_Variable_FindOrAdd("score_total"), 100000);
    EXPECT_EQ(Code_Variable_FindOrAdd("lives_left"), 100001);
    EXPECT_EQ(Code_Variable_AddGlobalName("score_total"), 100000);  // not appended twice
    EXPECT_EQ(Code_Variable_FindGlobalName("lives_left"), 100001);
    EXPECT_EQ(Code_Variable_FindGlobalName("room"), -1);
    const char* first = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, 100000);
    for (int32_t k = 0; k < 100; ++k) Code_Variable_AddGlobalName(("grow" + std::to_string(k)).c_str());
    EXPECT_STREQ(first, "score_total");  // names handed out stay valid as the list grows
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -3, 100001), "lives_left");  // the scope does not matter
    // The list holds 2 + 100 names with ids 100000 to 100101, so this is the first id past its
    // end.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, 100000 + 102), "<unknown variable>");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, 0), "room");
}

TEST_F(VariableNames, DefineFillsTheScopedTables) {
    Variable_BuiltIn_Add("x", GetNothing, SetNothing);
    Code_Variable_AllocTables(3, 2);
    struct Case {
        const char* name;
        int32_t scope;
        int32_t slot;
        int32_t id;
    };
    // The builtin scope ignores the slot and looks up the name. The other scopes return 100000 +
    // slot, so global slot 2 gives 100002. Locals have no table to bound them, only the highest
    // user id, and that limit must be tested without adding 100000 to INT32_MAX, which would
    // overflow.
    const Case cases[] = {
        {"x", VARIABLE_SCOPE_BUILTIN, 7, 0},
        {"nope", VARIABLE_SCOPE_BUILTIN, 7, -1},
        {"score", VARIABLE_SCOPE_GLOBAL, 2, 100002},
        {"speed_max", VARIABLE_SCOPE_INSTANCE, 1, 100001},
        {"tmp", VARIABLE_SCOPE_LOCAL, 40, 100040},  // stored nowhere
        {"bad", VARIABLE_SCOPE_GLOBAL, 3, -1},      // beyond the table: damaged record
        {"bad", VARIABLE_SCOPE_INSTANCE, -1, -1},
        {"bad", VARIABLE_SCOPE_LOCAL, -5, -1},
        {"last", VARIABLE_SCOPE_LOCAL, VARIABLE_ID_USER_MAX - VARIABLE_ID_USER, VARIABLE_ID_USER_MAX},
        {"bad", VARIABLE_SCOPE_LOCAL, VARIABLE_ID_USER_MAX - VARIABLE_ID_USER + 1, -1},  // no id holds it
        {"bad", VARIABLE_SCOPE_LOCAL, INT32_MAX, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Code_Variable_Define(c.name, c.scope, c.slot), c.id) << c.name;

    // These searches return the slot, not the id, and each looks in its own table only.
    EXPECT_EQ(Code_Variable_FindGlobalSlot("score"), 2);
    EXPECT_EQ(Code_Variable_FindGlobalSlot("speed_max"), -1);
    EXPECT_EQ(Code_Variable_FindInstanceSlot("speed_max"), 1);
    // Instance slot 0 was never defined, so an empty name would match it if empty entries were
    // compared.
    EXPECT_EQ(Code_Variable_FindInstanceSlot(""), -1);  // empty entries are skipped
    EXPECT_EQ(Code_Variable_FindGlobalSlot("tmp"), -1);
}

// A "FUNC" tail: count, then per code unit {n, name} and n records {first, name}.
struct ImageFixture {
    std::vector<uint8_t> image;
    std::vector<uint8_t> record;

    // Returns where the text starts, taken before the append; the terminating NUL is part of the
    // stored text.
    uint32_t AddText(const std::string& text) {
        const uint32_t offset = uint32_t(image.size());
        image.insert(image.end(), text.begin(), text.end());
        image.push_back(0);
        return offset;
    }
    void Word(uint32_t w) {
        for (int k = 0; k < 4; ++k) record.push_back(uint8_t(w >> (8 * k)));
    }
    // With "code" and {"a", "b"} behind a 4-byte image, this writes the words 2, 4, 0, 9, 1, 11:
    // the number of locals, the name's offset, then an index and a name offset for each local.
    void Unit(const std::string& code, const std::vector<std::string>& locals) {
        Word(uint32_t(locals.size()));
        Word(AddText(code));
        for (size_t k = 0; k < locals.size(); ++k) {
            Word(uint32_t(k));
            Word(AddText(locals[k]));
        }
    }
    bool Load() { return Code_Variable_LoadScopes(record.data(), uint32_t(record.size()), image.data(), uint32_t(image.size())); }
};

TEST_F(VariableNames, NamesByScope) {
    Variable_BuiltIn_Add("image_index", GetNothing, SetNothing);
    Code_Variable_AllocTables(2, 2);
    Code_Variable_Define("score", VARIABLE_SCOPE_GLOBAL, 0);
    Code_Variable_Define("word", VARIABLE_SCOPE_INSTANCE, 1);
    ImageFixture f;
    f.image = {'F', 'O', 'R', 'M'};
    // Must equal the number of Unit calls that follow, as the loader takes the number of units
    // from this word.
    f.Word(2);
    f.Unit("gml_Object_obj_a_Step_0", {"i", "letter"});
    f.Unit("gml_Script_scr_b", {"count"});
    ASSERT_TRUE(f.Load());

    struct Case {
        const char* code;
        int32_t scope;
        int32_t id;
        const char* name;
    };
    // The same id means different things by scope: 100001 is the empty global slot 1, the instance
    // variable "word", or the second local of a code unit. Scopes -7 and -12 need the code unit's
    // name, and an index past that unit's own locals is unknown.
    const Case cases[] = {
        {nullptr, -5, 100000, "score"},
        {nullptr, -5, 100001, ""},  // an empty slot has no name
        {nullptr, -5, 100002, "<unknown variable>"},
        {nullptr, -1, 100001, "word"},
        {nullptr, -9, 100001, "word"},
        {nullptr, -11, 100001, "word"},
        {nullptr, 100123, 100001, "word"},  // an instance id as scope
        {nullptr, -3, 100001, "<unknown variable>"},
        {nullptr, -6, 100001, "<unknown variable>"},
        {"gml_Object_obj_a_Step_0", -7, 100001, "letter"},
        {"gml_Script_scr_b", -12, 100000, "count"},
        {"gml_Script_scr_b", -7, 100001, "<unknown variable>"},
        {"gml_Script_other", -7, 100000, "<unknown variable>"},
        {nullptr, -7, 100000, "<unknown variable>"},
        {nullptr, -5, 0, "image_index"},  // below 100000: builtin names
        {nullptr, -5, 5, "<unknown built-in variable>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Code_Variable_GetName(c.code, c.scope, c.id), c.name) << c.scope << " " << c.id;
    }
    EXPECT_STREQ(Code_Variable_GetUserName(nullptr, -5, 100000), "score");
}

TEST_F(VariableNames, DamagedScopeRecordsAreRefused) {
    // Both tables have no slots, so the name "b" checked below can come only from the loaded unit
    // lists.
    Code_Variable_AllocTables(0, 0);
    auto good = [] {
        ImageFixture f;
        f.image = {'F', 'O', 'R', 'M'};
        f.Word(1);
        f.Unit("code", {"a", "b"});
        return f;
    };
    ImageFixture loaded = good();
    ASSERT_TRUE(loaded.Load());

    std::vector<ImageFixture> damaged;
    ImageFixture truncated = good();
    truncated.record.pop_back();
    damaged.push_back(truncated);
    ImageFixture hugeCount = good();
    // Bytes 4 to 7 now read 0x7F0000FF, far more locals than the 28-byte record has room for.
    hugeCount.record[4] = 0xFF, hugeCount.record[7] = 0x7F;  // n of the first unit
    damaged.push_back(hugeCount);
    ImageFixture outside = good();
    // Offset 240 in an image of 13 bytes.
    outside.record[8] = 0xF0;  // the code name's offset points past the image
    damaged.push_back(outside);
    ImageFixture unterminated = good();
    // The offset of "b" is still inside the image, so only a search for the terminator can find
    // this damage.
    unterminated.image.pop_back();  // the last name loses its NUL
    damaged.push_back(unterminated);
    ImageFixture moreUnits = good();
    // Two units are announced, but the record ends after the first.
    moreUnits.record[0] = 2;
    damaged.push_back(moreUnits);

    for (size_t k = 0; k < damaged.size(); ++k) {
        EXPECT_FALSE(damaged[k].Load()) << k;
        // Each refused load must leave the earlier lists in place, so nothing may be replaced
        // before the whole record has been checked.
        EXPECT_STREQ(Code_Variable_GetName("code", -7, 100001), "b") << k;  // the loaded lists stay
    }
    EXPECT_FALSE(Code_Variable_LoadScopes(nullptr, 0, nullptr, 0));
}

}  // namespace
