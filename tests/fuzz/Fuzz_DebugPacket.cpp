// Arbitrary debugger requests (batches of frame states, watches and arrays, breakpoint lists,
// steps, unknown commands) handed to the link while real bytecode is paused at a breakpoint: a
// script's frame with arguments and a local, and the caller's call record with its own local.
// Besides not crashing or reading past a request, the code must hold its own words while the game
// waits, the run must still give its result with nothing but its own words or break words left
// in the code, and its own words again once the breakpoints are cleared.
//
// Input: the first byte picks how the request is framed (even: the input is the request as it
// is, header included; odd: a header with the right length and the second byte's command is put
// before the rest).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../net/Net_TestWords.h"
#include "Fuzz_Support.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Script_Table.h"
#include "data/Buffer_Core.h"
#include "image/Image_Data.h"
#include "net/Debug_Link.h"
#include "net/Debug_Values.h"
#include "runner/Runner_DebugHooks.h"
#include "runner/Runner_StartupChunks.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Services.h"
#include "vm/VM_State.h"
#include "writer/Writer_Assembler.h"
#include "writer/Writer_Chunks.h"
#include "writer/Writer_ChunksCode.h"
#include "writer/Writer_DebugInfo.h"

namespace {

// main keeps a local and calls scr_inner with two arguments, which keeps a local of its own and
// stops at its second line; main returns 3.
const std::vector<qxwriter::AssemblyUnit> kUnits = {
    {"main", "push.i 5\nconv.i.v\npop.v.v local.m\n"
             "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\ncall.i scr_inner 2\npopz.v\n"
             "push.i 3\nconv.i.v\nret.v"},
    {"scr_inner", "push.i 9\nconv.i.v\npop.v.v local.n\n"
                  "push.i 6\nconv.i.v\nret.v"},
};
const std::vector<qxwriter::DebugUnitInfo> kLines = {
    {{{0, 0}, {20, 7}, {56, 14}}, "main 1\nmain 2\nmain 3"},
    {{{0, 0}, {20, 8}}, "inner 1\ninner 2"},
};
constexpr uint64_t kStop = (uint64_t(2) << 32) + 20;  // scr_inner's second line

std::vector<uint8_t> g_image;
GameCodeLinkInfo g_link{};
std::vector<std::vector<uint8_t>> g_ownCode;  // each block's bytes as loaded
size_t g_strings = 0;                         // the image's strings

// The request being tried, served at the first stop of a run.
const uint8_t* g_request = nullptr;
int32_t g_requestSize = 0;
bool g_served = false;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

std::vector<uint8_t> Image() {
    qxwriter::ImageWriter writer;
    qxwriter::HeaderInfo header;
    header.displayName = "Paused";
    header.roomOrder = {0};
    qxwriter::AddHeaderChunk(writer, header);
    qxwriter::AddScriptChunk(writer, {qxwriter::ScriptInfo{"scr_inner", 1, {}}});
    qxwriter::AddAssembledCode(writer, kUnits, header.version);
    writer.AddStringChunk();
    return writer.Build();
}

bool LoadGame() {
    g_image = Image();
    g_link.image = g_image.data();
    g_link.imageSize = uint32_t(g_image.size());
    GameLoadRequest request;
    request.link = &g_link;
    Runner_RegisterChunkOwners();
    if (!RunnerLoadGame(request) || !Runner_ScanGameHeader()) return false;
    Runner_LoadDebugInfo(qxwriter::BuildDebugInfo(kLines));
    VM_Init();
    return Runner_ProcessChunks() && Script_Prepare();
}

// 0: the code holds its own words; 1: also break words; 2: neither.
int32_t CodeState() {
    int32_t state = 0;
    const auto& blocks = VM_State().blocks;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const std::vector<uint8_t>& own = g_ownCode[k];
        for (size_t at = 0; blocks[k] && at + 4 <= own.size(); at += 4) {
            uint32_t word, loaded;
            std::memcpy(&word, blocks[k]->instructions + at, 4);
            std::memcpy(&loaded, own.data() + at, 4);
            if (word == loaded) continue;
            if (word != VM_BREAKPOINT_WORD) return 2;
            state = 1;
        }
    }
    return state;
}

void Ask(const std::string& request) {
    IBuffer reply(64, buffer_grow, 1);
    ProcessDebugPacket(nullptr, &reply, reinterpret_cast<const uint8_t*>(request.data()), int32_t(request.size()));
}

// The break's wait: the game is held while the request is served, once a run.
void ServeRequest() {
    if (g_served) return;
    g_served = true;
    Debug_SetPaused(true);
    IBuffer reply(64, buffer_grow, 1);
    ProcessDebugPacket(nullptr, &reply, g_request, g_requestSize);
    if (CodeState() != 0) Fail("the code holds break words while the game waits");
}

bool Always() { return true; }

std::string Text(const std::string& text) { return nettest::Words({uint32_t(text.size() + 1)}) + text + '\0'; }

// A batch as a debugger sends one at a stop, framed as the input is: the frame state in full and
// a watch on the paused script's local.
std::string BatchSeed() {
    const std::vector<uint8_t> code = qxwriter::AssembleListing("push.l.v 100001\nret.v");
    std::string payload = nettest::Words({2, 11, 0x7F, 10, 1, 1}) + Text("w") + nettest::Words({uint32_t(code.size())});
    payload.append(code.begin(), code.end());
    payload += nettest::Words({0, 0, 0, 0});
    return std::string(1, '\0') + nettest::Words({0xBE11C0DE, 44, uint32_t(16 + payload.size()), 19}) + payload;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Console_SetEcho(false);
    if (!LoadGame()) Fail("the game did not load");
    Runtime_Error_SetCapture(true);  // no dialog for an error of the run
    for (const auto& block : VM_State().blocks) {
        g_ownCode.emplace_back();
        if (block) g_ownCode.back().assign(block->instructions, block->instructions + block->size);
    }
    g_strings = VM_State().strings.size();
    Runner_InstallDebugHooks();
    VM_SetDebugHooks({Always, nullptr, Debug_RemoveBreakpoints, Debug_InsertBreakpoints, ServeRequest});
    fuzzsupport::Plant(argc, argv, {{"batch-at-a-stop", BatchSeed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    std::vector<uint8_t> request;
    if (data[0] % 2 == 0) {
        request.assign(data + 1, data + size);
    } else {
        const std::string header =
            nettest::Words({0xBE11C0DE, 44, uint32_t(16 + size - 2), uint32_t(data[1] % 24)});
        request.assign(header.begin(), header.end());
        request.insert(request.end(), data + 2, data + size);
    }
    // A copy of exactly the request's size, so that a read past it is seen.
    auto* bytes = static_cast<uint8_t*>(std::malloc(request.size()));
    std::memcpy(bytes, request.data(), request.size());
    g_request = bytes;
    g_requestSize = int32_t(request.size());
    g_served = false;
    Ask(nettest::Words({0xBE11C0DE, 44, 32, 9, 1, uint32_t(kStop), uint32_t(kStop >> 32), 1}));
    Debug_InsertBreakpoints();  // as the frame's tick does

    CCode main(0, 0);
    ScriptValue result = ScriptValue::OfKind(VALUE_UNDEFINED);
    Code_Main_Execute(nullptr, nullptr, &main, result, 0);
    if (!g_served) Fail("the run never stopped at its breakpoint");
    if (result.Kind() != VALUE_REAL || result.real != 3) Fail("the run lost its result");
    result.FreePayload();
    if (VM_State().current || VM_State().strings.size() != g_strings) Fail("the run left a frame or a watch's strings behind");
    if (CodeState() == 2) Fail("a code word is neither its own nor a break word");

    Debug_ClearAllBreakpoints();
    if (CodeState() != 0) Fail("a code word was not given back");
    Debug_SetPaused(false);
    VM_DebugState().stepMode = VM_STEP_NONE;
    VM_DebugState().breakRequest = false;
    Debug_ResetHandles();
    std::free(bytes);
    return 0;
}
