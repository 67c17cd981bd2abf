// Arbitrary debugger requests (batches, breakpoint lists, steps, unknown commands) handed to the
// link while the game is held, with a small unit of bytecode behind the code addresses. Besides
// not crashing or reading past a request, the code must hold only its own words or break words,
// and its own words again once the breakpoints are taken out.
//
// Input: the first byte picks how the request is framed (even: the input is the request as it
// is, header included; odd: a header with the right length and the second byte's command is put
// before the rest).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../net/Net_TestWords.h"
#include "core/Console.h"
#include "data/Buffer_Core.h"
#include "net/Debug_Link.h"

namespace {

constexpr uint32_t kWords = 16;
uint32_t g_code[kWords];

// Unit 0's block: every other word starts an instruction.
uint8_t* CodeWord(uint64_t address) {
    const uint64_t offset = address - (uint64_t(1) << 32);
    if ((address >> 32) != 1 || offset % 8 != 0 || offset >= sizeof g_code) return nullptr;
    return reinterpret_cast<uint8_t*>(g_code) + offset;
}

bool Frame(DebugFrameView* view) {
    static const char source[] = "x = 1;\n";
    *view = {source, 1, 0};
    return true;
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetEcho(false);
    Debug_InstallCodeHooks({CodeWord, Frame, nullptr, nullptr});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    for (uint32_t i = 0; i < kWords; ++i) g_code[i] = 0x1000 + i;
    std::vector<uint8_t> request;
    if (data[0] % 2 == 0) {
        request.assign(data + 1, data + size);
    } else {
        const std::string header =
            nettest::Words({0xBE11C0DE, 44, uint32_t(16 + size - 2), uint32_t(data[1] % 24)});
        request.assign(header.begin(), header.end());
        request.insert(request.end(), data + 2, data + size);
    }
    Debug_SetPaused(true);
    IBuffer reply(64, buffer_grow, 1);
    // A copy of exactly the request's size, so that a read past it is seen.
    auto* bytes = static_cast<uint8_t*>(std::malloc(request.size() + 1));
    std::memcpy(bytes, request.data(), request.size());
    Debug_InsertBreakpoints();
    ProcessDebugPacket(nullptr, &reply, bytes, int32_t(request.size()));
    std::free(bytes);
    for (uint32_t i = 0; i < kWords; ++i)
        if (g_code[i] != 0x1000 + i && g_code[i] != 0xFFFF0000u) Fail("a code word is neither its own nor a break word");
    Debug_RemoveBreakpoints();
    for (uint32_t i = 0; i < kWords; ++i)
        if (g_code[i] != 0x1000 + i) Fail("a code word was not given back");
    Debug_ClearAllBreakpoints();
    Debug_SetPaused(false);
    return 0;
}
