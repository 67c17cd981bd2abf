// The script table: the "SCPT" and "GLOB" chunks, binding, and Script_Perform's arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/TestGame_Code.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Function_Lookup.h"
#include "core/Options_Runner.h"
#include "core/Script_Table.h"
#include "image/Image_Reader.h"
#include "image/Script_Chunks.h"

namespace {

// A data image laid out by hand, so that every offset of a damaged chunk can be chosen.
class Image {
public:
    Image() : bytes_(8, 0) {}  // room for the container header

    // A string reference: u32 length, the text, NUL.
    uint32_t String(const std::string& text) {
        // The length does not count the NUL, and the returned reference points at the text behind
        // it. For "scr_a" in a new image the length is at 8, the text at 12, and zeros fill up to
        // 20, so the next word is aligned.
        Word(uint32_t(text.size()));
        const auto ref = uint32_t(bytes_.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
        return ref;
    }
    // A run of words; returns the offset of the first.
    uint32_t Words(std::initializer_list<uint32_t> words) {
        const auto at = uint32_t(bytes_.size());
        for (uint32_t w : words) Word(w);
        return at;
    }
    uint32_t Size() const { return uint32_t(bytes_.size()); }

    // Runs a chunk reader on the body from `at` to the image's end (or `length` bytes of it), as
    // the loader's chunk pass does; the fault it recorded, empty when none.
    std::string Read(void (*read)(ImageReader&), uint32_t at, uint32_t length = UINT32_MAX) {
        ImageFault fault;
        ImageReader image(bytes_.data(), Size(), fault);
        ImageReader body = image.View(at, length == UINT32_MAX ? Size() - at : length, "chunk");
        read(body);
        return fault.text;
    }

private:
    // Writes the lowest byte first, whatever the byte order of the machine.
    void Word(uint32_t w) {
        for (int k = 0; k < 4; ++k) bytes_.push_back(uint8_t(w >> (8 * k)));
    }
    std::vector<uint8_t> bytes_;
};

// The test game supplies link information, so scripts count as compiled unless a test passes null
// to Code_SetLinkInfo.
class Scripts : public testing::Test {
protected:
    void SetUp() override { g_Options.errorDialogs = false; }

    testgame::Session game_;
};

TEST_F(Scripts, LoadKeepsNamesCodeIndicesAndEmptySlots) {
    Image image;
    const uint32_t a = image.String("scr_a");
    const uint32_t b = image.String("scr_b");
    const uint32_t r0 = image.Words({a, 4});
    const uint32_t r2 = image.Words({b, 7});
    const uint32_t r3 = image.Words({a, 2});
    const uint32_t r4 = image.Words({0, 1});
    // A script chunk is a count followed by one record offset per slot, where offset 0 means an
    // empty slot. A record is a name reference and, with compiled code, a code index.
    const uint32_t body = image.Words({5, r0, 0, r2, r3, r4});

    ASSERT_EQ(image.Read(Script_Load, body), "");
    EXPECT_EQ(Script_Count(), 5);
    EXPECT_TRUE(Script_Exists(0));
    // The empty slot still counts in Script_Count, so the scripts behind it keep their indices.
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_EQ(Script_Get(1), nullptr);
    EXPECT_EQ(Script_Get(2)->m_codeIndex, 7);
    EXPECT_STREQ(Script_Get(2)->GetText(), "");  // held as a code index: no text
    EXPECT_STREQ(Script_Get(2)->m_pName, "scr_b");

    EXPECT_STREQ(Script_GetName(0), "scr_a");
    // Slot 4 exists with name reference 0, so its name is empty; "<undefined>" is kept for slots
    // that do not exist.
    EXPECT_STREQ(Script_GetName(4), "");
    for (int32_t missing : {-1, 1, 5}) EXPECT_STREQ(Script_GetName(missing), "<undefined>") << missing;

    // Slots 0 and 3 share this name, and the later one wins.
    EXPECT_EQ(Script_Find("scr_a"), 3);  // the last slot of the name
    EXPECT_EQ(Script_Find("scr_b"), 2);
    EXPECT_EQ(Script_Find("SCR_A"), -1);
    // An empty name finds nothing, although slot 4 has one.
    EXPECT_EQ(Script_Find(""), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
}

TEST_F(Scripts, WithoutCodeEachScriptKeepsItsTextAndCannotBeBound) {
    Code_SetLinkInfo(nullptr);  // bytecode
    Image image;
    const uint32_t name = image.String("scr_text");
    const uint32_t text = image.String("return argument0;");
    // Without link information the second word of a record refers to the script's text instead of
    // being a code index.
    const uint32_t record = image.Words({name, text});
    const uint32_t body = image.Words({1, record});
    ASSERT_EQ(image.Read(Script_Load, body), "");
    EXPECT_STREQ(Script_Get(0)->GetText(), "return argument0;");
    EXPECT_EQ(Script_Get(0)->m_codeIndex, -1);

    // The last error text becomes the second line of the compilation error that Script_Prepare
    // prints.
    Error_SetLast("no code chunk");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Script_Prepare());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR!!! :: COMPILATION ERROR in Script: scr_text\nno code chunk\n");
    EXPECT_TRUE(Error_Aborted());
}

TEST_F(Scripts, DamagedChunksAreRefusedWithAnEmptyTable) {
    Image image;
    const uint32_t name = image.String("scr_a");
    const uint32_t good = image.Words({name, 0});
    // The size is taken before this record is added. The later records and the case's body add far
    // fewer than 100 bytes, so the reference stays outside the image.
    const uint32_t badName = image.Words({image.Size() + 100, 0});
    // A length is read from the four bytes before the text. Moved on by 2, those are the two upper
    // bytes of the real length, both 0, and the letters 's' and 'c', which give 0x63730000, far
    // beyond the image.
    const uint32_t shortName = image.Words({name + 2, 0});  // its length word runs past its NUL
    const uint32_t badText = image.Words({name, image.Size() + 100});
    // The body {1, nearEnd} ends the image, so a record there has only its first word.
    const uint32_t nearEnd = image.Size() + 4;
    struct Case {
        const char* what;
        std::vector<uint32_t> body;
        bool compiled;
        const char* fault;
    };
    // In the first case three offsets need 12 bytes while only 8 follow the count. The text case
    // runs without link information, because otherwise its second word would be taken as a code
    // index and not followed.
    const std::vector<Case> cases = {
        {"count beyond the body", {3, good, good}, true, "script records: 3 records of 4 bytes"},
        {"record outside the image", {2, good, 0xFFFFFF00}, true, "script record: 8 bytes at offset 4294967040"},
        {"record cut by the image's end", {1, nearEnd}, true, "script record: 8 bytes at offset"},
        {"name outside the image", {1, badName}, true, "its name at"},
        {"name without its NUL", {1, shortName}, true, "its name at"},
        {"text outside the image", {1, badText}, false, "its text at"},
    };
    for (const Case& c : cases) {
        Code_SetLinkInfo(c.compiled ? &testgame::LinkInfo() : nullptr);
        FunctionLookup_SetScripts({"left_over"});
        // Each case adds its body to a fresh copy; `nearEnd` is right only if the body directly
        // follows the shared records.
        Image copy = image;
        const uint32_t body = copy.Size();
        for (uint32_t w : c.body) copy.Words({w});
        EXPECT_NE(copy.Read(Script_Load, body).find(c.fault), std::string::npos) << c.what;
        EXPECT_EQ(Script_Count(), 0) << c.what;
    }
    Image tiny = image;
    const uint32_t body = tiny.Words({1});
    // Three bytes cannot hold even the count.
    EXPECT_NE(tiny.Read(Script_Load, body, 3), "");
    EXPECT_EQ(Script_Count(), 0);
}

TEST_F(Scripts, GlobalInitialisationCodeRunsOnceWhenPrepared) {
    Image image;
    // This chunk is a count and then code indices, with no records in between.
    const uint32_t body = image.Words({1, testgame::kObjInit});
    ASSERT_EQ(image.Read(Script_LoadGlobalInit, body), "");
    EXPECT_TRUE(Script_Prepare());
    EXPECT_EQ(testgame::GameLog().initRuns, 1);

    // Seven bytes hold the count but only three of the entry's four, so the list is refused and
    // the next Script_Prepare has nothing to run.
    EXPECT_NE(image.Read(Script_LoadGlobalInit, body, 7).find("global initialisation list: 1 records of 4 bytes"),
              std::string::npos);
    EXPECT_TRUE(Script_Prepare());
    EXPECT_EQ(testgame::GameLog().initRuns, 1);
}

TEST_F(Scripts, OnlyScriptRoutinesBind) {
    // The indices stand for a routine that belongs to an object and not a script, one past the
    // last routine, and no routine at all.
    for (int32_t index : {int32_t(testgame::kObjStep), int32_t(testgame::kCodeCount), -1}) {
        // Clears what the round before left behind. No error text is set afterwards, so the second
        // line of the message is empty, unlike in the test with the missing code chunk.
        Runtime_Error_Reset();
        const ScriptRecord record{true, "scr_bad", index, nullptr};
        Script_LoadRecords({&record, 1});
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Script_Prepare()) << index;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: COMPILATION ERROR in Script: scr_bad\n\n");
    }
}

// Values for a holder: reals and one string that the script shares.
struct Holder {
    // All slots start as undefined, so a slot that a test never fills can still be released.
    explicit Holder(int32_t slots) : values(size_t(slots), ScriptValue::OfKind(VALUE_UNDEFINED)) {}
    // Frees what a run did not consume, such as the string kept when the script is missing.
    ~Holder() {
        for (ScriptValue& v : values) v.FreePayload();
    }
    // The result points into `values`, so the holder must outlive it and must not be resized. The
    // count may be smaller than the number of slots, which leaves room for the script to write.
    ScriptArguments Arguments(int32_t count) { return ScriptArguments{values.data(), count, int32_t(values.size())}; }
    std::vector<ScriptValue> values;
};

TEST_F(Scripts, PerformConsumesTheArgumentsAndRestoresTheCallers) {
    ScopedValue text;
    text->InitString("7");
    Holder holder(4);
    holder.values[0] = ScriptValue::FromReal(1.5);
    // Assign shares the string, so with slot 3 it has three owners before the call.
    holder.values[1].Assign(*text);
    holder.values[3].Assign(*text);  // a slot past the count that the script may have written
    ScriptArguments arguments = holder.Arguments(2);
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));

    EXPECT_TRUE(Script_Perform(testgame::kScrSum, nullptr, nullptr, 2, *result, &arguments));
    // The string "7" is taken as a number: 1.5 + 7.
    EXPECT_EQ(result->real, 8.5);
    EXPECT_EQ(testgame::GameLog().argumentCounts, std::vector<int32_t>{2});
    // All four slots are released, not just the two that were counted; otherwise the string in
    // slot 3 would keep its reference.
    for (const ScriptValue& v : holder.values) EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(text->str->refCount, 1);
    EXPECT_EQ(Script_CurrentArguments().values, nullptr);
    EXPECT_EQ(Script_CurrentArguments().count, 0);

    // A count beyond the holder reads only what the holder has; no holder, no arguments.
    Holder two(2);
    ScriptArguments short_ = two.Arguments(2);
    EXPECT_TRUE(Script_Perform(testgame::kScrSum, nullptr, nullptr, 9, *result, &short_));
    EXPECT_TRUE(Script_Perform(testgame::kScrSum, nullptr, nullptr, 3, *result, nullptr));
    // The count of 9 was cut to the two slots present, and the null holder gave 0 in spite of the
    // count of 3.
    EXPECT_EQ(testgame::GameLog().argumentCounts, (std::vector<int32_t>{2, 2, 0}));
}

TEST_F(Scripts, PerformOnAMissingScriptRunsNothingAndKeepsTheArguments) {
    Holder holder(1);
    holder.values[0].InitString("kept");
    ScriptArguments arguments = holder.Arguments(1);
    // A starting value of 5 shows that a failed call leaves the result untouched.
    ScopedValue result(ScriptValue::FromReal(5));
    // Below the table, one past its end and far beyond it.
    for (int32_t index : {-1, int32_t(testgame::kScriptCount), 1000}) {
        EXPECT_FALSE(Script_Perform(index, nullptr, nullptr, 1, *result, &arguments)) << index;
    }
    EXPECT_STREQ(holder.values[0].GetText(), "kept");
    EXPECT_EQ(result->real, 5);
}

TEST_F(Scripts, NestedCallsSeeTheirOwnArgumentsAndTheCallersComeBack) {
    Holder holder(2);
    holder.values[0] = ScriptValue::FromReal(7);
    holder.values[1] = ScriptValue::FromReal(8);
    ScriptArguments arguments = holder.Arguments(2);
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    EXPECT_TRUE(Script_Perform(testgame::kScrNested, nullptr, nullptr, 2, *result, &arguments));
    EXPECT_EQ(result->real, 13);  // 1 + 2 + 3 + argument0
    // Only the inner script logs its count, which is the 3 it was given and not the outer script's
    // 2.
    EXPECT_EQ(testgame::GameLog().argumentCounts, std::vector<int32_t>{3});
    ASSERT_EQ(testgame::GameLog().nestedAfter.size(), 2u);
    // What the outer script sees after the inner call: its own count of 2 again, and its argument0
    // of 7.
    EXPECT_EQ(testgame::GameLog().nestedAfter[0].real, 2);
    EXPECT_EQ(testgame::GameLog().nestedAfter[1].real, 7);
}

TEST_F(Scripts, ArgumentSlotsTheCallerDidNotProvideAreRefused) {
    Runtime_Error_SetCapture(true);
    // The lookup returns null and records the error instead of touching memory.
    EXPECT_EQ(Script_ArgumentSlotForWrite(0), nullptr);  // no script runs
    EXPECT_EQ(Runtime_Error_Text(), "illegal access of argument, argument is not provided to script");

    struct Case {
        int32_t slot;
        int32_t slots;
        bool written;
    };
    // The limit is the number of slots, not the number of arguments: with one argument and four
    // slots, slot 3 can be written but slot 4 cannot. Negative slots are refused too.
    for (const Case& c :
         {Case{0, 1, true}, Case{1, 1, false}, Case{-1, 4, false}, Case{3, 4, true}, Case{4, 4, false}}) {
        Runtime_Error_ClearFlag();
        testgame::GameLog().writes.clear();
        Holder holder(c.slots);
        // The script reads the slot it should write from its argument0.
        holder.values[0] = ScriptValue::FromReal(c.slot);
        ScriptArguments arguments = holder.Arguments(1);
        ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
        // The return value is ignored here, as a refused write is a captured error and makes the
        // run count as failed.
        Script_Perform(testgame::kScrWrite, nullptr, nullptr, 1, *result, &arguments);
        EXPECT_EQ(testgame::GameLog().writes, std::vector<bool>{c.written}) << c.slot;
        EXPECT_EQ(Runtime_Error_Flag(), !c.written) << c.slot;
        // Whatever the script wrote went back with the call.
        for (const ScriptValue& v : holder.values) EXPECT_EQ(v.Kind(), VALUE_UNDEFINED) << c.slot;
    }
}

}  // namespace
