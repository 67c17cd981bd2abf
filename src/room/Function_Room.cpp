// STAND-IN: the rooms work registers the room builtins here.
#include "room/Function_Room.h"

void Room_RegisterBuiltins(bool) {}
