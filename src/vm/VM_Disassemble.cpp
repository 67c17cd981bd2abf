/*
 * Turns bytecode into console text without running or changing it. VM_Disassemble starts at offset
 * 0 and feeds each offset returned by VM_DisassembleInstruction back in, so that function alone
 * decides how far the listing moves. Each line is built from the instruction word, with the
 * operand chosen by data type 1 and looked up in the string, function or variable names. String
 * and function ids outside their tables are listed as empty quotes or plain numbers.
 */
#include "vm/VM_Disassemble.h"

#include <cstring>
#include <string>

#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Format_Number.h"
#include "core/Variable_Names.h"
#include "vm/VM_Cells.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_State.h"

namespace {

struct OpcodeName {
    uint8_t opcode;
    const char* name;
};
// Order matters where rows share their low five bits, since the fallback in VM_OpcodeName takes
// the first: 0xA0 has no row of its own and is named "push", not "pushv".
constexpr OpcodeName kOpcodes[] = {
    {0xC0, "push"}, {0x80, "pushv"}, {0xC1, "push.l"}, {0xC2, "push.g"}, {0xC3, "push.b"}, {0x84, "push.i"},
    {0x45, "pop"},  {0x05, "popv"},  {0x86, "dup"},    {0x07, "conv"},   {0x08, "mul"},    {0x09, "div"},
    {0x0A, "rem"},  {0x0B, "mod"},   {0x0C, "add"},    {0x0D, "sub"},    {0x0E, "and"},    {0x0F, "or"},
    {0x10, "xor"},  {0x11, "neg"},   {0x12, "not"},    {0x13, "shl"},    {0x14, "shr"},    {0x15, "set"},
    {0xB6, "b"},    {0xB7, "bt"},    {0xB8, "bf"},     {0xD9, "call"},   {0x99, "call"},   {0xBA, "pushenv"},
    {0xBB, "popenv"}, {0x9C, "ret"}, {0x9D, "exit"},   {0x9E, "popz"},   {0xFF, "break"},
};

// The offset and separator take 11 characters and 12 bytes of code take 24, so such a line ends at
// 35 and still leaves a space.
constexpr int32_t kMnemonicColumn = 36;
constexpr int32_t kOperandColumn = 46;
constexpr uint8_t kCallById = 0xD9;

void PadTo(std::string& line, size_t column) {
    if (line.size() < column) line.append(column - line.size(), ' ');
}

std::string QuotedString(uint32_t index) {
    const std::vector<const char*>& strings = VM_State().strings;
    return std::string("\"") + (index < strings.size() ? strings[index] : "") + "\"";
}

std::string FunctionOperand(uint8_t opcode, int32_t id) {
    // Only 0xD9 calls with ids up to 99999 are looked up as builtins; the other ids stay numbers.
    if (opcode != kCallById || id > 99999) return Format_Printf("%d", id);
    const BuiltinTable& table = Code_Function_Table();
    if (id < 0 || id >= table.count) return Format_Printf("%d", id);
    return table.entries[id].name;
}

std::string VariableOperand(const char* unit, uint32_t word, uint32_t ref) {
    if (!(ref & VM_REF_INSTANCE_IN_WORD)) return "$unknown$";
    // An instance id is stored without its base of 100000, so a low half of 5 stands for instance
    // 100005.
    const int32_t instance = VM_Low16(word) + ((ref & VM_REF_INSTANCE_ID) ? 100000 : 0);
    return std::string("$") + Code_Variable_GetName(unit, instance, int32_t(ref & VM_REF_ID_MASK)) + "$";
}

// The operand's text by data type 1. Debugger strings have no operand bytes in the encoding's
// size rule, so there is nothing to list for them.
std::string Operand(const char* unit, uint32_t word, const uint8_t* at) {
    const auto opcode = uint8_t(word >> 24);
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE: return Format_Printf("%f", VM_DoubleCell(at));
    case VM_TYPE_FLOAT: return Format_Printf("%f", double(VM_FloatCell(at)));
    case VM_TYPE_INT: return FunctionOperand(opcode, VM_IntCell(at));
    case VM_TYPE_LONG: return Format_Printf("%lld", (long long)VM_LongCell(at));
    case VM_TYPE_BOOL: return VM_IntCell(at) == 1 ? "true" : "false";
    case VM_TYPE_VARIABLE: return VariableOperand(unit, word, VM_OperandWord(at));
    case VM_TYPE_STRING: return QuotedString(VM_OperandWord(at));
    // This value sits in the low half of the instruction word itself, so nothing is read from
    // `at`.
    case VM_TYPE_EXTRA: return Format_Printf("%d", VM_Low16(word));
    default: return "";
    }
}

}  // namespace

const char* VM_OpcodeName(uint8_t opcode) {
    for (const OpcodeName& o : kOpcodes)
        if (o.opcode == opcode) return o.name;
    // The rows cover all 32 values of the low five bits, so this second pass finds a name for any
    // byte.
    for (const OpcodeName& o : kOpcodes)
        if ((o.opcode & 0x1F) == (opcode & 0x1F)) return o.name;
    return "";
}

const char* VM_TypeSuffix(int32_t dataType) {
    static const char* const suffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", "", "", "", "", "", "", "", ".e"};
    return suffixes[dataType & 15];
}

int32_t VM_DisassembleInstruction(const char* unit, const uint8_t* code, int32_t size, int32_t offset,
                                  tagIConsole* console) {
    // Returning the size ends the loop in VM_Disassemble; past this check the four bytes of the
    // word can be read.
    if (offset < 0 || offset > size - 4) return size;
    const uint32_t word = VM_OperandWord(code + offset);
    const int32_t length = VM_InstructionSize(word);
    const bool whole = length <= size - offset;
    std::string line = Format_Printf("%08x : ", uint32_t(offset));
    for (int32_t k = 0; k < (whole ? length : 4); ++k) line += Format_Printf("%02x", code[offset + k]);
    PadTo(line, kMnemonicColumn);
    const auto opcode = uint8_t(word >> 24);
    line += VM_OpcodeName(opcode);
    // Tracks where the text ends, to line up the operands: "conv" with two suffixes ends at 36 + 4
    // + 4 = 44, so two spaces follow.
    int32_t column = kMnemonicColumn + int32_t(std::strlen(VM_OpcodeName(opcode)));
    // These two bits tell how many types are shown: 0x07 gives 0 and gets two suffixes, 0xC0 gives
    // 0x80 and gets one, 0xB6 gives 0xA0 and gets none.
    const uint8_t form = opcode & 0xA0;
    if (form == 0x80 || form == 0) {
        line += VM_TypeSuffix(VM_Type1(word));
        column += 2;
    }
    if (form == 0) {
        line += VM_TypeSuffix(VM_Type2(word));
        column += 2;
    }
    if (column < kOperandColumn) line.append(size_t(kOperandColumn - column), ' ');
    // Truncation is tested first because reading the operand would run past the code. Branch
    // distances count words from the instruction's own start, as in VM_Jump: 3 words at offset 8
    // lead to 0x14.
    if (!whole) line += "<truncated>";
    else if (VM_HasOperand(word)) line += Operand(unit, word, code + offset + 4);
    else if (word & (1u << 29)) line += Format_Printf("0x%08x", uint32_t(offset + 4 * VM_BranchWords(word)));
    console->Output("%s\n", line.c_str());
    return whole ? offset + length : size;
}

void VM_Disassemble(const char* unit, const VMBuffer& block, tagIConsole* console) {
    for (int32_t offset = 0; offset + 4 <= block.size;)
        offset = VM_DisassembleInstruction(unit, block.instructions, block.size, offset, console);
}
