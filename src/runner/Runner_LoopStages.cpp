// STAND-IN for the collision and saved-game stages; see the header.
#include "runner/Runner_LoopStages.h"

void Event_Collisions() {}
void Run_QueueSavedGameLoad() {}
void Run_ApplyQueuedLoad() {}
