// What the debugger's frame state reads of the running bytecode. The interpreter sits beside the
// network layer, so the runner installs these; without them no bytecode frame is ever current.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class QxObjectBase;
struct ScriptValue;

// A bytecode frame or a call record as the debugger sees it. A code address is
// (unit index + 1) << 32, the link's form; 0 for code that is not a loaded unit.
struct DebugCallFrame {
    uint64_t code = 0;
    uint32_t pc = 0;  // byte offset in the unit's code
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    int32_t argc = 0;
    const ScriptValue* args = nullptr;
    QxObjectBase* locals = nullptr;
};

struct DebugFrameHooks {
    // The running frame with the running script's arguments; false when no bytecode runs.
    bool (*currentFrame)(DebugCallFrame* frame) = nullptr;
    // The call records from the current frame outward, each with the caller's own arguments and
    // locals, as far as the frame's depth goes and the records hold code.
    void (*callStack)(std::vector<DebugCallFrame>& records) = nullptr;
};
// Null members fall back to "no bytecode is running".
void Debug_InstallFrameHooks(const DebugFrameHooks& hooks);
