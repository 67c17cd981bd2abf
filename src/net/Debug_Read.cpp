// STAND-IN; see the header.
#include "net/Debug_Read.h"

void Debug_ReadCommand(int32_t, DebugReply&, DebugRequest&) {}
void Debug_SendGameStructure(DebugReply&) {}
