// The layer operations the script builtins need beyond the core ones: placing an instance on a
// layer of the current room or of a room resource, moving a layer to a new depth with the
// instances on it, listing ids, and making the elements scripts create. An element made in the
// current room is bound at once; one made in another room binds when that room next starts.
#pragma once
#include <cstdint>
#include <vector>

#include "room/Layer_Types.h"

class CRoom;

// In the current room: the instance of that id leaves its layer for this one; false when no
// instance has the id. In another room (a room resource): an instance element for the id,
// unbound, replaces any the room holds for it. An instance already on the layer stays as it is.
bool Layer_PutInstance(CRoom* room, CLayer* layer, int32_t instanceId);
// The layer moves to the depth without merging with a dynamic layer there, and every instance it
// holds takes that depth.
void Layer_ChangeDepth(CRoom* room, CLayer* layer, int32_t depth);

// The ids of the room's layers that are not dynamic, by ascending depth.
std::vector<double> Layer_StaticLayerIds(const CRoom* room);
// The ids of the layer's elements of every kind, in order.
std::vector<double> Layer_ElementIdList(const CLayer* layer);

// New elements on the layer; each answers its id.
int32_t Layer_NewBackgroundElement(CRoom* room, CLayer* layer, int32_t sprite);
int32_t Layer_NewSpriteElement(CRoom* room, CLayer* layer, float x, float y, int32_t sprite);
// Words all 0; a size that cannot be made gives the tilemap of size 0.
int32_t Layer_NewTilemapElement(CRoom* room, CLayer* layer, float x, float y, int32_t tileset, int32_t width,
                                int32_t height);
// The region (left, top, width, height) of the sprite's first frame at (x, y), visible.
int32_t Layer_NewTileElement(CRoom* room, CLayer* layer, float x, float y, int32_t sprite, const int32_t region[4]);
