#include "runner/Runner_DebugState.h"

#include "net/Debug_FrameHooks.h"
#include "vm/VM_Buffer.h"
#include "vm/VM_Exec.h"
#include "vm/VM_State.h"

namespace {

// (unit index + 1) << 32 of a loaded block; 0 for one the table does not hold.
uint64_t CodeAddress(const VMBlock* block) {
    const auto& blocks = VM_State().blocks;
    for (size_t k = 0; k < blocks.size(); ++k)
        if (block && blocks[k].get() == block) return uint64_t(k + 1) << 32;
    return 0;
}

// A place on the frame's stack kept as a distance from its end.
uint8_t* AtDistance(const VMExec* frame, int64_t distance) { return frame->stack + frame->stackSize - distance; }

bool CurrentFrame(DebugCallFrame* out) {
    const VMExec* frame = VM_State().current;
    if (!frame || !frame->block) return false;
    out->code = CodeAddress(frame->block);
    out->pc = uint32_t(frame->pc);
    out->self = frame->self;
    out->other = frame->other;
    out->argc = VM_State().argCount;
    out->args = VM_State().args;
    out->locals = frame->locals;
    return true;
}

// Each record holds what its caller had: code, place, self and other, arguments and locals.
void CallStack(std::vector<DebugCallFrame>& records) {
    const VMExec* frame = VM_State().current;
    if (!frame) return;
    const VMCallRecord* record = frame->record;
    for (int32_t depth = 0; depth < frame->callDepth && record && record->block; ++depth) {
        DebugCallFrame r;
        r.code = CodeAddress(record->block);
        r.pc = uint32_t(record->pc);
        r.self = record->self;
        r.other = record->other;
        r.argc = record->argCount;
        r.args = record->arguments >= 0 ? reinterpret_cast<const ScriptValue*>(AtDistance(frame, record->arguments))
                                        : record->outsideArguments;
        r.locals = record->locals;
        records.push_back(r);
        record = record->previous >= 0 ? reinterpret_cast<const VMCallRecord*>(AtDistance(frame, record->previous))
                                       : nullptr;
    }
}

}  // namespace

void Runner_InstallDebugStateHooks() { Debug_InstallFrameHooks({CurrentFrame, CallStack}); }
