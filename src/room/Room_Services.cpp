// STAND-IN for layers and cameras; see the header.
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

void Camera_InitFunctions() {}
void CCameraManager_CreateScriptInstance() {}
void CCameraManager_FreeScriptInstance() {}
bool Camera_GetInvViewProjMat(int32_t, float*) { return false; }

void Room_UpdateWindowSize() {}
