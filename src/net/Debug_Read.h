// The debugger's read commands: each reads its own fields from the request, in order, and appends
// its payload to the reply. The frame status (command 1) lives here; the state of the game
// (instances, objects, arrays, the frame) and its data (ds structures, buffers, images, watches)
// in the files named by the two headers below.
#pragma once
#include <cstdint>

class DebugReply;
class DebugRequest;

void Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request);
