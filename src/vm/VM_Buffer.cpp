/*
 * Turns raw bytecode into tables that can be run by instruction number. The first Prepare call
 * gathers limits from the loaded image and the built-in tables, has VM_Verify check the code
 * against them, and only then walks the accepted offsets to choose a handler for each instruction.
 * Handlers, end offsets and the offset map share one numbering, so they must be filled together.
 */
#include "vm/VM_Buffer.h"

#include <cstring>

#include "core/Code_Builtins.h"
#include "core/Code_Memory.h"
#include "core/Error_Runtime.h"
#include "core/Variable_BuiltIn.h"
#include "image/Image_Data.h"
#include "vm/VM_Instruction.h"
#include "vm/VM_Operators.h"
#include "vm/VM_Stack.h"
#include "vm/VM_With.h"

// The position is the value of VM_OpIndex, so entries cannot be reordered; DoPopNull fills both 30
// and 31.
const VMExecutor VM_ExecutorTable[32] = {
    DoPush,        DoPushLocal, DoPushGlobal,   DoPushBuiltin,  DoPushImmediate, DoPop,  DoDup,     DoConv,
    DoMul,         DoDiv,       DoRem,          DoMod,          DoAdd,           DoSub,  DoAnd,     DoOr,
    DoXor,         DoNeg,       DoNot,          DoShl,          DoShr,           DoSet,  DoBranch,  DoBranchTrue,
    DoBranchFalse, DoCall,      DoPushEnv,      DoPopEnv,       DoRet,           DoExit, DoPopNull, DoPopNull,
};

namespace {

uint32_t WordAt(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

// The handler of one instruction: a special one for the commonest forms, else the table's.
VMExecutor ChooseHandler(const uint8_t* at) {
    const uint32_t word = WordAt(at);
    const int32_t index = VM_OpIndex(word);
    if (index == VM_OP_POP && (word & 0x00FFFFFF) == ((0x55u << 16) | uint16_t(VM_SCOPE_LOCAL)) && VM_HasOperand(word))
        return DoPopLocalFast;
    if (index == VM_OP_CONV && (word & 0x00FF0F00) == 0x00520000) return DoConvIntToReal;
    if (index == VM_OP_CALL && VM_Type1(word) == VM_TYPE_INT && VM_HasOperand(word)) {
        const auto id = int32_t(WordAt(at + 4));
        // The order of these tests matters: ids below the script range are taken first, and
        // script_execute must be singled out before the rest go to DoCallScript.
        if (id < VM_FUNCTION_SCRIPT) return DoCallBuiltin;
        if (id > VM_FUNCTION_EXTENSION || id == VM_FUNCTION_SCRIPT_EXECUTE) return DoCall;
        return DoCallScript;
    }
    return VM_ExecutorTable[index];
}

VMVerifyLimits CurrentLimits() {
    VMVerifyLimits limits;
    limits.stringCount = int32_t(Runner_Image().stringCount);
    const BuiltinTable& builtins = Code_Function_Table();
    for (int32_t k = 0; k < builtins.count; ++k)
        limits.builtins.push_back({builtins.entries[k].name, builtins.entries[k].takes});
    limits.builtinVariableCount = Variable_BuiltIn_Count();
    // An id outside the built-in range counts as not found, and -1 marks that.
    if (!Code_Function_Find("@@try_hook@@", limits.tryHookId) || limits.tryHookId >= VM_FUNCTION_SCRIPT)
        limits.tryHookId = -1;
    return limits;
}

}  // namespace

bool VMBlock::Prepare() {
    if (prepared) return !refused;
    // Set before verification, so a refused block is neither verified nor reported again.
    prepared = true;
    VMVerifyLimits limits = CurrentLimits();
    limits.stringCount += extraStrings;
    verified = VM_Verify(instructions, size, start, limits);
    if (!verified.ok) {
        refused = true;
        VM_Error(nullptr, "Bytecode of %s refused at offset %d: %s", name, verified.errorOffset, verified.error.c_str());
        return false;
    }
    handlers.reserve(verified.offsets.size() + 1);
    offsetMap.assign(size_t(size / 4) + 1, 0);
    for (size_t n = 0; n < verified.offsets.size(); ++n) {
        // Offsets 0, 4 and 12 in 16 bytes give the map 0, 1, 0, 2, 3. The 0 at word 2 is only
        // filler for an operand.
        offsetMap[size_t(verified.offsets[n] / 4)] = int32_t(n);
        handlers.push_back(ChooseHandler(instructions + verified.offsets[n]));
        ends.push_back(verified.offsets[n] + VM_InstructionSize(WordAt(instructions + verified.offsets[n])));
    }
    // The end offset maps to the trailing null handler.
    offsetMap[size_t(size / 4)] = int32_t(verified.offsets.size());
    handlers.push_back(nullptr);
    return true;
}
