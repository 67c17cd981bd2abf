// STAND-IN for the saved-game stage; see the header.
#include "runner/Runner_LoopStages.h"

void Run_QueueSavedGameLoad() {}
void Run_ApplyQueuedLoad() {}
