/*
 * Destroys instances and switches their object by updating their fields and performing the destroy
 * and create events around the change.
 */
#include "runner/Command_Instance.h"

#include <string>

#include "core/Error_Runtime.h"
#include "runner/Event_Perform.h"
#include "runner/Instance_Core.h"
#include "runner/Instance_List.h"
#include "runner/Object_Resource.h"

void Command_Destroy(CInstance* instance) {
    if (instance->destroy_performed) return;
    // Set before the event runs, so a destroy event that destroys its own instance again returns
    // at once instead of recursing.
    instance->destroy_performed = true;
    Event_Perform(instance, instance, ev_destroy, 0);
    instance->marked = true;
    ++Instance_DestroyedCount;
}

void Command_InstanceChange(CInstance* instance, int32_t object, bool perform) {
    if (!Object_Exists(object)) {
        Error_ReportRuntime(("Asking to change into non-existing object: " + std::to_string(object)).c_str(), false);
        return;
    }
    if (object == instance->object_index) return;
    // An instance whose destroy event has already begun does not get it a second time.
    if (perform && !instance->destroy_performed) Event_Perform(instance, instance, ev_destroy, 0);
    instance->ChangeObject(object);
    if (perform) Event_Perform(instance, instance, ev_create, 0);
}
