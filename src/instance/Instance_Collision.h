// The collision tree and the lists that keep it in step with the instances.
//
// When the game's options ask for it, instance boxes live in an R-tree that collision queries and
// the collision stage search. The tree follows the instances lazily: setters only queue an
// instance (BBoxDirtyList for its entry, CollisionCheckList for the next collision pass); boxes
// are recomputed and moved in the tree in one sweep before each query. Without the option nothing
// here does anything and queries walk the instance lists.
#pragma once
#include <cstdint>

class CInstance;
class RTree;
struct RTreeRect;

struct InstanceBox {
    int32_t left, top, right, bottom;
};

// A membership of one intrusive list; `owner` is the list, null when not a member.
struct InstanceLink {
    CInstance* next = nullptr;
    CInstance* prev = nullptr;
    const void* owner = nullptr;
};

// The options chunk's collision-tree flag.
bool CollisionTree_InUse();
// A new instance of the room: its box and tree entry, and a search at the next collision pass.
void CollisionTree_AddInstance(CInstance* instance);
// From the instance's destructor: its entry and memberships go, whatever the option says now.
void CollisionTree_RemoveInstance(CInstance* instance);
// The instance's box went stale: it is queued for an update of its entry and for the next pass.
void CollisionTree_MarkMoved(CInstance* instance);
// The instance's box was recomputed from `old`: its entry moves.
void CollisionTree_BoxChanged(CInstance* instance, const InstanceBox& old);
// Recomputes the queued boxes and moves their entries; before every tree query.
void CollisionTree_Flush();
// Drops the tree, and builds it again from the live instances of the current room.
void CollisionTree_Delete();
void CollisionTree_Rebuild();
// The tree, made when missing; null without the option.
RTree* CollisionTree_Get();
// The instance's box as a tree rectangle, each axis ordered.
RTreeRect CollisionTree_BoxRect(const CInstance& instance);

// The instance searches at the next collision pass.
void CollisionCheckList_PushFront(CInstance* instance);
bool CollisionCheckList_Contains(const CInstance* instance);

// What the tree upkeep tells a watching test: a new tree was made (a mass purge makes one), or an
// entry that was not under its box had to be sought in the whole tree (the upkeep keeps boxes and
// entries in step, so this stays rare).
enum class CollisionTreeEvent { TreeMade, WideRemoval };
using CollisionTreeHook = void (*)(CollisionTreeEvent event);
// Test hook; null for none. The reset removes it.
void Collision_SetTreeHook(CollisionTreeHook hook);

// No tree, empty lists, pass 0, no hook: the module's reset.
void Collision_ResetState();
