// The per-event object lists that the event stages walk, and the object collision pair table.
#include <set>
#include <utility>

#include "core/Options_Game.h"
#include "instance/Event_Perform.h"
#include "instance/Object_Resource.h"

namespace {

// Must stay above the largest `last` in kListed, since the build indexes rows by subtype without a
// check of its own.
constexpr int32_t kSubtypeSlots = 256;

struct EventLists {
    std::vector<int32_t> lists[EVENT_TYPE_COUNT][kSubtypeSlots];
    std::vector<ObjectCollisionPair> pairs;
};
EventLists* g_lists = nullptr;

// The (type, subtype) pairs that have lists, as subtype ranges per type.
struct ListedRange {
    int32_t type;
    int32_t last;  // subtypes 0..last
};
// Collision events are left out because their subtypes are object indices; BuildPairs handles
// those. The bounds are inclusive, so alarm's 12 means 13 lists.
constexpr ListedRange kListed[] = {
    {ev_create, 0},   {ev_destroy, 0},  {ev_alarm, 12},     {ev_step, 16},         {ev_keyboard, 128},
    {ev_mouse, 128},  {ev_other, 128},  {ev_draw, 0},       {ev_keypress, 128},    {ev_keyrelease, 128},
};

void BuildPairs(EventLists& lists) {
    bool anyWithoutPhysics = false;
    Object_ForEach([&](CObject* object) { anyWithoutPhysics = anyWithoutPhysics || !object->m_usesPhysics; });
    // When this holds, the objects still get their pair flag but the pair table stays empty.
    const bool markOnly = anyWithoutPhysics && Option_CollisionTree();
    std::set<std::pair<int32_t, int32_t>> seen;
    Object_ForEach([&](CObject* first) {
        for (int32_t j = 0, n = Object_Count(); j < n; ++j) {
            CObject* second = Object_FindByIndex(j);
            if (!second || !first->FindEvent(ev_collision, j)) continue;
            first->m_flags |= OBJECT_FLAG_COLLISION_PAIR;
            second->m_flags |= OBJECT_FLAG_COLLISION_PAIR;
            if (markOnly) continue;
            const int32_t i = first->m_index;
            // The key is ordered so that a pair is kept once. If 2 and 5 each have a collision
            // event for the other, (2, 5) is stored while visiting 2, and the visit to 5 builds
            // the same key and skips it.
            if (!seen.insert({std::min(i, j), std::max(i, j)}).second) continue;
            lists.pairs.push_back({i, j, first, second, 1});
        }
    });
}

}  // namespace

void Object_BuildEventLists() {
    Object_FreeEventLists();
    g_lists = new EventLists();
    for (const ListedRange& range : kListed) {
        for (int32_t subtype = 0; subtype <= range.last; ++subtype) {
            std::vector<int32_t>& list = g_lists->lists[range.type][subtype];
            Object_ForEach([&](CObject* object) {
                if (object->FindEvent(range.type, subtype)) list.push_back(object->m_index);
            });
        }
    }
    BuildPairs(*g_lists);
}

// Nulling the pointer makes repeated calls harmless and lets the look-ups below return empty
// results until the next build.
void Object_FreeEventLists() {
    delete g_lists;
    g_lists = nullptr;
}

std::vector<int32_t> Object_EventList(int32_t type, int32_t subtype) {
    if (!g_lists || type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= kSubtypeSlots) return {};
    return g_lists->lists[type][subtype];
}

std::vector<ObjectCollisionPair> Object_CollisionPairs() {
    return g_lists ? g_lists->pairs : std::vector<ObjectCollisionPair>{};
}
