// Drawing a room of the layer format: its layers from the deepest to the nearest, each at its
// depth (or the forced one), inside its shader and its begin and end scripts, with its elements in
// list order by kind. Tilemaps are drawn by Tilemap_Draw.h. Missing sprites, tilesets, textures
// and instances are skipped without a word. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "render/GR_View.h"

class CRoom;
struct CLayer;
struct CLayerElement;
struct CLayerBackgroundElement;
struct CLayerInstanceElement;
struct CLayerSpriteElement;
struct CLayerTileElement;

// The current room's layers, deepest first; the batch is flushed after the last.
void Draw_Layers(const GR_IntRect& rect);

// Runs a layer's begin or end script as event (type, subtype) of "object" `layerId`, with the
// layers' script instance as self and other; nothing for script -1 or without that instance.
void Layer_RunDrawScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype);
// The walk of every drawing pass over a room with layers: each visible layer deepest first,
// `enter` called on it, then its shader set and its begin script run (event type, subtype), each
// element handed to `visit` in list order, its end script run and the shader reset. Scripts and
// draw events may destroy layers and elements: layers are found again by the ids the room held
// when the walk began, each element's successor is taken before it is visited, and a layer gone
// by its end skips its end script but still has its shader reset.
void Layer_WalkForDrawing(CRoom& room, int32_t type, int32_t subtype, const std::function<void(CLayer&)>& enter,
                          const std::function<void(CLayer&, CLayerElement&)>& visit);

void Draw_BackgroundElement(const GR_IntRect& rect, const CLayer& layer, const CLayerBackgroundElement& element);
void Draw_InstanceElement(const GR_IntRect& rect, const CLayer& layer, const CLayerInstanceElement& element);
void Draw_SpriteElement(const GR_IntRect& rect, const CLayer& layer, const CLayerSpriteElement& element);
void Draw_TileElement(const GR_IntRect& rect, const CLayer& layer, const CLayerTileElement& element);
