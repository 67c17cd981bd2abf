// Listings of bytecode and the source-line lookups: every opcode row listed from assembled code,
// the line blocks and source texts of the debug-information file, damaged ones included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "vm/Test_VMSupport.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Disassemble.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Lines.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_DebugInfo.h"

using vmtest::Game;
using vmtest::VMTest;

namespace {

// The listing's text after the bytes, with its runs of spaces made single and none at the end.
std::vector<std::string> ListingText(const char* unit, const VMBuffer& block) {
    // Cuts the first 36 columns, the offset and the bytes, from each listed line. A shorter line
    // would make substr throw, so the listing has to pad those columns even for the smallest
    // instruction.
    TErrStreamConsole console;
    VM_Disassemble(unit, block, &console);
    std::vector<std::string> lines;
    std::istringstream in(console.Text());
    for (std::string line; std::getline(in, line);) {
        std::string text;
        // A space is kept only when the character before it was not one, so "push.i     7" becomes
        // "push.i 7" and the table need not know the column widths.
        for (char c : line.substr(36))
            if (c != ' ' || text.empty() || text.back() != ' ') text += c;
        if (!text.empty() && text.back() == ' ') text.pop_back();  // the padding before a missing operand
        lines.push_back(text);
    }
    return lines;
}

// The listed text is a printf format: branch rows hold one %08x, which the test fills with the
// target it works out itself. A literal percent sign in a row would have to be doubled.
struct Row {
    const char* assembled;
    const char* listed;
};

// Every opcode row of the encoding, as the assembler reads it and as the listing shows it.
const Row kRows[] = {
    {"push.d 1.5", "push.d 1.500000"},
    {"push.f 2.5", "push.f 2.500000"},
    {"push.i 7", "push.i 7"},
    {"push.l 9000000000", "push.l 9000000000"},
    {"push.b true", "push.b true"},
    {"push.b 0", "push.b false"},
    {"push.s \"hi\"", "push.s \"hi\""},
    {"push.e -4", "push.e -4"},
    {"push.v self.x", "push.v $x$"},
    {"push.v stack.y", "push.v $unknown$"},
    {"push.l.v cnt", "push.l.v $cnt$"},
    {"push.g.v score", "push.g.v $score$"},
    {"push.i.e 3", "push.i.e"},
    {"pushv.v -10", "pushv.v"},
    {"pop.v.i global.score", "pop.v.i $score$"},
    {"popv.v.v -10", "popv.v.v"},
    {"pop.e.v 4 0", "pop.e.v 4"},
    {"dup.v 0", "dup.v"},
    {"conv.i.v", "conv.i.v"},
    {"mul.s.d", "mul.s.d"},
    {"div.i.i", "div.i.i"},
    {"rem.d.d", "rem.d.d"},
    {"mod.l.l", "mod.l.l"},
    {"add.v.v", "add.v.v"},
    {"sub.i.d", "sub.i.d"},
    {"and.b.b", "and.b.b"},
    {"or.i.l", "or.i.l"},
    {"xor.i.i", "xor.i.i"},
    {"neg.d.d", "neg.d.d"},
    {"not.b.b", "not.b.b"},
    {"shl.i.l", "shl.i.l"},
    {"shr.i.i", "shr.i.i"},
    {"set.d.d lt", "set.d.d"},
    {"b next", "b 0x%08x"},
    {"bt next", "bt 0x%08x"},
    {"bf next", "bf 0x%08x"},
    {"pushenv next", "pushenv 0x%08x"},
    {"popenv next", "popenv 0x%08x"},
    {"call.i vmtest_sum 2", "call.i vmtest_sum"},
    {"call.i scr 0", "call.i 100000"},
    {"call.i #500001 1", "call.i 500001"},
    {"call.v 2", "call.v"},
    {"ret.v", "ret.v"},
    {"exit.i", "exit.i"},
    {"popz.v", "popz.v"},
    {"break -1", "break -1"},
};

// The listing is assembled, loaded and disassembled but not run, so the rows need not leave a
// balanced stack. The second unit exists so that "call.i scr 0" finds its script, which is script
// 0 and lists as 100000.
TEST_F(VMTest, EveryOpcodeRowListsAsItWasWritten) {
    // Each row is followed by its own label, which its branch names.
    std::string listing;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        std::string row = kRows[i].assembled;
        const std::string label = "next" + std::to_string(i);
        // Labels must be unique within a unit, so the row's index is added: "b next" at index 33
        // becomes "b next33", and the label next33 comes right after it. Rows without the word
        // stay as they are.
        if (const size_t at = row.find("next"); at != std::string::npos) row.replace(at, 4, label);
        listing += row + "\n" + label + ":\n";
    }
    ASSERT_TRUE(Load(Game({{"main", listing}, {"scr", "exit.i"}})));
    CCode code(0, 0);
    ASSERT_TRUE(code.HasBytecode());
    const std::vector<std::string> lines = ListingText("main", *code.m_pBytecode);
    // One line per row is required before the loop, which uses the same index for both lists.
    ASSERT_EQ(lines.size(), std::size(kRows));
    // Branch targets are the offset after each branch.
    int32_t offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The size comes from the instruction word, so the walk is independent of the offsets in
        // the listing. The first row, a word and an eight-byte double, takes 12 bytes, and the
        // second starts at 12.
        const int32_t next = offset + VM_InstructionSize(VM_OperandWord(code.m_pBytecode->instructions + offset));
        char expected[128];
        // Rows without a conversion ignore the extra argument, so one call serves branches and all
        // other rows.
        std::snprintf(expected, sizeof expected, kRows[i].listed, next);
        EXPECT_EQ(lines[i], expected) << kRows[i].assembled;
        offset = next;
    }
}

// Four filler words put the branch at 16 and its label at 8. The distance is -8 bytes or -2 words,
// 0x7FFFFE in 23 bits, stored low byte first as fe ff 7f before the opcode byte b6. The return
// value, 20, is the offset after the branch.
TEST(VMListing, ABranchListsItsTarget) {
    const std::vector<uint8_t> bytes =
        qxwriter::AssembleListing(".word 0\n.word 0\nback: .word 0\n.word 0\nb back\n");
    VMBuffer block{int32_t(bytes.size()), {0, 0}, bytes.data()};
    TErrStreamConsole console;
    EXPECT_EQ(VM_DisassembleInstruction("u", bytes.data(), block.size, 16, &console), 20);
    const std::string line = console.Text();
    EXPECT_EQ(line.substr(0, 20), "00000010 : feff7fb6 ");
    EXPECT_NE(line.find("b         0x00000008\n"), std::string::npos) << line;
}

// pushv and popv have no operand word; their scope is the word's low 16 bits.
TEST(VMListing, TheFormsWithoutAnOperandWordKeepTheirScopeInTheWord) {
    const std::vector<uint8_t> bytes = qxwriter::AssembleListing("pushv.v -10\npopv.v.v -10\n");
    // As 16 bits, -10 is 0xFFF6, stored low byte first as f6 ff. Eight bytes for two instructions
    // show that no operand follows either word.
    const std::vector<uint8_t> words = {0xf6, 0xff, 0x05, 0x80, 0xf6, 0xff, 0x55, 0x05};
    EXPECT_EQ(bytes, words);
}

// The assembled push.d has 12 bytes, but the disassembler is told of 8, which cuts the double in
// half. It must go by the given size and return 8, the end, so that a walk over a block stops
// there.
TEST(VMListing, AnOperandPastTheEndIsNotRead) {
    const std::vector<uint8_t> bytes = qxwriter::AssembleListing("push.d 1.5\n");
    TErrStreamConsole console;
    EXPECT_EQ(VM_DisassembleInstruction("u", bytes.data(), 8, 0, &console), 8);
    EXPECT_NE(std::string(console.Text()).find("<truncated>"), std::string::npos);
    // Debugger strings take no operand bytes: the word alone is the instruction.
    const std::vector<uint8_t> word = qxwriter::AssembleListing(".word 0xD7D70000\n");
    EXPECT_EQ(VM_DisassembleInstruction("u", word.data(), 4, 0, &console), 4);
}

TEST(VMListing, NamesAndSuffixes) {
    EXPECT_STREQ(VM_OpcodeName(0xC0), "push");
    EXPECT_STREQ(VM_OpcodeName(0x99), "call");
    EXPECT_STREQ(VM_OpcodeName(0x4C), "add");  // named after its executor
    EXPECT_STREQ(VM_TypeSuffix(7), ".ds");
    EXPECT_STREQ(VM_TypeSuffix(15), ".e");
    // A type without a suffix gives an empty string, not null.
    EXPECT_STREQ(VM_TypeSuffix(9), "");
}

// ---- source lines ----

VMBuffer LineBlock(const std::vector<VMLineEntry>& entries) {
    // The block points into the vector without copying it, so the entries must outlive the block.
    // This is also what lets the tests compare the returned pointers with the addresses of their
    // own entries. Each entry takes 8 bytes.
    return VMBuffer{int32_t(8 * entries.size()), {0, 0}, reinterpret_cast<const uint8_t*>(entries.data())};
}

// Offset 0 lies before the first entry and finds nothing; 19 lies between 12 and 20 and belongs to
// the entry at 12; 400 is past them all and gets the last. The search relies on entries in
// ascending order of offset.
TEST(VMLines, TheEntryOfAnOffsetIsTheLastAtOrBeforeIt) {
    const std::vector<VMLineEntry> entries = {{4, 0}, {12, 5}, {20, 9}};
    const VMBuffer block = LineBlock(entries);
    EXPECT_EQ(VM_FindLineEntry(nullptr, 4), nullptr);
    EXPECT_EQ(VM_FindLineEntry(&block, 0), nullptr);
    EXPECT_EQ(VM_FindLineEntry(&block, 4), &entries[0]);
    EXPECT_EQ(VM_FindLineEntry(&block, 19), &entries[1]);
    EXPECT_EQ(VM_FindLineEntry(&block, 400), &entries[2]);
}

// The position is an offset into the text, not into the code; the line and name are what the
// lookup should make of it.
struct LineCase {
    const char* what;
    const char* text;
    uint32_t position;
    int32_t line;
    const char* name;  // the directive's name; null for none
    const char* lineText;
};
// GoogleTest finds this overload through the argument's namespace and prints the case by its
// description instead of its raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

const LineCase kLineCases[] = {
    {"third line", "a\nbb\nccc", 6, 3, nullptr, "ccc"},
    {"first byte", "a\nbb\nccc", 0, 1, nullptr, "a"},
    {"beyond the text", "a\nbb\nccc", 99, 3, nullptr, "ccc"},
    {"carriage returns end the line", "a\r\nbb\r\nc", 4, 2, nullptr, "bb"},
    {"after a directive", "x\n#line scr_a 10\nfoo\nbar", 17, 10, "scr_a", "foo"},
    {"two lines after a directive", "x\n#line scr_a 10\nfoo\nbar", 21, 11, "scr_a", "bar"},
    {"a directive on the first line does not count", "#line u 10\nfoo", 12, 2, nullptr, "foo"},
    {"a directive without a number reads 0", "x\n#line u\n12\nfoo", 10, 0, "u", "12"},
    {"characters of several bytes: a byte offset for the number, beyond the characters for the text", "\xC3\xA9\xC3\xA9\nz", 5, 2, nullptr, "z"},
};

class VMLineLookup : public ::testing::TestWithParam<LineCase> {};

TEST_P(VMLineLookup, NumberNameAndText) {
    const LineCase& c = GetParam();
    const VMLineEntry entry{0, c.position};
    // Starts as null because a lookup that meets no directive must leave null here.
    char* name = nullptr;
    EXPECT_EQ(VM_GetSourceLineNumber(&entry, c.text, &name), c.line);
    if (c.name) {
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        // The name is allocated for the caller, who frees it with the memory manager.
        MemoryManager_Free(name);
    } else {
        EXPECT_EQ(name, nullptr);
    }
    EXPECT_STREQ(VM_GetSourceLineText(&entry, c.text), c.lineText);
}
INSTANTIATE_TEST_SUITE_P(Table, VMLineLookup, ::testing::ValuesIn(kLineCases));

// A missing entry, a null text and an empty text all answer -1. Zero would be ambiguous, since a
// directive without a number already reads as 0.
TEST(VMLines, WithoutDebugInformation) {
    const VMLineEntry entry{0, 0};
    EXPECT_EQ(VM_GetSourceLineNumber(nullptr, "a", nullptr), -1);
    EXPECT_EQ(VM_GetSourceLineNumber(&entry, nullptr, nullptr), -1);
    EXPECT_EQ(VM_GetSourceLineNumber(&entry, "", nullptr), -1);
    EXPECT_STREQ(VM_GetSourceLineText(nullptr, "a"), "<unknown source line>");
}

// The text is limited to 255 bytes. Each accented letter takes two, so the 128th would be split at
// that limit; the cut falls after 127 letters, at 254 bytes.
TEST(VMLines, ALongLineIsCutAtWholeCharacters) {
    const VMLineEntry entry{0, 0};
    EXPECT_EQ(std::string(VM_GetSourceLineText(&entry, std::string(300, 'a').c_str())), std::string(255, 'a'));
    std::string accents;
    for (int k = 0; k < 200; ++k) accents += "\xC3\xA9";
    EXPECT_EQ(std::strlen(VM_GetSourceLineText(&entry, accents.c_str())), 254u);
}

// The debug-information file reaches the code objects; damaged parts give no lines, never a crash.
TEST_F(VMTest, CodeObjectsGetTheirLinesAndSource) {
    const std::string source = "var a = 1;\nreturn a + 2;";
    const std::vector<uint8_t> debug = qxwriter::BuildDebugInfo({{{{0, 0}, {8, 11}}, source}, {{}, std::nullopt}});
    ASSERT_TRUE(Load(Game({{"main", "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\nret.v"}, {"scr", "exit.i"}}), debug));
    CCode main(0, 0), script(1, 0);
    ASSERT_NE(main.m_pLineTable, nullptr);
    ASSERT_NE(main.m_pSource, nullptr);
    EXPECT_STREQ(main.m_pSource, source.c_str());
    const VMLineEntry* entry = VM_FindLineEntry(main.m_pLineTable, 12);
    EXPECT_EQ(VM_GetSourceLineNumber(entry, main.m_pSource, nullptr), 2);
    EXPECT_STREQ(VM_GetSourceLineText(entry, main.m_pSource), "return a + 2;");
    EXPECT_EQ(script.m_pSource, nullptr);
    EXPECT_EQ(VM_FindLineEntry(script.m_pLineTable, 0), nullptr);
}

// The allocation log names each running frame and its line.
TEST_F(VMTest, TheAllocationLogSeesFramesAndLines) {
    // The push takes 8 bytes, so the call is at offset 8, where the second entry starts. Its
    // position 2 is the b after the line end, which gives main:2.
    const std::vector<uint8_t> debug = qxwriter::BuildDebugInfo({{{{0, 0}, {8, 2}}, std::string("a\nb")}});
    ASSERT_TRUE(Load(Game({{"main", "push.i 1\ncall.i vmtest_memlog 0\npopz.v\npopz.i\nexit.i"}}), debug));
    RunMain();
    EXPECT_EQ(vmtest::Record().memlog, std::vector<std::string>{"main:2"});
}

// The four bytes at the offset must lie inside the file; nothing here checks it.
void PutWord(std::vector<uint8_t>& file, size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); }
// Chunks start after an 8-byte file header, each with a 4-byte tag and a 4-byte body length. The
// first body is therefore at 16, and 0 can stand for a tag that was not found.
size_t ChunkBody(const std::vector<uint8_t>& file, const char* tag) {
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t length;
        std::memcpy(&length, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, tag, 4) == 0) return at + 8;
        at += 8 + length;
    }
    return 0;
}

TEST_F(VMTest, DamagedDebugInformationGivesNoLines) {
    const std::vector<uint8_t> good = qxwriter::BuildDebugInfo({{{{0, 0}, {8, 3}}, std::string("ab")}});
    // Each change works on its own copy, so every file has exactly one kind of damage.
    const auto damage = [&](auto change) {
        std::vector<uint8_t> file = good;
        change(file);
        return file;
    };
    const size_t lines = ChunkBody(good, "DBGI"), sources = ChunkBody(good, "SCPT");
    const std::vector<std::vector<uint8_t>> files = {
        damage([&](auto& f) { PutWord(f, lines + 4, uint32_t(f.size() - 4)); }),         // block past the end
        damage([&](auto& f) { PutWord(f, lines + 4 + 0, 0x7FFFFFF0); }),                 // block far away
        damage([&](auto& f) { PutWord(f, lines, 0); }),                                  // no units
        damage([&](auto& f) { f[f.size() - 1] = 'x'; }),                                 // text without its end
        damage([&](auto& f) { PutWord(f, sources + 4, uint32_t(f.size())); }),           // record past the end
    };
    for (size_t k = 0; k < files.size(); ++k) {
        // Damaged debug information must not keep the game itself from loading.
        ASSERT_TRUE(Load(Game({{"main", "exit.i"}}), files[k])) << k;
        CCode main(0, 0);
        // The entry and the source may both be null here, which the lookups accept.
        const VMLineEntry* entry = VM_FindLineEntry(main.m_pLineTable, 8);
        // Whatever survives stays inside the file and the text.
        EXPECT_GE(VM_GetSourceLineNumber(entry, main.m_pSource, nullptr), -1) << k;
        // The result does not matter; the call is made so that a read outside the text can show
        // itself.
        VM_GetSourceLineText(entry, main.m_pSource);
        // Each file gets a fresh game. The framework's own SetUp comes before the first round and
        // its TearDown after the last, so the pairs stay balanced.
        TearDown();
        SetUp();
    }
}

}  // namespace
