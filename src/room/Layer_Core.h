// Layers and their elements: making and ordering layers by depth, giving ids, finding layers and
// elements, and adding, binding, moving and destroying elements. Every operation takes the room
// it works on; a null room, layer or element makes it do nothing and return null, -1 or false.
// Nothing here prints: the builtins report.
#pragma once
#include <cstdint>

#include "room/Layer_Types.h"

class CRoom;

// The largest layer id read from the data image, the last layer id given at run time, and the
// next element id (one counter for every room and kind). Never reset while a game runs.
extern int32_t Layer_MaxLoadedId;
extern int32_t Layer_LastCreatedId;
extern int32_t LayerElement_NextId;

// ---- layers ----
// A new layer inserted by depth with the next layer id; the name is copied (null: unnamed).
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
// The same, unnamed and dynamic.
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
// Into the list after every layer of a depth not greater than its own, and into the id map.
void Layer_Insert(CRoom* room, CLayer* layer);
// Re-orders the layer for a new depth: a smaller one puts it before the layers of that depth, a
// greater one after them; with `mergeDynamic` a dynamic layer moved onto a dynamic layer of the
// new depth hands that layer its elements and goes back to its pool.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic);
// The layer with all its elements.
void Layer_Destroy(CRoom* room, int32_t id);
void Layer_DestroyAll(CRoom* room);

CLayer* Layer_FindById(CRoom* room, int32_t id);
// The first layer whose name matches without regard to the case of A to Z; unnamed layers never do.
CLayer* Layer_FindByName(CRoom* room, const char* name);
// The first layer of exactly that depth, only dynamic ones when asked.
CLayer* Layer_FindByDepth(CRoom* room, int32_t depth, bool dynamicOnly);
// The id of the first layer holding an instance element of that instance id; -1 when none.
int32_t Layer_FindInstanceLayer(CRoom* room, int32_t instanceId);

// ---- elements ----
// Appends an element that has its id and enters it in the room's element map.
void Layer_AppendElement(CRoom* room, CLayer* layer, CLayerElement* element);
// Gives the element the next element id, appends it and binds it when asked; the id.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool bindNow);
// Onto the first layer of that depth (only dynamic ones, made when missing, with `dynamicOnly`);
// -1 when there is none.
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool bindNow, bool dynamicOnly);

// An instance element binds to the instance of its id (taking it off any layer it was on);
// every other kind simply becomes bound.
void Layer_BindElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
// An instance element's instance leaves its layer; the element becomes unbound.
void Layer_UnbindElement(CLayerElement* element);

// Out of the maps and the layer, its owned data freed, back to its pool.
void Layer_DestroyElement(CRoom* room, CLayer* layer, CLayerElement* element);
// The element of that id destroyed; its dynamic layer too when that is left empty and asked.
void Layer_RemoveElement(CRoom* room, int32_t id, bool destroyEmptyDynamic);

// By id: the element found last first, else the map. `outLayer` (may be null) gets its layer.
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** outLayer);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
CLayerElement* Layer_FindElementOnLayer(CLayer* layer, int32_t id);
// To the end of the target layer; an instance it holds follows. A layer emptied stays.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* target);

// A particle-system element from its pool, for the caller to fill and add at a depth.
CLayerParticleElement* Layer_NewParticleSystemElement();

// An owned copy of a layer's name, freed with delete[] when the layer goes back to its pool.
char* Layer_CopyName(const char* name);
// Whether two names match without regard to the case of the ASCII letters.
bool Layer_NamesMatch(const char* a, const char* b);
