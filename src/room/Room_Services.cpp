// STAND-IN for layers; see the header.
#include "room/Room_Services.h"

#include "instance/Instance_Core.h"

void Layer_AddInstance(CRoom*, CInstance*) {}

void Layer_RemoveInstance(CRoom*, CInstance* instance) {
    instance->layer = -1;
    instance->on_layer = false;
}

void Layer_RoomStart(CRoom*) {}
void Layer_RoomEnd(CRoom*) {}
void Layer_InitFunctions() {}

