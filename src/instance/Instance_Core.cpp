/*
 * Creates, changes, copies and destroys instances, and keeps what is derived from their fields in
 * step. Setters write a field and then trigger what follows from it: a stale box through
 * MarkMoved, speed components through the Compute functions, the motion test through NoteMotion.
 * Changing object or depth updates the fields at once but only queues the instance, and
 * RelinkObjectLists later puts the lists right. CopyFrom writes fields directly, so it has to do
 * by hand what the setters would have done.
 */
#include "instance/Instance_Core.h"

#include <algorithm>
#include <cmath>

#include "assets/Asset_Services.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Timing_Clock.h"
#include "core/Value_Convert.h"
#include "core/Variable_Names.h"
#include "image/Image_Data.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_List.h"
#include "instance/Object_Resource.h"
#include "physics/Physics_Services.h"
#include "script/JS_Global.h"

CInstance::CInstance(float x0, float y0, int32_t newId, int32_t objectIndex, bool link)
    : QxObjectBase(Code_Variable_InstanceNameCount(), VALUE_UNSET) {
    // The array has no default initialiser; -1 is also what GetAlarm returns for an index out of
    // range.
    std::fill(std::begin(alarm), std::end(alarm), -1);
    creation_stamp = Event_PassCounter();
    SetObjectIndex(objectIndex, link);
    // Written directly instead of through SetPosition because bbox_dirty already starts true.
    // Start and previous position equal the current one, so a new instance does not appear to have
    // moved.
    x = xstart = xprevious = x0;
    y = ystart = yprevious = y0;
    id = newId;
    m_gcIndex = GCObjectTable::Add(this);
    m_objectKind = OBJECT_KIND_INSTANCE;
    // Under the object model an instance's builtin variables are properties scripts can see.
    if (ObjectModel_IsOn()) JS_AddBuiltinAccessors(this, false);
}

// The object lists, the change lists and the collision module hold pointers to the instance, so
// each must let go here. The collision module looks for the tree entry under the bbox fields, so
// they must stay as they were until the last call.
CInstance::~CInstance() {
    CObject::RemoveInstance(this);
    InstanceLists_Forget(this);
    if (m_pPhysicsObject) {
        m_pPhysicsObject->Destroy();
        delete m_pPhysicsObject;
    }
    delete m_pSkeleton;
    CollisionTree_RemoveInstance(this);
}

void CInstance::MarkMoved() {
    bbox_dirty = true;
    CollisionTree_MarkMoved(this);
}

// Any non-zero value counts: an instance at rest with gravity 0.5 must still be visited to start
// falling. Path 0 is a real path, hence the test for >= 0.
void CInstance::NoteMotion() {
    m_moving = friction != 0 || gravity != 0 || hspeed != 0 || vspeed != 0 || path_index >= 0;
}

void CInstance::SetPosition(float newX, float newY) {
    // An assignment that changes nothing returns before the marking, so scripts that rewrite the
    // same position each step cause no tree work.
    if (newX == x && newY == y) return;
    x = newX;
    y = newY;
    MarkMoved();
}

// Writing one of these fields without this helper leaves the box and the tree entry at the old
// shape.
template <typename T>
void CInstance::SetAndMark(T& field, T value) {
    if (field == value) return;
    field = value;
    MarkMoved();
}

void CInstance::SetImageXScale(float value) { SetAndMark(image_xscale, value); }
void CInstance::SetImageYScale(float value) { SetAndMark(image_yscale, value); }
void CInstance::SetImageAngle(float value) { SetAndMark(image_angle, value); }
void CInstance::SetMaskIndex(int32_t value) { SetAndMark(mask_index, value); }

void CInstance::SetDirection(float degrees) {
    // fmod keeps the sign of its input, so negative angles need the added turn: -90 stays -90 and
    // becomes 270, while 450 becomes 90.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    direction = wrapped;
    ComputeHVSpeed();
}

void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeHVSpeed();
}

// Works the opposite way to SetSpeed: here the component is the input, and speed and direction are
// derived from the pair.
void CInstance::SetHSpeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetVSpeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedDirection();
}

// Friction and gravity do not alter hspeed or vspeed at this point, so m_moving is refreshed
// directly.
void CInstance::SetFriction(float value) {
    friction = value;
    NoteMotion();
}

void CInstance::SetGravity(float value) {
    gravity = value;
    NoteMotion();
}

int32_t CInstance::GetAlarm(int32_t index) const {
    // One unsigned comparison covers both ends: -1 turns into 4294967295 and fails the test
    // against 12.
    return uint32_t(index) < uint32_t(INSTANCE_ALARM_COUNT) ? alarm[index] : -1;
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
    if (uint32_t(index) < uint32_t(INSTANCE_ALARM_COUNT)) alarm[index] = value;
}

void CInstance::SetPathPosition(float value) { path_position = std::clamp(value, 0.0f, 1.0f); }

void CInstance::SetPathPositionPrevious(float value) { path_positionprevious = std::clamp(value, 0.0f, 1.0f); }

void CInstance::SetSpriteIndex(int32_t sprite) {
    // Stored before the skeleton is rebuilt, because GetSkeleton reads sprite_index.
    sprite_index = sprite;
    int32_t frames = 0;
    if (Sprite_IsValid(sprite)) {
        // GetSkeleton returns an existing skeleton as it is, so the old one must be deleted and
        // nulled before a new one can be made.
        delete m_pSkeleton;
        m_pSkeleton = nullptr;
        GetSkeleton();
        frames = Sprite_Get(sprite)->m_numb;
    }
    // A frame beyond the new sprite restarts at 0: image_index 5 on a sprite of 4 frames. Without
    // a valid sprite frames stays 0, so an index of 5 is reset as well.
    if (Value_RealToInt32(image_index) >= frames) image_index = 0;
    MarkMoved();
}

// Only queues the instance; the active list keeps its order for now. AddUnique stops several
// changes from queueing it twice.
void CInstance::SetDepth(float value) {
    depth = value;
    InstanceArray::AddUnique(DepthChangeList(), this);
}

CSkeletonInstance* CInstance::GetSkeleton() {
    if (m_pSkeleton || !Sprite_IsValid(sprite_index)) return m_pSkeleton;
    const CSprite* sprite = Sprite_Get(sprite_index);
    if (sprite->m_kind == SPRITE_KIND_SKELETON) m_pSkeleton = CSkeletonInstance::Create(sprite);
    return m_pSkeleton;
}

int32_t CInstance::GetImageNumber() {
    if (!Sprite_IsValid(sprite_index)) return 0;
    const CSprite* sprite = Sprite_Get(sprite_index);
    if (sprite->m_kind != SPRITE_KIND_SKELETON) return sprite->m_numb;
    CSkeletonInstance* skeleton = GetSkeleton();
    if (!skeleton) return 0;
    // The animation's duration times the frame rate gives the count: 1.5 at 30 frames per second
    // makes 45, before the half added for the conversion.
    return Value_RealToInt32(skeleton->AnimationDuration() * Skeleton_FramesPerSecond() + 0.5);
}

void CInstance::StepAnimation() {
    if (Runner_Image().version2) {
        const double rate = g_GameTimer.GetRate();
        // The sprite's playback speed is spread over the timer rate: 15 at a rate of 60 advances
        // image_index by 0.25 times image_speed. A rate of 0 skips the division and holds the
        // frame.
        if (Sprite_IsValid(sprite_index) && rate != 0)
            image_index += float(Sprite_Get(sprite_index)->m_playbackSpeed / rate) * image_speed;
    } else {
        image_index += image_speed;
    }
    const int32_t frames = GetImageNumber();
    if (Value_RealToInt32(image_index) >= frames) {
        // Subtracting the count instead of resetting to 0 keeps the fraction, so the pace stays
        // even: with 4 frames, 3.75 + 0.5 gives 4.25 and wraps to 0.25.
        image_index -= float(frames);
        PerformAnimationEnd();
    } else if (image_index < 0) {
        // Backward play wraps the same way: -0.25 with 4 frames becomes 3.75.
        image_index += float(frames);
        PerformAnimationEnd();
    }
}

// Without a sprite an instance ends its animation every step; asking its object first spares
// the perform for the many whose objects have no such event.
void CInstance::PerformAnimationEnd() {
    CObject* object = Object_FindByIndex(object_index);
    if (object && object->HasEventInherited(ev_other, ev_animation_end))
        Event_Perform(this, this, ev_other, ev_animation_end);
}

// ---- object ----

void CInstance::TakeObjectFields(CObject* object) {
    mask_index = object->m_maskIndex;
    // Written without queueing a re-sort, so a caller whose instance is already in the active list
    // must add it to DepthChangeList, as ChangeObject does.
    depth = float(object->m_depth);
    solid = (object->m_flags & OBJECT_FLAG_SOLID) != 0;
    visible = (object->m_flags & OBJECT_FLAG_VISIBLE) != 0;
    persistent = (object->m_flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(object->m_spriteIndex);
    MarkMoved();
}

void CInstance::SetObjectIndex(int32_t objectIndex, bool link) {
    // Runs even when `link` is false, so the instance does not stay in the lists of an object it
    // no longer belongs to.
    CObject::RemoveInstance(this);
    m_pObject = nullptr;
    object_index = objectIndex == -1 ? 0 : objectIndex;
    // Looks up the argument and not object_index: -1 was stored as 0, and using the stored value
    // would attach the instance to object 0.
    CObject* object = Object_FindByIndex(objectIndex);
    if (!object) return;
    m_pObject = object;
    if (link) object->AddInstance(this);
    TakeObjectFields(object);
}

void CInstance::ChangeObject(int32_t objectIndex) {
    InstanceArray::AddUnique(ObjectChangeList(), this);
    object_index = objectIndex;
    // Only the first change since the last relink is recorded: going from A to B to C keeps A,
    // whose lists still hold the instance.
    if (!previous_object) previous_object = m_pObject;
    CObject* object = Object_FindByIndex(objectIndex);
    if (!object) return;
    m_pObject = object;
    TakeObjectFields(object);
    InstanceArray::AddUnique(DepthChangeList(), this);
    // Comes after the new object's fields are in place, so that the body is built from them.
    RecreatePhysicsBody(World_Current);
    MarkMoved();
}

void CInstance::RelinkObjectLists() {
    CObject::RemoveInstance(this);
    previous_object = nullptr;
    if (m_pObject) m_pObject->AddInstance(this);
    // A deactivated instance is not in the active list, so there is no place in it to renew.
    if (deactivated || !World_Current) return;
    World_Current->active.Unlink(this);
    // Unlinked and inserted afresh because the new object may have brought another depth.
    World_Current->active.InsertByDepth(this);
}

// ---- copying ----

namespace {

// Replaces the destination's instance variables by copies of the source's.
void CopyVariables(QxObjectBase& destination, QxObjectBase& source) {
    // Resets the destination's named variables first, so a name the source lacks does not keep its
    // old value. Each payload is freed before its cell is overwritten, or it would leak.
    if (ObjectSlotMap* mine = destination.m_pSlotMap) {
        int32_t position = 0;
        int32_t key = 0;
        while (ScriptValue** cell = mine->NextUsed(position, &key)) {
            (*cell)->FreePayload();
            **cell = ScriptValue::OfKind(destination.m_defaultKind);
        }
    }
    // Copies by key, since the same variable can sit at different positions in the two maps.
    if (ObjectSlotMap* theirs = source.m_pSlotMap) {
        int32_t position = 0;
        int32_t key = 0;
        while (ScriptValue** cell = theirs->NextUsed(position, &key)) destination.GetSlot(key)->Assign(**cell);
    }
    for (int32_t i = 0; source.m_slots && i < source.m_slotCapacity; ++i)
        destination.GetSlot(i)->Assign(source.m_slots[i]);
}

}  // namespace

// `source` must be another instance: the skeleton is deleted here before the source's is read. The
// destination keeps its own creation_stamp, global object table slot and physics body.
void CInstance::CopyFrom(CInstance& source, bool link) {
    // Must come before m_pObject is replaced, while the old object is still the one it is listed
    // under.
    CObject::RemoveInstance(this);
    room_entered = false;
    id = source.id;
    sprite_index = source.sprite_index;
    image_index = source.image_index;
    image_speed = source.image_speed;
    image_xscale = source.image_xscale;
    image_yscale = source.image_yscale;
    image_angle = source.image_angle;
    image_alpha = source.image_alpha;
    image_blend = source.image_blend;
    mask_index = source.mask_index;
    depth = source.depth;
    precise_mask = source.precise_mask;
    x = source.x;
    y = source.y;
    xstart = source.xstart;
    ystart = source.ystart;
    xprevious = source.xprevious;
    yprevious = source.yprevious;
    direction = source.direction;
    speed = source.speed;
    friction = source.friction;
    gravity_direction = source.gravity_direction;
    gravity = source.gravity;
    hspeed = source.hspeed;
    vspeed = source.vspeed;
    bbox_dirty = source.bbox_dirty;
    // The flag is copied directly, so the queueing that MarkMoved would do is done here; without
    // it the next flush would pass this instance by.
    if (bbox_dirty) CollisionTree_MarkMoved(this);
    bbox_left = source.bbox_left;
    bbox_top = source.bbox_top;
    bbox_right = source.bbox_right;
    bbox_bottom = source.bbox_bottom;
    visible = source.visible;
    solid = source.solid;
    persistent = source.persistent;
    object_index = source.object_index;
    m_pObject = source.m_pObject;
    if (link && m_pObject) m_pObject->AddInstance(this);
    std::copy(std::begin(source.alarm), std::end(source.alarm), std::begin(alarm));
    if (m_pProperties && source.m_pProperties) m_pProperties->CopyFrom(*source.m_pProperties);
    CopyVariables(*this, source);
    marked = source.marked;
    // Copying the flag adds one more marked instance without going through a destroy, so the
    // counter is raised by hand.
    if (marked) ++Instance_OtherMarkedCount;
    deactivated = source.deactivated;
    path_index = source.path_index;
    // Has to follow path_index, friction, gravity and both speed components, since it reads all
    // five; any earlier and a copied path could be missed.
    NoteMotion();
    path_position = source.path_position;
    path_positionprevious = source.path_positionprevious;
    path_speed = source.path_speed;
    path_scale = source.path_scale;
    path_orientation = source.path_orientation;
    path_endaction = source.path_endaction;
    path_origin_x = source.path_origin_x;
    path_origin_y = source.path_origin_y;
    timeline_index = source.timeline_index;
    timeline_position_previous = source.timeline_position_previous;
    timeline_position = source.timeline_position;
    timeline_speed = source.timeline_speed;
    timeline_running = source.timeline_running;
    timeline_loop = source.timeline_loop;
    creation_code = source.creation_code;
    outside_room = source.outside_room;
    delete m_pSkeleton;
    // Cloned, not shared: each instance deletes its own skeleton, so a shared pointer would be
    // deleted twice.
    m_pSkeleton = source.m_pSkeleton ? source.m_pSkeleton->Clone() : nullptr;
    layer = source.layer;
}
