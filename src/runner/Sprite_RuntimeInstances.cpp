/*
 * Marks the bounding box of each instance showing a given sprite as dirty and reports the instance
 * to the collision tree, on both the active and the deactivated list.
 */
#include "runner/Sprite_RuntimeInstances.h"

#include "assets/Sprite_Table.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"

namespace {

void MarkList(const InstanceList& list, int32_t sprite) {
    for (CInstance* instance = list.head; instance; instance = instance->m_pNext) {
        if (instance->sprite_index != sprite) continue;
        instance->bbox_dirty = true;
        CollisionTree_MarkMoved(instance);
    }
}

// Instances that only use the sprite as their mask keep their boxes.
void MarkInstances(int32_t sprite) {
    // Without a world there are no lists to walk.
    if (!World_Current) return;
    MarkList(World_Current->active, sprite);
    MarkList(World_Current->deactivated, sprite);
}

}  // namespace

void Sprite_InstallInstanceMarker() { Sprite_SetInstanceMarker(MarkInstances); }
