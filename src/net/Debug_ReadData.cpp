#include "net/Debug_ReadData.h"

void Debug_CmdWatches(DebugReply&, DebugRequest&) {}
void Debug_CmdDSDump(DebugReply&, DebugRequest&) {}
void Debug_CmdBuffers(DebugReply&, DebugRequest&) {}
void Debug_CmdSetDSElement(DebugReply&, DebugRequest&) {}
void Debug_CmdImages(DebugReply&, DebugRequest&) {}
