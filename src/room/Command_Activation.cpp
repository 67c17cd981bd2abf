/*
 * Turns the deactivated flag of instances on or off, chosen by target, by region or all at once.
 * The bulk commands go through FlipGathered, which collects the instances holding the opposite
 * flag and asks a pick function about each, while self, other and single ids are handled directly.
 * Both ways end in SetDeactivated, which sets the flag and queues the instance in
 * ActivationChangeList. The gathered vector is shared state, so one walk must finish before the
 * next one starts.
 */
#include "room/Command_Activation.h"

#include <vector>

#include "assets/Asset_Services.h"
#include "core/Run_State.h"
#include "instance/Instance_IdMap.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"
#include "room/Command_Instance.h"
#include "room/Command_InstanceState.h"
#include "room/Room_Run.h"

namespace {

// Only a starting size: the vector grows past 32 when needed, and clear() keeps the capacity it
// has reached.
constexpr size_t kGatherCapacity = 32;

void GatherFrom(const InstanceList& list, bool deactivated, std::vector<CInstance*>& into) {
    for (CInstance* instance = list.head; instance; instance = instance->m_pNext)
        if (!instance->marked && instance->deactivated == deactivated) into.push_back(instance);
}

// The room's instances, active list first, that are not destroyed and whose flag is `deactivated`.
const std::vector<CInstance*>& Gather(bool deactivated) {
    std::vector<CInstance*>& gathered = Command_InstanceState().gathered;
    gathered.clear();
    gathered.reserve(kGatherCapacity);
    if (Room_Current()) {
        GatherFrom(Room_Current()->active, deactivated, gathered);
        GatherFrom(Room_Current()->deactivated, deactivated, gathered);
    }
    return gathered;
}

// An instance flipped twice before the queue is handled stands in it once, holding the flag set
// last.
void SetDeactivated(CInstance* instance, bool deactivated) {
    instance->deactivated = deactivated;
    InstanceArray::AddUnique(ActivationChangeList(), instance);
}

// Every gathered instance that `pick` chooses gets the flag `deactivated` in place of its own.
template <typename Pick>
void FlipGathered(bool deactivated, Pick&& pick) {
    // Gathering the opposite flag means an instance already in the wanted state is neither
    // rewritten nor queued.
    for (CInstance* instance : Gather(!deactivated))
        if (pick(instance)) SetDeactivated(instance, deactivated);
}

void KeepCallerActive(CInstance* self) {
    if (self && !self->marked) SetDeactivated(self, false);
}

// With a sprite or a mask the box must lie wholly outside; without, the position.
bool IsOutside(CInstance* instance, const ActivationRegion& region) {
    const float right = region.left + region.width;
    const float bottom = region.top + region.height;
    if (Sprite_IsValid(instance->sprite_index) || Sprite_IsValid(instance->mask_index)) {
        instance->EnsureBoundingBox();
        // Strict comparisons make touching count as inside: with left 100 and width 50, right is
        // 150, so a box that starts at 150 is not outside, but one that starts at 151 is.
        return region.left > float(instance->bbox_right) || float(instance->bbox_left) > right ||
               region.top > float(instance->bbox_bottom) || float(instance->bbox_top) > bottom;
    }
    return instance->x < region.left || instance->x > right || instance->y < region.top || instance->y > bottom;
}

CInstance* Caller(CInstance* self, CInstance* other, int32_t target) { return target == TARGET_SELF ? self : other; }

}  // namespace

void Instance_DeactivateAll(CInstance* self, bool notme) {
    FlipGathered(true, [](CInstance*) { return true; });
    // The caller was flipped along with the rest, so its flag is cleared afterwards; a destroyed
    // caller is left alone.
    if (notme) KeepCallerActive(self);
}

void Instance_DeactivateObject(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        if (CInstance* caller = Caller(self, other, target)) SetDeactivated(caller, true);
    } else if (target == TARGET_ALL) {
        Instance_DeactivateAll(self, false);
    } else if (target >= TARGET_FIRST_ID) {
        CInstance* instance = Instance_FindById(target);
        if (instance && Command_IsLive(instance)) SetDeactivated(instance, true);
    } else if (Object_Exists(target)) {
        FlipGathered(true, [target](CInstance* instance) { return Command_IsOfObject(instance, target); });
    }
}

void Instance_DeactivateRegion(CInstance* self, const ActivationRegion& region, bool inside, bool notme) {
    // With `inside` true this picks whatever is not wholly outside, so a box straddling the edge
    // goes too; with false, only those wholly outside.
    FlipGathered(true, [&](CInstance* instance) { return IsOutside(instance, region) != inside; });
    // Testing the flag first keeps a caller that the region spared out of the change queue.
    if (notme && self && self->deactivated) KeepCallerActive(self);
}

void Instance_ActivateAll() {
    FlipGathered(false, [](CInstance*) { return true; });
}

void Instance_ActivateObject(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        KeepCallerActive(Caller(self, other, target));
    } else if (target == TARGET_ALL) {
        Instance_ActivateAll();
    } else if (target >= TARGET_FIRST_ID) {
        CInstance* instance = Instance_FindById(target);
        if (instance && !instance->marked && instance->deactivated) SetDeactivated(instance, false);
    } else if (target >= 0) {
        FlipGathered(false, [target](CInstance* instance) { return Command_IsOfObject(instance, target); });
    }
}

void Instance_ActivateRegion(const ActivationRegion& region, bool inside) {
    FlipGathered(false, [&](CInstance* instance) { return IsOutside(instance, region) != inside; });
}
