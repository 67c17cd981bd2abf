/*
 * Drives the runner's global state from outside its entry point. StartRunner clears what an
 * earlier game left before it parses the command line and starts up, RunFrames then steps the
 * loop, and StopRunner ends the game and resets the same modules again.
 */
#include "common/Test_InProcess.h"

#include <memory>
#include <utility>

#include "assets/Asset_Services.h"
#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "input/IO_Services.h"
#include "os/OS_Window.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_Startup.h"

namespace looptest {

namespace {
SymbolRef* const kNoRefs[] = {nullptr};
StackTraceFrame* g_chainHead = nullptr;
}  // namespace

// The record points at `functions` as well as at the image bytes, so that array must stay in place
// too.
GameCodeLinkInfo LinkRecord(const std::vector<uint8_t>& image, const CompiledFunctionEntry* functions, int32_t count) {
    return {image.data(), uint32_t(image.size()), 0, 0, count, kNoRefs, kNoRefs, functions, &g_chainHead};
}

bool StartRunner(const std::string& commandLine, const GameCodeLinkInfo* link) {
    Runner_ResetModules();
    Runner_ResetPassState();
    Runner_SetCommandLine(commandLine);
    Runner_ParseCommandLine(commandLine.c_str());
    g_Loop.sleepEnabled = false;
    Runner_InitTables();
    return Runner_StartUp(link);
}

int32_t RunFrames(int32_t count) {
    int32_t ran = 0;
    // The running flag is tested before each frame, so a frame that ends the game still counts.
    for (; ran < count && Run_Running; ++ran) {
        IO_CopyPointerBlock();
        Run_Frame();
        Runner_ProcessMessages();
    }
    return ran;
}

void StopRunner() {
    Run_EndGame();
    Runner_ShutdownModules();
    Runner_ShutdownAll();
    Runner_FreeStartupStrings();
    Runner_ResetModules();
    Runner_ResetPassState();
    OS_Window_FlushQuit();
}

int32_t AddBoxSprite(int32_t size) {
    auto sprite = std::make_unique<CSprite>();
    sprite->m_numb = 1;
    sprite->m_width = sprite->m_height = size;
    // The box edges are inclusive: a size of 16 gives right and bottom 15.
    sprite->m_bboxRight = sprite->m_bboxBottom = size - 1;
    return Sprite_Add(std::move(sprite), "spr_box");
}

}  // namespace looptest
