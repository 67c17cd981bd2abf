/*
 * Without a current room, walks get one shared empty list.
 */
#include "instance/Instance_Lookup.h"

const InstanceList& Room_ActiveInstances() {
    static const InstanceList kNone;
    return World_Current ? World_Current->active : kNone;
}
