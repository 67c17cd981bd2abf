// What instances tell the collision tree: joining, leaving, and their box going stale or moving.
//
// STAND-IN: the collision tree (an R-tree used when the options ask for it) is built with the
// collision events and queries. Until then no tree exists: every operation here does nothing and
// queries fall back to walking the instances. The collision work replaces this file and keeps
// the interface.
#pragma once
#include <cstdint>

class CInstance;

struct InstanceBox {
    int32_t left, top, right, bottom;
};

bool CollisionTree_InUse();
void CollisionTree_AddInstance(CInstance* instance);
void CollisionTree_RemoveInstance(CInstance* instance);
// The instance's box went stale: it is queued for an update of its entry.
void CollisionTree_MarkMoved(CInstance* instance);
// The instance's box was recomputed from `old`.
void CollisionTree_BoxChanged(CInstance* instance, const InstanceBox& old);
// Drops the tree, and builds it again from the live instances of the current room.
void CollisionTree_Delete();
void CollisionTree_Rebuild();
