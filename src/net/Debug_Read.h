// The debugger's read commands and the game-structure dump.
//
// The frame status (command 1) is served. STAND-IN for the rest: the other read commands consume
// no field and write nothing after their command word, and the game-structure reply is the header
// alone; the value dumps need the object model's property enumeration. The frame status reports
// 0 for the memory in use (the runtime heap keeps no total yet).
#pragma once
#include <cstdint>

class DebugReply;
class DebugRequest;

void Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request);
void Debug_SendGameStructure(DebugReply& reply);
