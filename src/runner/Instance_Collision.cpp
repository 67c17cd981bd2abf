// STAND-IN for the collision tree; see the header.
#include "runner/Instance_Collision.h"

bool CollisionTree_InUse() { return false; }
void CollisionTree_AddInstance(CInstance*) {}
void CollisionTree_RemoveInstance(CInstance*) {}
void CollisionTree_MarkMoved(CInstance*) {}
void CollisionTree_BoxChanged(CInstance*, const InstanceBox&) {}
void CollisionTree_Delete() {}
void CollisionTree_Rebuild() {}
