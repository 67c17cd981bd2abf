// The commands that make, destroy, change, copy, count and find instances, as the builtins and
// the game's compiled code call them.
//
// Targets as in Instance_Target.h. Destroying and changing
// take effect on the flags and fields at once; the room's lists follow after the frame stage.
#pragma once
#include <cstdint>

#include "instance/Instance_Target.h"

class CInstance;

// What creating on a layer takes of the layer.
struct InstanceLayer {
    int32_t id;
    float depth;
};

// ---- creation and destruction ----

// A new instance of the object in the current room with its create event performed; null (after
// a non-fatal error) when the object does not exist, and null without a room.
CInstance* Command_InstanceCreate(int32_t object, float x, float y);
// The same, sorted into the active list under `depth` instead of the object's.
CInstance* Command_InstanceCreateDepth(int32_t object, float x, float y, int32_t depth);
// The same under the layer's depth and placed on it; a missing layer prints "Specified layer does
// not exist" and gives null.
CInstance* Command_InstanceCreateOnLayer(int32_t object, float x, float y, const InstanceLayer* layer);
CInstance* Command_InstanceCreateLayerId(int32_t object, float x, float y, int32_t layerId);
CInstance* Command_InstanceCreateLayerName(int32_t object, float x, float y, const char* layerName);
// The current room's layer of that id (of that name, without regard to case); false when none.
bool InstanceLayer_FindById(int32_t id, InstanceLayer& layer);
bool InstanceLayer_FindByName(const char* name, InstanceLayer& layer);
// For compiled code: the new instance's id, or -1.
int32_t Command_InstanceCreateId(float x, float y, int32_t object);

// Performs the destroy event once and marks the instance; it stays in every list until the
// room's purge. A second destroy does nothing.
void Command_Destroy(CInstance* instance);
void Command_InstanceDestroy(CInstance* instance);

// Turns the instance into another object, with the destroy and create events when asked. Into
// its own object it does nothing; into a missing object it reports a non-fatal error.
void Command_InstanceChange(CInstance* instance, int32_t object, bool performEvents);
// A missing sprite is a non-fatal error that leaves the instance as it was.
void Command_InstanceSetSprite(CInstance* instance, int32_t sprite);
// A copy of the instance under a new id, placed after the stage by its depth; its create event
// when asked. Null without a room.
CInstance* Command_InstanceCopy(CInstance* instance, bool performCreate);

// The message followed by the number in decimal. The text lives until the next call.
const char* Command_ErrorText(const char* message, int32_t number);

// ---- queries ----

// Whether the target has a live instance (neither destroyed nor deactivated). For an object,
// instances activated during this stage count even before they are back in the object's lists.
bool Instance_Exists(CInstance* self, CInstance* other, int32_t target);
// The target's live instances. For an object, instances changed into exactly that object during
// this stage count even before they join its lists.
int32_t Instance_Count(int32_t target);
// instance_number: self and other count 1 when live.
int32_t Instance_Number(CInstance* self, CInstance* other, int32_t target);
// The n-th live instance of the target (from 0); past the end the last one walked; null for an
// empty walk.
CInstance* Instance_Find(int32_t target, int32_t n);
// The id of the n-th member of the current room's active list; -4 outside it.
int32_t Instance_IdGet(int32_t n);

// The commands' own state (the gathering array and the error text) back to empty.
void Command_InstanceReset();
