/*
 * Creates, destroys, changes, copies and looks up instances in the current room. Creation runs
 * through MakeInstance, then TakeDepth where a depth is given, then PerformCreate, so the create
 * event finds the instance already placed. The queries resolve a target as self, other, all, an
 * instance id or an object index, and walk the matching list with a visitor that returns true to
 * stop. Changes still waiting in a queue are looked at as well where an object's own list may lag
 * behind.
 */
#include "room/Command_Instance.h"

#include <string>

#include "assets/Asset_Services.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Lookup.h"
#include "room/Command_InstanceState.h"
#include "room/Room_Run.h"

namespace {

// One record for all commands: it holds the error text built here and the vector the activation
// commands gather into.
CommandInstanceState g_state;

void ReportMissing(const char* message, int32_t number) {
    Error_ReportRuntime(Command_ErrorText(message, number), false);
}

// The room makes the instance without running any event, on the layer when one is given; null
// for a missing object (reported) or without a room.
CInstance* MakeInstance(int32_t object, float x, float y, const InstanceLayer* layer = nullptr) {
    // Checked before the room, so a missing object is reported even when there is no room.
    if (!Object_Exists(object)) {
        ReportMissing("Creating instance for non-existing object: ", object);
        return nullptr;
    }
    CRoom* room = Room_Current();
    if (!room) return nullptr;
    return layer ? room->CreateInstanceOnLayer(x, y, object, layer->id, layer->depth) : room->CreateInstance(x, y, object);
}

// Gives a just-made instance its own depth, sorted as if it had had it from the start.
void TakeDepth(CInstance* instance, float depth) {
    // The active list is ordered by depth, so the instance leaves it before its depth changes and
    // is inserted again by the new value. The room needs no test: a non-null instance from
    // MakeInstance implies one.
    Room_Current()->active.Unlink(instance);
    instance->depth = depth;
    Room_Current()->active.InsertByDepth(instance);
}

CInstance* PerformCreate(CInstance* instance) {
    if (!instance) return nullptr;
    // The instance is both self and other in its own create event, and create_performed turns true
    // only once that event has returned.
    Event_Perform(instance, instance, ev_create, 0);
    instance->create_performed = true;
    return instance;
}

CInstance* LiveById(int32_t id) {
    CInstance* instance = Instance_FindById(id);
    return (instance && Command_IsLive(instance)) ? instance : nullptr;
}

// Walks the instance's own nodes instead of the object's list, so the cost depends on how many
// lists it belongs to, not on how many instances the object has.
bool InObjectList(const CInstance* instance, const ObjectInstanceList& list) {
    for (const ObjectListNode* node : instance->m_objectNodes)
        if (node->list == &list) return true;
    return false;
}

// Counts the live instances up from -1 and stops at the n-th; past the end, the last one
// walked, live or not.
template <typename Walk>
CInstance* NthLive(Walk&& walk, int32_t n) {
    CInstance* last = nullptr;
    int32_t count = -1;
    walk([&](CInstance* instance) {
        last = instance;
        // The && order matters: count rises only for live instances. With live A, dead B and live
        // C, n = 1 gives A count 0, skips B and stops at C with count 1. A negative n never
        // matches, so the walk runs to its end; an empty walk gives null.
        return Command_IsLive(instance) && ++count == n;
    });
    return last;
}

}  // namespace

CommandInstanceState& Command_InstanceState() { return g_state; }

void Command_InstanceReset() { g_state = CommandInstanceState{}; }

bool Command_IsOfObject(const CInstance* instance, int32_t object) {
    // The index test comes first, so an exact match needs no object record; otherwise the parents
    // decide.
    if (instance->object_index == object) return true;
    const CObject* own = Object_FindByIndex(instance->object_index);
    return own && own->HasAncestor(object);
}

// The pointer leads into the shared buffer and holds only until the next call or a reset.
// "Missing: " with 7 gives "Missing: 7"; a null message leaves just the number.
const char* Command_ErrorText(const char* message, int32_t number) {
    g_state.errorText = message ? message : "";
    g_state.errorText += std::to_string(number);
    return g_state.errorText.c_str();
}

// ---- creation and destruction ----

CInstance* Command_InstanceCreate(int32_t object, float x, float y) {
    return PerformCreate(MakeInstance(object, x, y));
}

CInstance* Command_InstanceCreateDepth(int32_t object, float x, float y, int32_t depth) {
    CInstance* instance = MakeInstance(object, x, y);
    // Done before the create event, so that event already reads the requested depth. A float holds
    // whole numbers exactly up to 16777216; 16777217 would round to 16777216.
    if (instance) TakeDepth(instance, float(depth));
    return PerformCreate(instance);
}

CInstance* Command_InstanceCreateOnLayer(int32_t object, float x, float y, const InstanceLayer* layer) {
    if (!layer) {
        dbg_printf("Specified layer does not exist\n");
        return nullptr;
    }
    return PerformCreate(MakeInstance(object, x, y, layer));
}

CInstance* Command_InstanceCreateLayerId(int32_t object, float x, float y, int32_t layerId) {
    InstanceLayer layer{};
    // The lookup fills a local copy, whose address only has to last for this call; a failed lookup
    // passes null, which logs and creates nothing.
    return Command_InstanceCreateOnLayer(object, x, y, InstanceLayer_FindById(layerId, layer) ? &layer : nullptr);
}

CInstance* Command_InstanceCreateLayerName(int32_t object, float x, float y, const char* layerName) {
    InstanceLayer layer{};
    const bool found = layerName && InstanceLayer_FindByName(layerName, layer);
    return Command_InstanceCreateOnLayer(object, x, y, found ? &layer : nullptr);
}

int32_t Command_InstanceCreateId(float x, float y, int32_t object) {
    CInstance* instance = Command_InstanceCreate(object, x, y);
    return instance ? instance->id : -1;
}

void Command_Destroy(CInstance* instance) {
    if (!instance || instance->destroy_performed) return;
    // Set before the event, so a destroy event that destroys its own instance again returns at
    // once. The instance is marked only after the event, and it is not freed here.
    instance->destroy_performed = true;
    Event_Perform(instance, instance, ev_destroy, 0);
    instance->marked = true;
    ++Instance_DestroyedCount;
}

void Command_InstanceDestroy(CInstance* instance) { Command_Destroy(instance); }

void Command_InstanceChange(CInstance* instance, int32_t object, bool performEvents) {
    if (!Object_Exists(object)) {
        ReportMissing("Asking to change into non-existing object: ", object);
        return;
    }
    if (!instance || object == instance->object_index) return;
    // The destroy event runs while the instance still has its old object, the create event below
    // once it has the new one. An instance already being destroyed does not get the destroy event
    // twice.
    if (performEvents && !instance->destroy_performed) Event_Perform(instance, instance, ev_destroy, 0);
    instance->ChangeObject(object);
    if (performEvents) Event_Perform(instance, instance, ev_create, 0);
}

void Command_InstanceSetSprite(CInstance* instance, int32_t sprite) {
    if (!Sprite_IsValid(sprite)) {
        ReportMissing("Setting instance to non-existing sprite: ", sprite);
        return;
    }
    if (instance) instance->SetSpriteIndex(sprite);
}

CInstance* Command_InstanceCopy(CInstance* instance, bool performCreate) {
    if (!instance || !Room_Current()) return nullptr;
    CInstance* copy = Room_Current()->CreateInstance(instance->x, instance->y, instance->object_index);
    // CopyFrom runs over the new instance's fields, so its own id is kept aside and put back; the
    // copy must not answer to the source's id.
    const int32_t id = copy->id;
    copy->CopyFrom(*instance, true);
    copy->id = id;
    // The room placed the copy before the source's fields were copied in, so it is queued for its
    // depth to be handled again.
    InstanceArray::AddUnique(DepthChangeList(), copy);
    return performCreate ? PerformCreate(copy) : copy;
}

// ---- queries ----

bool Instance_Exists(CInstance* self, CInstance* other, int32_t target) {
    switch (target) {
        case TARGET_ALL: return Room_ForEachActive(Command_IsLive);
        case TARGET_SELF: return self && Command_IsLive(self);
        case TARGET_OTHER: return other && Command_IsLive(other);
        default: break;
    }
    if (target < 0) return false;
    if (target >= TARGET_FIRST_ID) return LiveById(target) != nullptr;
    if (Object_ForEachInstance(Object_FindByIndex(target), Command_IsLive)) return true;
    // The queue mixes instances of different objects, so here each must also be tested against the
    // target, parents included.
    return ActivationChangeList_ForEach(
        [target](CInstance* instance) { return Command_IsLive(instance) && Command_IsOfObject(instance, target); });
}

int32_t Instance_Count(int32_t target) {
    int32_t count = 0;
    auto countLive = [&count](CInstance* instance) {
        count += Command_IsLive(instance) ? 1 : 0;
        // Returning false keeps the walk going to the end, as a count needs.
        return false;
    };
    if (target == TARGET_ALL) {
        Room_ForEachActive(countLive);
        return count;
    }
    if (target >= TARGET_FIRST_ID) return LiveById(target) ? 1 : 0;
    const CObject* object = target >= 0 ? Object_FindByIndex(target) : nullptr;
    if (!object) return 0;
    Object_ForEachInstance(object, countLive);
    // An instance changed into the object waits for the end of the stage to join its lists; one
    // that is in them already (changed back, or into an ancestor) is counted once.
    ObjectChangeList_ForEach([&](CInstance* instance) {
        if (instance->object_index == target && !InObjectList(instance, object->m_descendants)) countLive(instance);
        return false;
    });
    return count;
}

int32_t Instance_Number(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        const CInstance* caller = target == TARGET_SELF ? self : other;
        return (caller && Command_IsLive(caller)) ? 1 : 0;
    }
    return Instance_Count(target);
}

CInstance* Instance_Find(int32_t target, int32_t n) {
    // An id names at most one instance, so only n = 0 can find it.
    if (target >= TARGET_FIRST_ID) return n == 0 ? LiveById(target) : nullptr;
    if (target == TARGET_ALL) return NthLive([](auto&& visit) { Room_ForEachActive(visit); }, n);
    if (target < 0) return nullptr;
    const CObject* object = Object_FindByIndex(target);
    return NthLive([object](auto&& visit) { Object_ForEachInstance(object, visit); }, n);
}

int32_t Instance_IdGet(int32_t n) {
    int32_t id = TARGET_NOONE;
    int32_t index = 0;
    if (n >= 0)
        Room_ForEachActive([&](CInstance* instance) {
            // Counts each instance the walk visits, with no live test, unlike Instance_Find. With
            // dead A before live B, n = 1 gives B here, while Instance_Find over all gives B for n
            // = 0. Past the end the result stays TARGET_NOONE.
            if (index++ != n) return false;
            id = instance->id;
            return true;
        });
    return id;
}
