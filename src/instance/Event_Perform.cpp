/*
 * Looks up the code for an event along an object's parent chain and runs it with a matching event
 * context. The public entry points first apply the filter for a pending room change, then hand
 * over to PerformEvent, which counts the nesting depth and saves and restores g_EventContext
 * around the code. Event_Inherited relies on that context to know where to continue up the chain.
 */
#include "instance/Event_Perform.h"

#include "core/Code_Support.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/Run_State.h"
#include "core/Script_Table.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"

namespace {
uint64_t g_passCounter = 0;
int32_t g_depth = 0;
}  // namespace

uint64_t Event_PassCounter() { return g_passCounter; }

// With the counter at 5 a stage gets 5 and leaves 6, so instances stamped during the stage carry 6
// and are not yet due.
uint64_t Event_BeginPass() { return g_passCounter++; }

int32_t Event_Depth() { return g_depth; }

CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* owner) {
    CObject* object = Object_FindByIndex(objectIndex);
    if (!object) return nullptr;
    if (CEvent* event = object->FindEventOnChain(type, subtype, owner)) return event;
    if (type != ev_collision) return nullptr;
    // A collision with a child counts as one with its parent: try each ancestor of the other
    // object in turn.
    const CObject* other = Object_FindByIndex(subtype);
    if (!other) return nullptr;
    const CObject* ancestor = Object_FindByIndex(other->m_parentIndex);
    // The step limit ends the walk even if the parent indices form a loop.
    for (int32_t steps = Object_ChainLimit(); ancestor && steps > 0; --steps) {
        if (CEvent* event = object->FindEventOnChain(type, ancestor->m_index, owner)) return event;
        ancestor = Object_FindByIndex(ancestor->m_parentIndex);
    }
    return nullptr;
}

void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    int32_t owner = objectIndex;
    CEvent* event = Event_Find(objectIndex, type, subtype, &owner);
    if (!event) return;
    // The 33rd nested perform is refused, and the count is taken back so that the outer ones still
    // unwind to 0.
    if (++g_depth > EVENT_MAX_DEPTH) {
        Error_ReportRuntime(
            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting", true);
        --g_depth;
        return;
    }
    const EventContext saved = g_EventContext;
    // The object that held the event is recorded, not the one asked for. If object 7 takes its
    // event from parent 5, Event_Inherited must go on with 5's parent; starting from 7 would find
    // the event of 5 again.
    g_EventContext.objectIndex = owner;
    g_EventContext.type = type;
    g_EventContext.number = subtype;
    event->Execute(self, other);
    --g_depth;
    g_EventContext = saved;
}

namespace {

// While a room change is pending only the create, destroy, alarm and other events of instances
// that survive the change run.
bool PassesRoomFilter(const CInstance* instance, int32_t type) {
    if (New_Room == NEW_ROOM_NONE) return true;
    const bool survives = instance->persistent || (World_Current && World_Current->persistent);
    return survives && (type == ev_create || type == ev_destroy || type == ev_alarm || type == ev_other);
}

}  // namespace

void Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    // A null self skips the filter here, whereas Event_Perform refuses a null instance.
    if (self && !PassesRoomFilter(self, type)) return;
    PerformEvent(self, other, objectIndex, type, subtype);
}

void Event_Perform(CInstance* instance, CInstance* other, int32_t type, int32_t subtype) {
    if (!instance || !PassesRoomFilter(instance, type)) return;
    PerformEvent(instance, other, instance->object_index, type, subtype);
}

void Event_PerformAll(int32_t type, int32_t subtype) {
    if (New_Room != NEW_ROOM_NONE || !World_Current) return;
    for (CInstance* instance = World_Current->active.head; instance;) {
        // Read before the event runs, so the walk does not depend on what the event does to this
        // instance's link.
        CInstance* next = instance->m_pNext;
        // An earlier instance's event may have requested a room change since the check at the top,
        // so the filter is asked again for each one.
        if (!instance->marked && !instance->deactivated && PassesRoomFilter(instance, type))
            PerformEvent(instance, instance, instance->object_index, type, subtype);
        instance = next;
    }
}

// Not for use inside a running event: PerformEvent would afterwards lower the depth to -1 and put
// its saved context back.
void Event_ResetState() {
    g_passCounter = 0;
    g_depth = 0;
    EventContext_Reset();
}

void Event_Inherited(CInstance* self, CInstance* other) {
    if (!Object_Exists(g_EventContext.objectIndex)) return;
    const int32_t parent = Object_FindByIndex(g_EventContext.objectIndex)->m_parentIndex;
    if (!Object_Exists(parent)) return;
    Event_PerformObject(self, other, parent, g_EventContext.type, g_EventContext.number);
}
