/*
 * Routes each read command to the function that parses its fields and appends its payload, and
 * answers the frame status itself. That answer also has effects: it restarts the frame-rate sums
 * and applies the debugger's profiler and pacing switches.
 */
#include "net/Debug_Read.h"

#include "core/Console.h"
#include "core/Profiler_Core.h"
#include "net/Debug_Link.h"
#include "net/Debug_ReadData.h"
#include "net/Debug_ReadState.h"
#include "net/Debug_ReadStatus.h"
#include "net/Debug_Wire.h"

namespace {

void Debug_CmdFrameStatus(DebugReply& reply, DebugRequest& request) {
    const uint32_t tag = request.U32();
    const int32_t flags = request.S32();
    // Both fields are read before anything is written or switched, so a short request changes
    // nothing.
    if (!request.Ok()) return;
    reply.U32(Debug_IsPaused() ? 1 : 0);
    reply.U32(tag);
    reply.S32(Debug_TakeAverageFrameRate());
    reply.U32(Debug_MemoryInUse(reply));
    reply.U64(0);
    Debug_WriteConsoleOutput(reply);
    // Bit 0 turns the profiler on, bit 1 turns pacing off: flags 3 profile an unpaced game, flags
    // 0 do neither.
    g_Profiler.SetEnabled((flags & 1) != 0);
    Debug_SetFramePacing((flags & 2) == 0);
    g_Profiler.WriteToBuffer(reply.Buffer());
}

}  // namespace

void Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request) {
    switch (command) {
    case 1: Debug_CmdFrameStatus(reply, request); return;
    case 7: Debug_CmdInstances(reply, request); return;
    case 8: Debug_CmdObjects(reply, request); return;
    case 10: Debug_CmdWatches(reply, request); return;
    case 11: Debug_CmdFrameState(reply, request); return;
    case 12: Debug_CmdArrays(reply, request); return;
    case 13: Debug_CmdDSDump(reply, request); return;
    case 16: Debug_CmdBuffers(reply, request); return;
    case 17: Debug_CmdSetDSElement(reply, request); return;
    case 18: Debug_CmdImages(reply, request); return;
    // Nothing is read or appended for an unknown command.
    default: dbg_printf("Debug_ReadCommand: unknown command %d\n", command);
    }
}
