// STAND-IN for the asynchronous and collision stages; see the header.
#include "runner/Runner_LoopStages.h"

void Async_ProcessRequests() {}
void Run_QueueSavedGameLoad() {}
void Run_ApplyQueuedLoad() {}
