// A room's run-time layers: the layer lists of the data image read into room resources, the
// copies a run-time room takes of its resource's layers, binding at room start and release at
// room end, every instance of the room kept on a layer (dynamic layers for instances that name
// none) and instance depth changes followed. The instance hooks the runner calls
// (Layer_AddInstance, Layer_RemoveInstance, Layer_RoomStart, Layer_RoomEnd) are declared in
// Room_Services.h; they do nothing while the image is not in the layer format.
#pragma once
#include <cstdint>

#include "room/Layer_Types.h"

class CInstance;
class CRoom;
class ImageReader;

// The room index the layer builtins act on; -1: the current room.
extern int32_t Layer_TargetRoom;
// While set, every layer is drawn at the forced depth.
extern bool Layer_ForceDepth;
extern int32_t Layer_ForcedDepth;
// Self and other of layer begin and end scripts, from room start to room end.
extern CInstance* Layer_ScriptInstance;

// Reads the layer list at image offset `listOffset` (0: none) into the room resource. Every
// record must lie inside `body`; a damaged one records a fault on the reader, which fails the load.
void Layer_BuildRoomLayers(CRoom* room, const ImageReader& body, uint32_t listOffset);
// The room's layers replaced by copies of the source's, keeping layer and element ids, unbound.
void Layer_CloneRoomLayers(CRoom* room, const CRoom* source);

// The room the layer builtins act on: the target room when it exists, else the current one.
CRoom* Layer_GetTargetRoom();

// Puts the instance on that layer as a new bound instance element; nothing when it is on one.
CLayerInstanceElement* Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// Takes the instance's element off the layer; a dynamic layer left empty is destroyed.
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
// The same for the first element of that instance id, without touching any instance.
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId);
// After an instance's depth changed: an instance alone on its layer takes the layer along, one
// that shares it moves to a dynamic layer of its new depth.
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance);

// Counters, globals and the global tile mask back to their start values and the pools emptied,
// for a new game. Rooms must already be gone.
void Layer_ResetState();
