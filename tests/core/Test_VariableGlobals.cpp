/*
 * Checks that saving the globals and their flags and loading them again restores the same state,
 * and that a refused record leaves that state alone. The fixture fills a global object and the
 * flags, Save and Load pass byte vectors through a writer and a reader, and Scramble replaces the
 * live values in between, so a load that did nothing would be noticed. All of this works on shared
 * state: the global object, the expected variable count and the flags.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Test_VariableSupport.h"
#include "common/Test_RecordBytes.h"

namespace {
using namespace variabletest;

// Stores the value low byte first, so -5 becomes FB FF FF FF; the cast to unsigned keeps the sign
// out of the shifts.
void PutS32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + size_t(k)] = uint8_t(uint32_t(value) >> (8 * k));
}

class VariableGlobals : public VariableTest {
protected:
    // Three globals: a real, a string and a 2x2 array holding a string; flags 0 and 9999 set.
    VariableGlobals() {
        ImageCounts_SetGlobalVariableCount(3);
        QxObjectBase* global = MakeGlobalObject(3);
        *global->GetSlot(0) = Real(2.5);
        global->GetSlot(1)->InitString("hello");
        ScriptValue& array = *global->GetSlot(2);
        ScriptValue item = Text("inner");
        ScriptValue_SetElement(array, Real(1), 0);
        // Row 1, column 1: the far corner of the 2x2 array.
        ScriptValue_SetElement(array, item, ARRAY_ROW_STRIDE + 1);
        item.FreePayload();
        // The reset has to come first, since it would clear the two flags set after it.
        Variable_ResetFlags();
        Variable_SetGlobalFlag(100000, 1);
        Variable_SetGlobalFlag(109999, 1);
    }

    static std::vector<uint8_t> Save() {
        qxtest::RecordBytes writer;
        Variable_SaveGlobals(writer);
        return writer.bytes;
    }

    static bool Load(const std::vector<uint8_t>& bytes) {
        qxtest::RecordBytes reader(bytes);
        return Variable_LoadGlobals(reader);
    }

    // Overwrites every global and flag, so a load has something to restore.
    static void Scramble() {
        for (int32_t slot = 0; slot < 3; ++slot) {
            ScriptValue& v = *GlobalVariableObject->GetSlot(slot);
            v.FreePayload();
            v = Real(-1);
        }
        Variable_ResetFlags();
    }
};

TEST_F(VariableGlobals, RecordRoundTripsByteForByte) {
    const std::vector<uint8_t> saved = Save();
    // count, three value records, the flag count and 10000 flags
    EXPECT_EQ(saved.size() % 4, 0u);
    Scramble();
    ASSERT_TRUE(Load(saved));
    // Comparing a second save covers the whole record; the checks below then pin down single
    // values.
    EXPECT_EQ(Save(), saved);

    EXPECT_EQ(GlobalVariableObject->GetSlot(0)->real, 2.5);
    EXPECT_STREQ(GlobalVariableObject->GetSlot(1)->GetText(), "hello");
    ScriptValue& array = *GlobalVariableObject->GetSlot(2);
    ASSERT_EQ(array.Kind(), VALUE_ARRAY);
    EXPECT_EQ(array.arr->owner, &array);  // the slot owns the array it was handed
    EXPECT_EQ(Variable_GetGlobalFlag(100000), 1);
    EXPECT_EQ(Variable_GetGlobalFlag(100001), 0);
    EXPECT_EQ(Variable_GetGlobalFlag(109999), 1);
    EXPECT_EQ(Variable_GetGlobalFlag(110000), 0);  // outside the array
    EXPECT_EQ(Variable_GetGlobalFlag(99999), 0);
}

TEST_F(VariableGlobals, FlagWordsAndSizes) {
    // A record with no flags frees the array; nonzero words load as 1.
    std::vector<uint8_t> saved = Save();
    // Counted from the end, so the lengths of the value records don't matter: one count word and
    // 10000 flag words make 40004 bytes.
    const size_t flagsAt = saved.size() - 4 * (VARIABLE_FLAG_COUNT + 1);
    std::vector<uint8_t> none(saved.begin(), saved.begin() + long(flagsAt));
    none.resize(flagsAt + 4, 0);
    ASSERT_TRUE(Load(none));
    EXPECT_EQ(Variable_GetGlobalFlag(100000), 0);
    Variable_SetGlobalFlag(100000, 1);  // no array: ignored
    EXPECT_EQ(Variable_GetGlobalFlag(100000), 0);

    std::vector<uint8_t> two(saved.begin(), saved.begin() + long(flagsAt));
    two.resize(flagsAt + 12, 0);
    // The 12 bytes now hold a count of 2, a first flag word of 0 and a second of -5, so only id
    // 100001 reads as 1.
    PutS32(two, flagsAt, 2);
    PutS32(two, flagsAt + 8, -5);
    ASSERT_TRUE(Load(two));
    EXPECT_EQ(Variable_GetGlobalFlag(100000), 0);
    EXPECT_EQ(Variable_GetGlobalFlag(100001), 1);
    EXPECT_EQ(Variable_GetGlobalFlag(100002), 0);
}

TEST_F(VariableGlobals, DamagedRecordsChangeNothing) {
    const std::vector<uint8_t> saved = Save();
    const size_t flagsAt = saved.size() - 4 * (VARIABLE_FLAG_COUNT + 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = saved;
        PutS32(b, 0, 4);
        cases.push_back({"count differs", b, "Save game format has changed"});
    }
    cases.push_back({"truncated in a value", std::vector<uint8_t>(saved.begin(), saved.begin() + 20), ""});
    {
        std::vector<uint8_t> b = saved;
        PutS32(b, flagsAt, -1);
        cases.push_back({"negative flag count", b, ""});
    }
    {
        std::vector<uint8_t> b = saved;
        PutS32(b, flagsAt, VARIABLE_FLAG_COUNT + 1);
        // One more flag word matches the raised count, so the refusal comes from the array's limit
        // and not from missing bytes.
        b.resize(b.size() + 4, 0);
        cases.push_back({"more flags than the array", b, ""});
    }
    {
        // The count still says 10000, but only 9999 flag words follow.
        std::vector<uint8_t> b(saved.begin(), saved.end() - 4);
        cases.push_back({"flags beyond the bytes", b, ""});
    }
    cases.push_back({"empty", {}, ""});

    for (const Case& c : cases) {
        Scramble();
        // This flag and the -1 values mark the state before the load. Damage in the flag block
        // lies behind intact value records, so a load must hold back its changes until the whole
        // record is accepted.
        Variable_SetGlobalFlag(100005, 1);
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_EQ(TakeError(), c.message) << c.what;
        for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(GlobalVariableObject->GetSlot(slot)->real, -1) << c.what;
        EXPECT_EQ(Variable_GetGlobalFlag(100005), 1) << c.what;
    }
}

TEST_F(VariableGlobals, WithoutAGlobalObjectNothingLoads) {
    const std::vector<uint8_t> saved = Save();
    GlobalVariableObject = nullptr;
    EXPECT_FALSE(Load(saved));
    const std::vector<uint8_t> blank = Save();  // undefined records in place of the slots
    ImageCounts_SetGlobalVariableCount(0);
    EXPECT_NE(blank, saved);
    // A variable count of 0 and a flag count of 0: with no slots to fill, the load succeeds
    // without a global object.
    EXPECT_TRUE(Load(std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
