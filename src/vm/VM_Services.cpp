/*
 * Joins the bytecode interpreter to the runner. VM_Init resets the one shared state, reads the
 * string table and hands the code objects two callbacks: Bind, which gives a code object its
 * bytecode block, and Run, which enters the interpreter with the current script arguments. Blocks
 * are made from the image on first use and owned by the shared state, while code objects hold
 * plain pointers to them. A code object must therefore be bound again after a reset before it
 * runs.
 */
#include "vm/VM_Services.h"

#include "core/Code_Builtins.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "core/Options_Runner.h"
#include "core/Script_Table.h"
#include "image/Code_Chunks.h"
#include "image/Image_Data.h"
#include "image/Image_Reader.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Lines.h"
#include "vm/VM_State.h"

namespace {

VMState g_vm;

// The image is the runner's own copy; the interpreter only reads it.
ImageReader WholeImage(ImageFault& fault) {
    auto& bytes = const_cast<std::vector<uint8_t>&>(Runner_Image().bytes);
    return ImageReader(bytes.data(), uint32_t(bytes.size()), fault);
}

// Each string of the table, checked once: a reference outside the image reads as empty text.
void ReadStrings() {
    const DataImage& image = Runner_Image();
    g_vm.strings.assign(image.stringCount, "");
    for (uint32_t k = 0; k < image.stringCount; ++k) {
        // The fault is new for each string, so one bad reference does not blank the strings after
        // it.
        ImageFault fault;
        const ImageReader whole = WholeImage(fault);
        const char* text = whole.StringAt(whole.U32At(image.stringTable + 4 * k));
        if (whole.Ok() && text) g_vm.strings[k] = text;
    }
}

// The block of a code index, made on first use from its "CODE" entry; null when the entry is damaged.
VMBlock* BlockOf(int32_t index) {
    // Growing the table moves only the owning pointers, so blocks already handed to code objects
    // keep their addresses.
    if (g_vm.blocks.size() <= size_t(index)) g_vm.blocks.resize(size_t(index) + 1);
    std::unique_ptr<VMBlock>& slot = g_vm.blocks[size_t(index)];
    if (slot) return slot.get();
    const DataImage& image = Runner_Image();
    ImageFault fault;
    const ImageReader whole = WholeImage(fault);
    const CodeEntry entry = Code_ReadEntry(whole, whole.U32At(image.codeTable + 4 * uint32_t(index)), image.newCodeFormat);
    // The slot is still empty here, so a later call for the same index reads the entry again.
    if (!whole.Ok()) return nullptr;
    slot = std::make_unique<VMBlock>();
    slot->size = int32_t(entry.length);
    // Points into the image and copies nothing: the image bytes must stay in place as long as the
    // block.
    slot->instructions = whole.Whole().Bytes() + entry.instructions;
    slot->start = int32_t(entry.blockOffset);
    slot->header[VMBUFFER_LOCALS_WORD] = entry.localsWord;
    slot->header[VMBUFFER_ENTRY_OFFSET] = entry.blockOffset;
    slot->name = entry.name ? entry.name : "";
    const VMUnitDebugInfo debug = VM_UnitDebugInfo(index);
    slot->lines = debug.lines;
    slot->source = debug.source;
    return slot.get();
}

// A damaged entry still counts as a bind but leaves the code object's fields as they were. The
// locals word packs three numbers: 0x80020003 gives 3 locals (low 16 bits), 2 arguments (the next
// 15) and flag 1 (the top bit).
void Bind(CCode& code) {
    ++g_vm.binds;
    if (VMBlock* block = BlockOf(code.m_index)) {
        code.m_pBytecode = block;
        code.m_pName = block->name;
        const uint32_t locals = block->header[VMBUFFER_LOCALS_WORD];
        code.m_localsCount = int32_t(locals & 0xFFFF);
        code.m_argumentsCount = int32_t((locals >> 16) & 0x7FFF);
        code.m_codeFlags = int32_t(locals >> 31);
        code.m_pLineTable = block->lines;
        code.m_pSource = block->source;
    }
}

void Run(CCode& code, CInstance* self, CInstance* other, ScriptValue& result, int32_t) {
    const ScriptArguments& arguments = Script_CurrentArguments();
    VM_ExecCode(&code, self, other, &result, nullptr, arguments.count, arguments.values);
}

void AbandonExecution(VMExec* exec) { VM_Abandon(exec); }

}  // namespace

VMState& VM_State() { return g_vm; }

void VM_SetArguments(ScriptValue* args, int32_t count) {
    g_vm.args = args;
    g_vm.argCount = count;
    Script_SetCurrentArguments({args, count, count});
}

// Destroys every block and string reference and zeroes the counters.
void VM_ResetState() {
    // The hooks that other subsystems install stay.
    const VMExtensionCall extensionCall = g_vm.extensionCall;
    const auto modelOperator = g_vm.modelOperator;
    const VMDebugHooks debugHooks = g_vm.debugHooks;
    g_vm = VMState{};
    g_vm.extensionCall = extensionCall;
    g_vm.modelOperator = modelOperator;
    g_vm.debugHooks = debugHooks;
}

void VM_SetExtensionCall(VMExtensionCall call) { g_vm.extensionCall = call; }

void VM_InstallModelHooks();  // VM_ModelHooks.cpp

// The reset and the model hooks come before the early return, so they also take effect for an
// image without bytecode.
void VM_Init() {
    VM_ResetState();
    VM_InstallModelHooks();
    const DataImage& image = Runner_Image();
    if (!image.codePresent || image.codeCount == 0 || Runner_IsCompiledMode()) return;
    ReadStrings();
    g_vm.localCount = CodeChunks().localCount;
    g_vm.trace = g_Options.trace;
    g_vm.installed = true;
    Code_SetInterpreter({Bind, Run});
    MemLog_SetContextSources(Code_CurrentBuiltinName, VM_MemLogFrames);
    // Starts from the services already installed and replaces two, so the others survive the
    // install.
    ErrorServices services = ErrorServices_Get();
    services.abandonExecution = AbandonExecution;
    services.interpreterLocation = VM_ErrorLocation;
    ErrorServices_Install(services);
}

VMCounters VM_Counters() { return {g_vm.binds, g_vm.runs}; }
