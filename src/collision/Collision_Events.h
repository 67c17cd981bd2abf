// The collision stage of a frame: collision events between the instances of the current room.
#pragma once

void Event_Collisions();
