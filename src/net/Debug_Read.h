// The debugger's read commands and the game-structure dump.
//
// STAND-IN: no read command is served yet: each consumes no field and writes nothing after its
// command word, and the game-structure reply is the header alone. The value dumps need the
// object model's property enumeration.
#pragma once
#include <cstdint>

class DebugReply;
class DebugRequest;

void Debug_ReadCommand(int32_t command, DebugReply& reply, DebugRequest& request);
void Debug_SendGameStructure(DebugReply& reply);
