// STAND-IN: rooms have no layers yet, so no layer is found and creation on a layer always reports
// the missing layer. The rooms work's layer lookups take the place of these two.
#include "room/Command_Instance.h"

bool InstanceLayer_FindById(int32_t, InstanceLayer&) { return false; }

bool InstanceLayer_FindByName(const char*, InstanceLayer&) { return false; }
