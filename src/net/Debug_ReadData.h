// Read commands on the game's data: watches (10), ds dumps (13), buffers (16), a ds element
// written (17) and surface or texture pixels (18).
//
// STAND-IN: each consumes no field and writes nothing after its command word.
#pragma once

class DebugReply;
class DebugRequest;

void Debug_CmdWatches(DebugReply& reply, DebugRequest& request);
void Debug_CmdDSDump(DebugReply& reply, DebugRequest& request);
void Debug_CmdBuffers(DebugReply& reply, DebugRequest& request);
void Debug_CmdSetDSElement(DebugReply& reply, DebugRequest& request);
void Debug_CmdImages(DebugReply& reply, DebugRequest& request);
