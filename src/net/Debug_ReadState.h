// Read commands on the game's state: instances (7), script objects (8), the frame (11) and
// arrays (12). References the debugger hands back are the handles Debug_Values gave out.
//
// STAND-IN: the frame state (11) consumes no field and writes nothing after its command word.
#pragma once

class DebugReply;
class DebugRequest;

void Debug_CmdInstances(DebugReply& reply, DebugRequest& request);
void Debug_CmdObjects(DebugReply& reply, DebugRequest& request);
void Debug_CmdFrameState(DebugReply& reply, DebugRequest& request);
void Debug_CmdArrays(DebugReply& reply, DebugRequest& request);
