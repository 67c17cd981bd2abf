// Arbitrary bytes as a block of bytecode: the verifier checks it, and a block that passes runs
// under an instruction budget with errors captured. Neither may crash, whatever the bytes say.
#include <cstdint>
#include <vector>

#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Services.h"
#include "vm/VM_State.h"

namespace {

void Identity(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc > 0) result.Assign(args[0]);
}

void Setup() {
    Code_Function_Add("fuzz_any", Identity, -1, 0);
    Code_Function_Add("fuzz_one", Identity, 1, 0);
    GlobalVariableObject = QxObjectBase_Create(4, VALUE_UNSET, true);
    Runtime_Error_SetCapture(true);
    VM_State().budget = 20000;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    VMBlock block;
    block.size = int32_t(bytes.size());
    block.instructions = bytes.data();
    block.name = "fuzz";
    CCode code(-1, 0);
    code.m_pBytecode = &block;
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Runtime_Error_ClearFlag();
    VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    result.FreePayload();
    code.m_pBytecode = nullptr;
    return 0;
}
