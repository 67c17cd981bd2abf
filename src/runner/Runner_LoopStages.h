// Frame stages whose work is built elsewhere: the asynchronous request list, the collision events
// and loading a saved game.
//
// The asynchronous stage lives with the request list (Async_Requests.cpp).
// STAND-IN: the collision and game-save work replace the rest, keeping the names. Until then
// there are no collision events and no saved game to load.
#pragma once

void Async_ProcessRequests();
void Event_Collisions();
// Queues the pending saved game for loading at the start of the next frame body, which applies it.
void Run_QueueSavedGameLoad();
void Run_ApplyQueuedLoad();
