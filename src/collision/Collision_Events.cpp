// The collision stage: finds the pairs of colliding instances whose objects have a collision event
// for each other, moves solid ones back, and performs the events. With the collision tree only
// the instances that moved or changed search it; without, the object collision pair table is
// walked.
#include "collision/Collision_Events.h"

#include "assets/Asset_Services.h"
#include "core/Options_Game.h"
#include "core/Profiler_Core.h"
#include "instance/Collision_RTree.h"
#include "instance/Collision_State.h"
#include "instance/Collision_Support.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Object_Resource.h"

namespace {

void MoveBack(CInstance* instance) {
    instance->SetPosition(instance->xprevious, instance->yprevious);
    instance->path_position = instance->path_positionprevious;
}

void ResolvePair(CInstance* a, CInstance* b, bool tree) {
    if (!a->CollideWith(b, true)) return;
    if (tree) CollisionCheckList_PushFront(b);
    if (a->solid || b->solid) {
        MoveBack(a);
        MoveBack(b);
    }
    Event_Perform(a, b, ev_collision, b->object_index);
    Event_Perform(b, a, ev_collision, a->object_index);
    if (!a->solid && !b->solid) return;
    // Solid pairs try their step once more from where they were; still colliding, they stay back.
    a->StepPath();
    b->StepPath();
    a->SetPosition(a->x + a->hspeed, a->y + a->vspeed);
    b->SetPosition(b->x + b->hspeed, b->y + b->vspeed);
    if (a->CollideWith(b, true)) {
        MoveBack(a);
        MoveBack(b);
    }
}

bool Live(const CInstance* instance) { return !instance->marked && !instance->deactivated; }

// A live instance of the current room (tree entries may belong to a persistent room left behind).
bool LiveInRoom(const CInstance* instance) { return Live(instance) && Instance_InRoomLists(*instance); }

bool HasCollisionEvent(const CInstance* a, const CInstance* b) {
    return Event_Find(a->object_index, ev_collision, b->object_index, nullptr) ||
           Event_Find(b->object_index, ev_collision, a->object_index, nullptr);
}

struct SearchContext {
    CInstance* searcher;
    CollisionState* state;
};

bool RecordPair(CInstance* found, void* context) {
    auto* search = static_cast<SearchContext*>(context);
    CInstance* searcher = search->searcher;
    if (found != searcher && LiveInRoom(found) && found->collision_pass_stamp != search->state->pass &&
        HasCollisionEvent(searcher, found))
        search->state->pairs.emplace_back(searcher, found);
    return true;
}

// Animated precise masks may collide without moving, so such instances search again next pass.
bool SearchesAgain(const CInstance* instance) {
    const CSprite* sprite = Instance_CollisionSprite(*instance);
    return instance->precise_mask && sprite && sprite->m_numb > 1;
}

void TreePass(CollisionState& state) {
    state.pairs.clear();
    if (!state.tree) {
        state.check.Clear();
        return;
    }
    CollisionTree_Flush();
    std::vector<CInstance*> again;
    while (CInstance* searcher = state.check.PopFront()) {
        if (!LiveInRoom(searcher)) continue;
        searcher->EnsureBoundingBox();
        SearchContext context{searcher, &state};
        state.tree->Search(CollisionTree_BoxRect(*searcher), RecordPair, &context);
        searcher->collision_pass_stamp = state.pass;
        if (SearchesAgain(searcher)) again.push_back(searcher);
    }
    ++state.pass;
    for (CInstance* instance : again) state.check.PushFront(instance);
    // Events may add pairs' instances to the check list, never to the pair list: index by index.
    for (size_t i = 0; i < state.pairs.size(); ++i) ResolvePair(state.pairs[i].first, state.pairs[i].second, true);
}

void PairTablePass() {
    // Collision events may rebuild the pair table or delete either object while this runs.
    for (const ObjectCollisionPair& pair : Object_CollisionPairs()) {
        const CObject* first = Object_FindByIndex(pair.first);
        if (!pair.flag || !first || !Object_FindByIndex(pair.second) || first->m_ownInstances.count == 0) continue;
        const uint64_t snapshot = Event_BeginPass();
        auto eligible = [snapshot](const CInstance* instance) {
            return Live(instance) && instance->creation_stamp <= snapshot;
        };
        Object_ForEachOwnInstance(pair.first, [&](CInstance* a) {
            if (!eligible(a)) return;
            Object_ForEachOwnInstance(pair.second, [&](CInstance* b) {
                if (eligible(b) && eligible(a)) ResolvePair(a, b, false);
            });
        });
    }
}

}  // namespace

void Event_Collisions() {
    ProfileRegion region(PROFILE_KIND_RUNNER, PROFILE_HandleCollision);
    if (Option_CollisionTree()) TreePass(Collision_State());
    else PairTablePass();
}
