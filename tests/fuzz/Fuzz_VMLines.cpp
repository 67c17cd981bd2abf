// Arbitrary bytes for the source-line lookups and the disassembler: a debug-information file
// whose "DBGI" blocks and "SCPT" texts are looked up for every unit, a source text of any bytes
// looked up at many positions, and the bytes listed as bytecode. Nothing may read outside them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "image/Image_Data.h"
#include "vm/VM_Disassemble.h"
#include "vm/VM_Lines.h"
#include "vm/VM_Services.h"
#include "vm/VM_State.h"

namespace {

class Discard : public tagIConsole {
public:
    void Output(const char*, ...) override {}
};

void LookUp(const VMBuffer* lines, const char* source, int32_t offset) {
    const VMLineEntry* entry = VM_FindLineEntry(lines, offset);
    char* name = nullptr;
    VM_GetSourceLineNumber(entry, source, &name);
    MemoryManager_Free(name);
    VM_GetSourceLineText(entry, source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Console_SetEcho(false), true);
    (void)quiet;
    if (size == 0) return 0;
    // The first byte splits the rest into the debug file and a source text.
    const size_t split = 1 + (size - 1) * data[0] / 255;
    Runner_LoadDebugInfo(std::vector<uint8_t>(data + 1, data + split));
    for (int32_t unit = -1; unit < 4; ++unit) {
        const VMUnitDebugInfo info = VM_UnitDebugInfo(unit);
        for (int32_t offset : {-4, 0, 4, 8, 64, 1 << 20}) LookUp(info.lines, info.source, offset);
    }
    const std::string text(reinterpret_cast<const char*>(data + split), size - split);
    const std::vector<VMLineEntry> entries = {{0, 0}, {4, uint32_t(text.size() / 2)}, {8, uint32_t(text.size())},
                                              {12, uint32_t(text.size() + 7)}, {16, 0xFFFFFFFFu}};
    const VMBuffer lines{int32_t(8 * entries.size()), {0, 0}, reinterpret_cast<const uint8_t*>(entries.data())};
    for (int32_t offset = 0; offset <= 16; offset += 4) LookUp(&lines, text.c_str(), offset);

    const std::vector<uint8_t> code(data, data + size);
    Discard console;
    VM_Disassemble("fuzz", VMBuffer{int32_t(code.size() / 4 * 4), {0, 0}, code.data()}, &console);
    Runner_FreeGameImage();
    VM_ResetState();
    return 0;
}
