#include "net/Debug_ReadState.h"

void Debug_CmdInstances(DebugReply&, DebugRequest&) {}
void Debug_CmdObjects(DebugReply&, DebugRequest&) {}
void Debug_CmdFrameState(DebugReply&, DebugRequest&) {}
void Debug_CmdArrays(DebugReply&, DebugRequest&) {}
