// Frame stages whose work is built elsewhere: the asynchronous request list, the collision events
// and loading a saved game.
//
// The asynchronous stage lives with the request list (Async_Requests.cpp), the collision stage
// with the collision events (Collision_Events.cpp).
// STAND-IN: the game-save work replaces the rest, keeping the names. Until then there is no saved
// game to load.
#pragma once

void Async_ProcessRequests();
void Event_Collisions();
// Queues the pending saved game for loading at the start of the next frame body, which applies it.
void Run_QueueSavedGameLoad();
void Run_ApplyQueuedLoad();
