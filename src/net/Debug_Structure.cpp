#include "net/Debug_Structure.h"

void Debug_SendGameStructure(DebugReply&) {}
