// Small pieces shared by the collision tests, the queries and the motion builtins.
#pragma once
#include <cmath>
#include <cstdint>

#include "assets/Sprite_Resource.h"  // Ellipse_ContainsPoint
#include "core/Value_Convert.h"

class CInstance;
class CSprite;

// To the nearest integer, ties to even.
inline int32_t Collision_Round(double v) { return Value_RealToInt32(std::nearbyint(v)); }

// The sprite a collision test uses: the mask's, else the instance's own; null when neither is a
// sprite.
const CSprite* Instance_CollisionSprite(const CInstance& instance);
// A collision sprite that exists and has frames.
bool Instance_HasCollisionFrames(const CInstance& instance);

// Whether the instance is in its objects' lists, as every instance of the current room is. A tree
// entry can outlive that: instances kept in a persistent room that was left stay in the tree.
bool Instance_InRoomLists(const CInstance& instance);

