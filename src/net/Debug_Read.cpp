#include "net/Debug_Read.h"

#include <string>

#include "core/Debug_Console.h"
#include "core/Profiler_Core.h"
#include "net/Debug_Link.h"
#include "net/Debug_Wire.h"

namespace {

void Debug_CmdFrameStatus(DebugReply& reply, DebugRequest& request) {
    const uint32_t tag = request.U32();
    const int32_t flags = request.S32();
    if (!request.Ok()) return;
    reply.U32(Debug_IsPaused() ? 1 : 0);
    reply.U32(tag);
    reply.S32(Debug_TakeAverageFrameRate());
    reply.U32(0);
    reply.U64(0);
    // Console text goes to the debugger only when "-debugconsole" asked for it.
    const std::string console = Debug_TakeConsoleOutput();
    reply.Text(Debug_Options().consoleForwarding ? console.c_str() : "");
    g_Profiler.SetEnabled((flags & 1) != 0);
    Debug_SetFramePacing((flags & 2) == 0);
    g_Profiler.WriteToBuffer(reply.Buffer());
}

}  // namespace

void Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request) {
    if (command == 1) Debug_CmdFrameStatus(reply, request);
}

void Debug_SendGameStructure(DebugReply&) {}
