// Arbitrary watch requests handed to the debugger's link with the interpreter behind it: the
// peer's code, patches and strings must never write outside the code, run unchecked or run on
// without end, and a watch must leave the interpreter's string table and budget as it found them.
//
// Input: the payload of one watch request (u32 count, then the watches), after its header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../net/Net_TestWords.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"
#include "runner/Runner_DebugWatch.h"
#include "vm/VM_State.h"

namespace {

// What a watch left changed in the interpreter or the error modes; null when nothing.
const char* LeftBehind() {
    const VMState& vm = VM_State();
    if (!vm.strings.empty()) return "a watch's strings stayed in the interpreter's table";
    if (vm.budget != -1 || vm.current) return "a watch left the interpreter's budget or frame behind";
    if (Runtime_Error_Capturing()) return "a watch left error capture on";
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetEcho(false);
    GlobalVariableObject = QxObjectBase_Create(16, VALUE_UNSET, true);
    Runner_InstallDebugWatch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string header = nettest::Words({0xBE11C0DE, 44, uint32_t(16 + size), 10});
    // A copy of exactly the request's size, so that a read past it is seen.
    auto* bytes = static_cast<uint8_t*>(std::malloc(header.size() + size));
    std::memcpy(bytes, header.data(), header.size());
    if (size) std::memcpy(bytes + header.size(), data, size);
    IBuffer reply(64, buffer_grow, 1);
    ProcessDebugPacket(nullptr, &reply, bytes, int32_t(header.size() + size));
    std::free(bytes);
    if (const char* what = LeftBehind()) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
    return 0;
}
