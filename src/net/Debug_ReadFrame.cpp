// The frame state (command 11): what the game holds now, paused or running, switched item by item
// by the request's flag bits.
#include <algorithm>

#include "core/Object_Base.h"
#include "core/Value_Script.h"
#include "data/DS_Pool.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "net/Debug_FrameHooks.h"
#include "net/Debug_Link.h"
#include "net/Debug_ReadInstance.h"
#include "net/Debug_ReadState.h"
#include "net/Debug_ReadStatus.h"
#include "net/Debug_Values.h"
#include "net/Debug_Wire.h"
#include "render/GR_AppSurface.h"
#include "render/GR_Primitive.h"
#include "render/GR_State.h"
#include "render/GR_Surface.h"
#include "render/GR_Texture.h"

namespace {

enum : int32_t {
    FLAG_INSTANCES = 1 << 0,
    FLAG_RENDER_STATE = 1 << 1,
    FLAG_SURFACES = 1 << 2,
    FLAG_GLOBALS = 1 << 3,
    FLAG_LOCALS = 1 << 4,
    FLAG_SELF = 1 << 5,
    FLAG_CALL_STACK = 1 << 6,
};

bool NoFrame(DebugCallFrame*) { return false; }
void NoRecords(std::vector<DebugCallFrame>&) {}

DebugFrameHooks& Hooks() {
    static DebugFrameHooks hooks{NoFrame, NoRecords};
    return hooks;
}

uint32_t IdOf(const CInstance* instance) { return instance ? uint32_t(instance->id) : 0; }

// Entries {s32 slot, value} of the globals; the empty list when switched off.
void WriteGlobals(DebugReply& reply, bool on) {
    Debug_WriteSlotList(reply, on ? GlobalVariableObject : nullptr, 0);
}

void WriteLocals(DebugReply& reply, const QxObjectBase* locals, bool on) {
    Debug_WriteSlotList(reply, on ? locals : nullptr, DEBUG_LOCAL_VARIABLE_BASE);
}

// The slot counts of the six pools, free slots included.
void Debug_WriteDSCounts(DebugReply& reply) {
    for (int32_t count : {g_DS.lists.count, g_DS.stacks.count, g_DS.maps.count, g_DS.queues.count,
                          g_DS.priorities.count, g_DS.grids.count})
        reply.U32(uint32_t(count));
}

// Entries {u32 id, u32 object index} of the current room's active list, in list order.
void WriteInstanceList(DebugReply& reply, bool on) {
    DebugCountedList list(reply);
    for (CInstance* i = on && World_Current ? World_Current->active.head : nullptr; i; i = i->m_pNext) {
        reply.U32(uint32_t(i->id));
        reply.U32(uint32_t(i->object_index));
        list.Add();
    }
    list.Close();
}

void Debug_WriteRenderState(DebugReply& reply, bool on) {
    if (!on) {
        reply.U32(0);
        return;
    }
    reply.U32(38);
    g_GPUState.WriteRenderStates(reply.Buffer());
    reply.U32(GR_Draw_GetVertexColour());
    reply.U32(GR_Draw_GetAlphaByte());
    reply.U32(g_GRProjection.mode3D ? 1 : 0);
}

void Debug_WriteSurfaceList(DebugReply& reply, bool on) {
    const int32_t slots = on ? GR_Texture_Count() : 0;
    reply.S32(slots);
    if (slots <= 0) return;
    reply.S32(GR_ApplicationSurfaceId());
    DebugCountedList list(reply);
    for (int32_t id : GR_Surface_Ids()) {
        reply.U32(uint32_t(id));
        list.Add();
    }
    list.Close();
}

void WriteArguments(DebugReply& reply, const DebugCallFrame& frame) {
    reply.U32(uint32_t(std::max(frame.argc, 0)));
    for (int32_t k = 0; k < frame.argc; ++k) Debug_WriteValue(reply, frame.args[k]);
}

// The running script's arguments, then each call record with the locals it holds.
void Debug_WriteCallStack(DebugReply& reply, const DebugCallFrame& current, bool on) {
    if (!on) {
        reply.U32(0xFFFFFFFFu);
        return;
    }
    WriteArguments(reply, current);
    std::vector<DebugCallFrame> records;
    Hooks().callStack(records);
    DebugCountedList list(reply);
    for (const DebugCallFrame& record : records) {
        reply.U64(record.code);
        reply.U32(record.pc);
        reply.U32(IdOf(record.self));
        reply.U32(IdOf(record.other));
        WriteArguments(reply, record);
        WriteLocals(reply, record.locals, true);
        list.Add();
    }
    list.Close();
}

void WriteBytecodeFrame(DebugReply& reply, int32_t flags) {
    DebugCallFrame frame;
    if (!Hooks().currentFrame(&frame)) {
        reply.U64(~uint64_t(0));
        return;
    }
    reply.U64(frame.code);
    reply.U32(frame.pc);
    reply.U32(IdOf(frame.self));
    reply.U32(IdOf(frame.other));
    WriteLocals(reply, frame.locals, (flags & FLAG_LOCALS) != 0);
    const bool self = (flags & FLAG_SELF) && frame.self;
    reply.U32(self ? 1 : 0);
    if (self) Debug_WriteInstance(reply, frame.self);
    Debug_WriteCallStack(reply, frame, (flags & FLAG_CALL_STACK) != 0);
}

void Debug_WriteRunningState(DebugReply& reply, int32_t flags) {
    WriteGlobals(reply, (flags & FLAG_GLOBALS) != 0);
    Debug_WriteDSCounts(reply);
    WriteInstanceList(reply, (flags & FLAG_INSTANCES) != 0);
}

// The error report being shown to the debugger is sent as long as it is shown; the link clears it
// when the wait for the debugger ends.
void Debug_WritePausedState(DebugReply& reply, int32_t flags) {
    reply.U32(Debug_MemoryInUse(reply));
    reply.U64(0);
    WriteBytecodeFrame(reply, flags);
    WriteGlobals(reply, (flags & FLAG_GLOBALS) != 0);
    Debug_WriteConsoleOutput(reply);
    Debug_WriteDSCounts(reply);
    WriteInstanceList(reply, (flags & FLAG_INSTANCES) != 0);
    Debug_WriteRenderState(reply, (flags & FLAG_RENDER_STATE) != 0);
    Debug_WriteSurfaceList(reply, (flags & FLAG_SURFACES) != 0);
    const char* error = Debug_PendingError();
    reply.Text(error ? error : "");
}

}  // namespace

void Debug_InstallFrameHooks(const DebugFrameHooks& hooks) {
    Hooks().currentFrame = hooks.currentFrame ? hooks.currentFrame : NoFrame;
    Hooks().callStack = hooks.callStack ? hooks.callStack : NoRecords;
}

void Debug_CmdFrameState(DebugReply& reply, DebugRequest& request) {
    const int32_t flags = request.S32();
    if (!request.Ok()) return;
    // Arrays the game let go of since the last request are let go of before new handles go out.
    Debug_SweepHandles();
    const bool paused = Debug_IsPaused();
    reply.U32(paused ? 1 : 0);
    if (paused)
        Debug_WritePausedState(reply, flags);
    else
        Debug_WriteRunningState(reply, flags);
}
