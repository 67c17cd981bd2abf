// Frame stages whose work lives with its own subsystem: the asynchronous request list
// (Async_Requests.cpp), the collision events (Collision_Events.cpp) and loading a saved game
// (Game_SaveLoad.cpp).
#pragma once

#include "collision/Collision_Events.h"

void Async_ProcessRequests();
// Queues the pending saved game (NEW_ROOM_LOAD_GAME at the end of a frame) for loading.
void Run_QueueSavedGameLoad();
// Right after the garbage collection at the start of a frame body: the queued saved game, when
// there is one, replaces the running game. True when it did.
bool Run_ApplyQueuedLoad();
