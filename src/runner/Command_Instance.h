// Destroying an instance and changing its object: the commands that instance_destroy,
// instance_change and the position queries share.
#pragma once
#include <cstdint>

class CInstance;

// Performs the destroy event once and marks the instance; the room purges it later.
void Command_Destroy(CInstance* instance);
// Changes the instance into `object` (fields now, object lists after the stage), with the destroy
// and create events when `perform` asks. An object that does not exist is a runtime error and
// changes nothing; the instance's own object changes nothing either.
void Command_InstanceChange(CInstance* instance, int32_t object, bool perform);
