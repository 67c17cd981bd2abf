// Joins the remote debugger (networking) to the interpreter and the runner, which sit beside and
// above it: the debugger reaches code words, frames and the step state only through these hooks.
#include "runner/Runner_DebugHooks.h"

#include "core/Run_State.h"
#include "net/DebugOverlay_Markers.h"
#include "net/Debug_Link.h"
#include "room/Room_Table.h"
#include "runner/Runner_DebugPick.h"
#include "runner/Runner_DebugState.h"
#include "runner/Runner_DebugStructure.h"
#include "runner/Runner_DebugWatch.h"
#include "runner/Runner_Loop.h"
#include "runner/Runner_LoopState.h"
#include "runner/Runner_ModalHooks.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Debug.h"
#include "vm/VM_Exec.h"
#include "vm/VM_Lines.h"
#include "vm/VM_State.h"

namespace {

// A code address is (unit index + 1) << 32 plus a byte offset; only the first word of an
// instruction of a block that passed preparation is handed out. A block is prepared here when its
// code has not run yet, so that a breakpoint can wait for it.
uint8_t* CodeWord(uint64_t address) {
    const uint64_t unit = address >> 32;
    const uint64_t offset = address & 0xFFFFFFFFu;
    const auto& blocks = VM_State().blocks;
    if (unit == 0 || unit > blocks.size()) return nullptr;
    VMBlock* block = blocks[size_t(unit - 1)].get();
    if (!block || !block->Prepare() || offset % 4 != 0) return nullptr;
    if (offset >= uint64_t(block->size) || offset / 4 >= block->offsetMap.size()) return nullptr;
    const int32_t n = block->offsetMap[size_t(offset / 4)];
    const auto& starts = block->verified.offsets;
    if (n < 0 || size_t(n) >= starts.size() || uint64_t(starts[size_t(n)]) != offset) return nullptr;
    // The image's copy belongs to the runner and may be written; the embedded bytes never hold code.
    return const_cast<uint8_t*>(block->instructions) + offset;
}

bool CurrentFrame(DebugFrameView* view) {
    const VMExec* frame = VM_State().current;
    if (!frame || !frame->block) return false;
    view->source = frame->block->source;
    view->line = VM_GetSourceLineNumber(VM_FindLineEntry(frame->block->lines, frame->pc), view->source, nullptr);
    view->depth = frame->callDepth;
    return true;
}

DebugStep GetStep() {
    const VMDebugState& d = VM_DebugState();
    return {d.stepMode, d.stepSource, d.stepLine, d.stepDepth};
}

void SetStep(const DebugStep& step) {
    VMDebugState& d = VM_DebugState();
    d.stepMode = step.mode;
    d.stepSource = step.source;
    d.stepLine = step.line;
    d.stepDepth = step.depth;
}

void Hold(bool held) { Run_DebuggerWait = held; }
void Pace(bool on) { g_Loop.sleepEnabled = on; }
void WaitAtStart() {
    g_Loop.waitForDebugger = true;
    Run_DebuggerWait = true;
}
void EnterFirstRoom() { Run_EnterRoom(Room_First(), true); }
void Restart() { New_Room = NEW_ROOM_RESTART_GAME; }
void WaitWhilePaused() { Debug_WaitWhilePaused(); }

}  // namespace

void Runner_InstallDebugHooks() {
    DebugOverlay_Init();
    Runner_InstallModalHooks();
    Debug_InstallCodeHooks({CodeWord, CurrentFrame, GetStep, SetStep});
    DebugRunnerHooks runner;
    runner.hold = Hold;
    runner.enterFirstRoom = EnterFirstRoom;
    runner.restart = Restart;
    runner.processMessages = Runner_ProcessMessages;
    runner.firstButtonDown = Runner_DebugFirstButtonDown;
    runner.instanceUnderMouse = Runner_DebugInstanceUnderMouse;
    runner.pace = Pace;
    runner.waitAtStart = WaitAtStart;
    Debug_InstallRunnerHooks(runner);
    Runner_InstallDebugStructure();
    Runner_InstallDebugWatch();
    Runner_InstallDebugStateHooks();
    VM_SetDebugHooks({Debug_ServerExists, Debug_Tick, Debug_RemoveBreakpoints, Debug_InsertBreakpoints, WaitWhilePaused});
}
