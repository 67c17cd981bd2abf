/*
 * Builds small game images, loads them through the runner and checks how the code, variable,
 * function and script chunks change the instruction words and the script table. Before the load,
 * the references to one name are chained by distances kept in their operand words; the load
 * replaces each distance with the id that the resolver gives. Loading patches a copy in place, so
 * an offset found in the built bytes also finds the result in Runner_Image().bytes. LoadEmbedded
 * comes first, then Runner_ScanGameHeader, which resolves variables, then Runner_ProcessChunks,
 * which resolves functions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "common/Test_DataImageSupport.h"
#include "core/Code_Support.h"

using qxtest::ChunkBodyAt;
using qxtest::ConsoleCapture;
using qxtest::DataImageTest;
using qxtest::U32At;
using qxwriter::ChainKind;
using qxwriter::CodeEntryInfo;
using qxwriter::ImageWriter;
using qxwriter::ReferenceInfo;

namespace {

// Writes each word with its low byte first, as the image holds it: 0x130000AB becomes AB 00 00 13,
// which puts the opcode in the last byte.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

// The last two values matter only to tests that read them back from a new-format entry, so other
// tests leave them at 0.
CodeEntryInfo Entry(std::string name, std::vector<uint8_t> instructions, uint32_t localsWord = 0, uint32_t blockOffset = 0) {
    CodeEntryInfo entry;
    entry.name = std::move(name);
    entry.instructions = std::move(instructions);
    entry.localsWord = localsWord;
    entry.blockOffset = blockOffset;
    return entry;
}

// A header of `version`, the chunks `add` writes, then the strings.
std::vector<uint8_t> CodeImage(uint8_t version, const std::function<void(ImageWriter&)>& add) {
    ImageWriter w;
    qxwriter::HeaderInfo h = qxtest::GameLikeHeader();
    // The version selects the layout: the tests pair 15 with the new format and 14 with the old,
    // and the flag given to the chunk writers has to agree with it.
    h.version = version;
    qxwriter::AddHeaderChunk(w, h);
    add(w);
    // Added last, because the chunks before it bring in the names that this chunk has to hold.
    w.AddStringChunk();
    return w.Build();
}

// The image offset of the instructions of code entry `index`, read the way the loader does.
uint32_t InstructionsAt(std::vector<uint8_t>& bytes, uint32_t index, bool newFormat) {
    ImageFault fault;
    ImageReader image(bytes.data(), uint32_t(bytes.size()), fault);
    const uint32_t table = ChunkBodyAt(bytes, "CODE");
    // The body starts with the entry count, then one offset per entry, so the offset of entry 1 is
    // at table + 8. Going through Code_ReadEntry lets one helper serve both formats.
    const CodeEntry entry = Code_ReadEntry(image, U32At(bytes, table + 4 + 4 * index), newFormat);
    EXPECT_TRUE(image.Ok()) << fault.text;
    return entry.instructions;
}

class CodeChunks : public DataImageTest {
protected:
    // Each test gets a new fixture and so an empty table of names; it fills in the names it needs
    // before the load asks for them.
    void SetUp() override {
        DataImageTest::SetUp();
        Code_SetNameResolver(&names_);
    }
    qxtest::TableResolver names_;
};

}  // namespace

TEST_F(CodeChunks, NewFormatVariableChainGetsTheIdAndKeepsTheTopBits) {
    names_.variables = {{"score", 100007}, {"x", 100002}, {"room", 12}};
    std::vector<uint8_t> bytes = CodeImage(15, [](ImageWriter& w) {
        // A reference is an instruction word followed by its operand word, so references at 0, 8
        // and 20 have operands at 4, 12 and 24. Those words start with different top bits (A, 5,
        // F) to show that each keeps its own.
        CodeEntryInfo main = Entry("main", Words({0, 0xA0000000, 0, 0x50000000, 0, 0, 0xF0000000, 0}));
        // References at 0, 8 and 20: distances 8 and 12 in the words at 4, 12 and 24.
        qxwriter::LinkReferenceChain(main.instructions, {0, 8, 20}, ChainKind::VariableNew);
        const qxwriter::Label first = w.NewLabel();
        // The label marks the first reference at byte 0; the variable record points there, and the
        // load follows the distances from it.
        main.marks = {{0, first}};
        qxwriter::AddCodeChunk(w, {main}, true);
        ReferenceInfo score{"score", 3, first, -1, 0};
        ReferenceInfo x{"x", 0, std::nullopt, -5, 2};
        // The last value, -6, makes this a special case: the resolver is given scope -6 in place
        // of -1, as the expected "room -6 -6" shows.
        ReferenceInfo room{"room", 0, std::nullopt, -1, -6};
        // These are the counts of globals, instance variables and locals. The 0 is deliberate, as
        // the load turns it into 2.
        qxwriter::AddVariableChunk(w, {score, x, room}, true, {3, 0, 5});
    });
    const uint32_t code = InstructionsAt(bytes, 0, true);
    EXPECT_EQ(U32At(bytes, code + 12), 0x50000000u | 12);  // the writer put the distance there

    ConsoleCapture console;
    ASSERT_TRUE(LoadEmbedded(bytes));
    ASSERT_TRUE(Runner_ScanGameHeader());  // "VARI" belongs to the first pass
    const std::vector<uint8_t>& image = Runner_Image().bytes;
    // The id replaces the low 28 bits, where the distance was, and the top four bits stay:
    // 0xA0000000 with id 100007 keeps its A.
    EXPECT_EQ(U32At(image, code + 4), 0xA0000000u | 100007);
    EXPECT_EQ(U32At(image, code + 12), 0x50000000u | 100007);
    EXPECT_EQ(U32At(image, code + 24), 0xF0000000u | 100007);
    EXPECT_EQ(U32At(image, code + 8), 0u);  // words between the references stay
    EXPECT_EQ(U32At(image, code + 16), 0u);

    EXPECT_NE(console.Text().find("VARI_Load()\ngot 3 global variables\ngot 2 instance variables\ngot 5 local variables\n"),
              std::string::npos)
        << console.Text();
    EXPECT_EQ(names_.allocGlobals, 3);
    EXPECT_EQ(names_.allocInstances, 2);  // an instance count of 0 means 2
    EXPECT_EQ(names_.defined, (std::vector<std::string>{"score -1 0", "x -5 2", "room -6 -6"}));
    // The leading :: is needed, because the bare name here means the fixture class and not the
    // function.
    EXPECT_EQ(::CodeChunks().localCount, 5);
    // Three count words take 12 bytes and each of the three records 20, so the chunk holds 72
    // bytes or 18 words.
    EXPECT_EQ(Runner_Image().variableWords, (12u + 3 * 20) / 4);
    ASSERT_TRUE(Runner_ProcessChunks());
}

// In the old format the record points at the last reference in the code and the distances lead
// back to earlier ones, so the walk must treat them as signed.
TEST_F(CodeChunks, OldFormatVariableChainRunsBackwardsOn29BitDistances) {
    names_.variables = {{"speed", 0x0ABCDEF}};
    std::vector<uint8_t> bytes = CodeImage(14, [](ImageWriter& w) {
        CodeEntryInfo main = Entry("main", Words({0, 0, 0x20000000, 0, 0, 0xE0000000, 0}));
        // References at 16 then 4: the first word holds -12 in its low 29 bits.
        qxwriter::LinkReferenceChain(main.instructions, {16, 4}, ChainKind::VariableOld);
        const qxwriter::Label first = w.NewLabel();
        main.marks = {{16, first}};
        qxwriter::AddCodeChunk(w, {main}, false);
        qxwriter::AddVariableChunk(w, {{"speed", 2, first}}, false);
    });
    const uint32_t code = InstructionsAt(bytes, 0, false);
    // The low 29 bits of -12 are 0x1FFFFFF4; joined with the word's top bits 0xE0000000 they give
    // 0xFFFFFFF4.
    ASSERT_EQ(U32At(bytes, code + 20), 0xFFFFFFF4u);
    ASSERT_TRUE(LoadEmbedded(bytes));
    ASSERT_TRUE(Runner_ScanGameHeader());
    const std::vector<uint8_t>& image = Runner_Image().bytes;
    // The distance was negative, so it had set bit 28. Patching keeps the top four bits of the
    // linked word, so the result starts with F although the word began as E.
    EXPECT_EQ(U32At(image, code + 20), 0xF0000000u | 0x0ABCDEF);
    EXPECT_EQ(U32At(image, code + 8), 0x20000000u | 0x0ABCDEF);
    EXPECT_TRUE(names_.defined.empty());  // the old format finds names, it declares none
    // The resolver still shows -1, its value before any request: an old-format chunk asks for no
    // variable space.
    EXPECT_EQ(names_.allocGlobals, -1);
}

// A function operand has no flag bits to keep, so the id fills the whole word. References at 0 and
// 12 put 44 into the words at 4 and 16, and the single one at 4 puts 100004 into the word at 8.
TEST_F(CodeChunks, FunctionChainsTakeTheWholeWordAndTheLocalsGoToTheResolver) {
    names_.functions = {{"draw_text", 44}, {"scr_timer", 100004}};
    for (bool newFormat : {false, true}) {
        std::vector<uint8_t> bytes = CodeImage(newFormat ? 15 : 14, [newFormat](ImageWriter& w) {
            CodeEntryInfo main = Entry("main", Words({0, 0, 0, 0, 0, 0}));
            qxwriter::LinkReferenceChain(main.instructions, {0, 12}, ChainKind::Function);
            const qxwriter::Label draw = w.NewLabel(), timer = w.NewLabel();
            main.marks = {{0, draw}, {4, timer}};
            qxwriter::AddCodeChunk(w, {main}, newFormat);
            qxwriter::AddFunctionChunk(w, {{"draw_text", 2, draw}, {"scr_timer", 1, timer}}, newFormat,
                                       {{"main", {"i", "j"}}});
        });
        const uint32_t code = InstructionsAt(bytes, 0, newFormat);
        ASSERT_TRUE(LoadAndRun(bytes)) << newFormat;
        const std::vector<uint8_t>& image = Runner_Image().bytes;
        EXPECT_EQ(U32At(image, code + 4), 44u) << newFormat;
        EXPECT_EQ(U32At(image, code + 16), 44u) << newFormat;
        EXPECT_EQ(U32At(image, code + 8), 100004u) << newFormat;
        if (newFormat) {
            // The tables behind the two 12-byte entries: count, {2, "main"}, two {index, name}.
            const uint32_t body = ChunkBodyAt(bytes, "FUNC");
            // Skips the function count (4 bytes) and the two entries (24). The length is 28: 4 for
            // the count of tables, 8 for the head of "main" and 16 for its two locals.
            EXPECT_EQ(names_.scopesAt, body + 4 + 24);
            EXPECT_EQ(names_.scopesLength, 4u + 8 + 16);
        }
    }
}

// Instructions differ in length, so the conversion has to know each operand's size to find the
// next opcode. One wrong size would change data or leave later opcodes as they were.
TEST_F(CodeChunks, OldOpcodesAreRenumberedAndOperandsSteppedOver) {
    const std::vector<uint8_t> program = Words({
        0x130000AB,              // comparison 0x13: opcode 21, kind 3
        0x41020000, 0x13000000,  // 0x41 with a 4-byte operand (type 2) that looks like an opcode
        0x5F000000, 0x11111111, 0x11111111,  // 0x5F keeps 0x40 and takes an 8-byte operand (type 0)
        0x16000000,              // comparison 0x16: kind 6
        0x01000000,              // 1 becomes 5
        0x4107FFFF,              // type 7 has no operand
        0x02000000,
    });
    // A comparison keeps its low byte, and its old opcode less 0x10 becomes the kind in the second
    // byte: 0x13 gives opcode 0x15 with kind 3. The third word must stay 0x13000000; taken for an
    // instruction, it would become 0x15000300.
    const std::vector<uint32_t> expected = {0x150003AB, 0x45020000, 0x13000000, 0x5F000000, 0x11111111, 0x11111111,
                                            0x15000600, 0x05000000, 0x4507FFFF, 0x06000000};
    // The same words go in under both formats. A new-format image already uses the new numbers, so
    // there each word must come out as it went in.
    for (bool newFormat : {false, true}) {
        std::vector<uint8_t> bytes = CodeImage(newFormat ? 15 : 14, [&program, newFormat](ImageWriter& w) {
            qxwriter::AddCodeChunk(w, {Entry("first", Words({0x01000000})), Entry("second", program)}, newFormat);
        });
        const uint32_t code = InstructionsAt(bytes, 1, newFormat);
        ASSERT_TRUE(LoadAndRun(bytes)) << newFormat;
        EXPECT_TRUE(Runner_Image().codePresent);
        EXPECT_EQ(Runner_Image().codeCount, 2u);
        const std::vector<uint8_t>& image = Runner_Image().bytes;
        for (uint32_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(U32At(image, code + 4 * i), newFormat ? U32At(bytes, code + 4 * i) : expected[i])
                << (newFormat ? "new" : "old") << " word " << i;
        // The first entry is converted as well, so the walk covers each entry's own instructions
        // and not just those of the last.
        EXPECT_EQ(U32At(image, InstructionsAt(bytes, 0, newFormat)), newFormat ? 0x01000000u : 0x05000000u);
    }
}

// Entry b comes after the 8 bytes of a, so the two must end up at different instructions. The
// block offset is a separate value that is read back as written: new-format entries in other tests
// leave it at 0 and still find their own words.
TEST_F(CodeChunks, NewFormatEntriesReachTheirInstructionsThroughTheirOwnField) {
    std::vector<uint8_t> bytes = CodeImage(15, [](ImageWriter& w) {
        CodeEntryInfo a = Entry("a", Words({0xAAAAAAAA, 0xAAAAAAAA}), 0x00020003, 0);
        CodeEntryInfo b = Entry("b", Words({0xBBBBBBBB}), 0x00010000, 8);
        qxwriter::AddCodeChunk(w, {a, b}, true);
    });
    ImageFault fault;
    ImageReader image(bytes.data(), uint32_t(bytes.size()), fault);
    const uint32_t table = ChunkBodyAt(bytes, "CODE");
    const CodeEntry a = Code_ReadEntry(image, U32At(bytes, table + 4), true);
    const CodeEntry b = Code_ReadEntry(image, U32At(bytes, table + 8), true);
    ASSERT_TRUE(image.Ok()) << fault.text;
    EXPECT_STREQ(a.name, "a");
    EXPECT_EQ(a.length, 8u);
    EXPECT_EQ(a.localsWord, 0x00020003u);
    EXPECT_EQ(U32At(bytes, a.instructions), 0xAAAAAAAAu);
    EXPECT_STREQ(b.name, "b");
    EXPECT_EQ(b.blockOffset, 8u);
    EXPECT_EQ(U32At(bytes, b.instructions), 0xBBBBBBBBu);
}

// A name that cannot be resolved gets id -1, and the patching still goes on, so the words show
// what was written. The variable takes 28 bits, which turns 0x70000000 into 0x7FFFFFFF; the
// function takes the whole word, 0xFFFFFFFF.
TEST_F(CodeChunks, UnresolvedNamesFailTheLoadAndPatchOnWithTheNegativeId) {
    std::vector<uint8_t> bytes = CodeImage(15, [](ImageWriter& w) {
        CodeEntryInfo main = Entry("main", Words({0, 0x70000000, 0, 0}));
        const qxwriter::Label variable = w.NewLabel(), function = w.NewLabel();
        main.marks = {{0, variable}, {8, function}};
        qxwriter::AddCodeChunk(w, {main}, true);
        qxwriter::AddVariableChunk(w, {{"nosuch", 1, variable}}, true, {0, 1, 0});
        qxwriter::AddFunctionChunk(w, {{"nofunc", 1, function}}, true);
    });
    const uint32_t code = InstructionsAt(bytes, 0, true);
    ConsoleCapture console;
    ASSERT_TRUE(LoadEmbedded(bytes));
    // The first pass fails on the variable alone, since function names are looked up only in the
    // second.
    EXPECT_FALSE(Runner_ScanGameHeader());
    EXPECT_NE(console.Text().find("Error on load\nUnable to find variable nosuch\n"), std::string::npos) << console.Text();
    EXPECT_EQ(U32At(Runner_Image().bytes, code + 4), 0x7FFFFFFFu);
    // A game's first fatal error silences the later ones; the second pass is checked on its own.
    Runtime_Error_Reset();
    EXPECT_FALSE(Runner_ProcessChunks());
    EXPECT_NE(console.Text().find("Error on load\nUnable to find function nofunc\n"), std::string::npos) << console.Text();
    EXPECT_EQ(U32At(Runner_Image().bytes, code + 12), 0xFFFFFFFFu);

    // Until the registry sets a resolver, no name resolves at all.
    Code_SetNameResolver(nullptr);
    // The table now knows the name, so the failure below can come only from the resolver having
    // been taken away.
    names_.variables = {{"nosuch", 1}};
    ASSERT_TRUE(LoadEmbedded(bytes));
    EXPECT_FALSE(Runner_ScanGameHeader());
}

TEST_F(CodeChunks, ScriptsAndGlobalInitialisationGoToTheScriptTableByTheImagesCode) {
    using Script = qxwriter::ScriptInfo;
    // With a "CODE" chunk (found by the first pass, ahead of "SCPT") records hold code indices.
    const std::vector<uint8_t> withCode = CodeImage(15, [](ImageWriter& w) {
        // The indices cross over on purpose: script 0 uses code entry 1 and script 2 uses entry 0.
        // The empty record keeps its place, so "scr_b" is found at 2 and not at 1.
        qxwriter::AddScriptChunk(w, {Script{"scr_a", 1, {}}, std::nullopt, Script{"scr_b", 0, {}}});
        qxwriter::AddGlobalInitChunk(w, {1});
        // Written after the script chunk, so the load has to know about the code before it reads
        // the scripts and cannot rely on the order in the image.
        qxwriter::AddCodeChunk(w, {Entry("b", Words({0})), Entry("a", Words({0}))}, true);
    });
    ASSERT_TRUE(LoadAndRun(withCode));
    EXPECT_TRUE(Code_ImageHasCode());
    EXPECT_EQ(Code_GameCodeCount(), 2);
    ASSERT_EQ(Script_Count(), 3);
    EXPECT_STREQ(Script_GetName(0), "scr_a");
    EXPECT_EQ(Script_Get(0)->m_codeIndex, 1);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_EQ(Script_Find("scr_b"), 2);

    // Without one each script keeps its source text; an image without scripts empties the table.
    const std::vector<uint8_t> withText = CodeImage(15, [](ImageWriter& w) {
        qxwriter::AddScriptChunk(w, {Script{"scr_text", 0, "return 1;"}});
    });
    // Loaded over the earlier image, so the count of 1 also shows that the table is replaced and
    // not added to.
    ASSERT_TRUE(LoadAndRun(withText));
    EXPECT_FALSE(Code_ImageHasCode());
    ASSERT_EQ(Script_Count(), 1);
    EXPECT_STREQ(Script_Get(0)->GetText(), "return 1;");
    ASSERT_TRUE(LoadAndRun(CodeImage(15, [](ImageWriter&) {})));
    EXPECT_EQ(Script_Count(), 0);
}
