// Read commands on the game's state: instances (7), script objects (8), the frame (11) and
// arrays (12). References the debugger hands back are the handles Debug_Values gave out. The
// frame state lives in Debug_ReadFrame.cpp.
#pragma once

class DebugReply;
class DebugRequest;

void Debug_CmdInstances(DebugReply& reply, DebugRequest& request);
void Debug_CmdObjects(DebugReply& reply, DebugRequest& request);
void Debug_CmdFrameState(DebugReply& reply, DebugRequest& request);
void Debug_CmdArrays(DebugReply& reply, DebugRequest& request);
