// A live instance of an object resource: what scripts call self and other, what events run on,
// what moves, collides and is drawn. Its instance variables live in the object base's slots; its
// own fields carry the builtin state under the names scripts know them by.
//
// Setters keep derived state in step: position, scale, angle, mask, sprite and object changes
// mark the bounding box stale; speed and direction keep hspeed and vspeed in step and back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "core/Code_Colours.h"
#include "core/Object_Base.h"
#include "instance/Instance_Collision.h"
#include "instance/Instance_List.h"
#include "instance/Instance_Pool.h"

class CCode;
class CObject;
class CPhysicsObject;
struct InstanceWorld;
class CSkeletonInstance;
struct ObjectListNode;
class ValueRecordReader;
class ValueRecordWriter;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// Aligned to a cache line, so that the fields every frame reads of every instance fill whole lines.
// Instances live in the instance pool (Instance_Pool.h).
class alignas(64) CInstance : public QxObjectBase {
public:
    static void* operator new(std::size_t size, std::align_val_t) { return InstancePool_Take(size); }
    static void operator delete(void* block, std::align_val_t) { InstancePool_Give(block); }

    // An instance at (x, y) with the defaults of its object (`link`: joined to the object's
    // lists). The id comes from the caller; rooms hand them out. Takes a slot in the global object
    // table and is stamped with the event-pass counter.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool link);
    // Leaves its object's lists and the change lists and frees its body and skeleton. The room
    // takes it out of its lists and the id map first.
    ~CInstance() override;

    // ---- setters that keep derived state in step ----
    void SetPosition(float newX, float newY);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetMaskIndex(int32_t value);
    // Stored wrapped into [0, 360).
    void SetDirection(float degrees);
    void SetSpeed(float value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    // Alarms 0-11; the index is taken unsigned, so others read -1 and write nothing.
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);
    void SetPathPosition(float value);  // clamped to [0, 1]
    void SetPathPositionPrevious(float value);
    void SetPathSpeed(float value) { path_speed = value; }
    void SetFriction(float value);
    void SetGravity(float value);
    void SetSpriteIndex(int32_t sprite);
    // Depth changes re-sort the room's active list after the stage.
    void SetDepth(float value);

    // Frames of the current sprite: 0 without one; skeleton sprites count their animation.
    int32_t GetImageNumber();
    // The skeleton state, made on first need for a skeleton sprite; null otherwise.
    CSkeletonInstance* GetSkeleton();

    // ---- derived state ----
    // `updateTree`: the collision tree follows the box.
    void ComputeBoundingBox(bool updateTree);
    void ComputeSpeedDirection();
    void ComputeHVSpeed();
    // On a path; answered from the first line of the walk fields for an instance that does not move.
    bool FollowsPath() const { return m_moving && path_index >= 0; }
    // The bounding box, recomputed first when stale.
    void EnsureBoundingBox() {
        if (bbox_dirty) ComputeBoundingBox(true);
    }
    // ---- collision tests ----
    // Each first lets a skeleton supply the box, then recomputes a stale one. `precise` asks for
    // the mask test where the collision sprite has per-pixel masks; without it the box decides.
    bool CollisionPoint(double px, double py, bool precise);
    bool CollisionRectangle(double x1, double y1, double x2, double y2, bool precise);
    // The ellipse inscribed in the rectangle.
    bool CollisionEllipse(double x1, double y1, double x2, double y2, bool precise);
    bool CollisionLine(double x1, double y1, double x2, double y2, bool precise);
    // Two different live instances whose boxes (and, when asked, masks) overlap.
    bool CollideWith(CInstance* other, bool precise);
    // The same when this instance has skeleton state.
    bool CollideSkeleton(CInstance* other, bool precise);
    // The box a collision test uses: the skeleton's when it supplies one, else the recomputed one.
    void RefreshCollisionBox();

    // ---- object, physics, copying ----
    // Joins another object at once (fields, not lists): `link` decides whether its lists are
    // joined. -1 is stored as 0; an index that names no object leaves the instance without one.
    void SetObjectIndex(int32_t objectIndex, bool link);
    // instance_change: fields now, object lists and depth order after the stage.
    void ChangeObject(int32_t objectIndex);
    // After the stage: leaves the previous object's lists, joins the current one's and re-sorts.
    void RelinkObjectLists();
    void CreatePhysicsBody(InstanceWorld* room);
    void RecreatePhysicsBody(InstanceWorld* room);
    // The body's place written back: pixels and the image angle, the box marked stale.
    void SetPhysicsPlace(float newX, float newY, float angle);
    // Takes over the whole state of `source` (id included); `link` joins its object's lists.
    void CopyFrom(CInstance& source, bool link);

    // One step of animation; a wrap either way performs the animation-end event.
    void StepAnimation();
    // Friction slows the speed toward 0 without crossing it; gravity adds along its direction.
    void ApplyFrictionGravity();
    void AddMotion(float degrees, float length);
    // One step along the instance's path; true when it reached the end with a non-zero speed.
    bool StepPath();
    // Follows `path` from its start (or its end for a negative speed); a negative path only
    // clears path_index. Relative paths start where the instance is; absolute ones move it.
    void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);

    // ---- saved games ----
    void Serialise(ValueRecordWriter& out);
    // False for a truncated record; the fields read so far stay.
    bool Deserialise(ValueRecordReader& in, bool link);

    // ---- fields (the names scripts know) ----
    // Fields the frame's walks do not read, filling the instance's first cache line after the
    // object base, so that what they do read starts on a line of its own (see below).
    int32_t id = 0;
    CPhysicsObject* m_pPhysicsObject = nullptr;
    CSkeletonInstance* m_pSkeleton = nullptr;
    float xstart = 0, ystart = 0;
    int32_t bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
    int32_t mask_index = -1;
    int32_t layer = -1;
    // What the frame's walks read of every instance, on one cache line: all that the animation
    // step and the step events read, the motion stage's test and what drawing asks before it
    // draws. An instance without a sprite, motion or events of its own is done with here; the
    // next line holds what motion and drawing read besides for those that move or draw.
    uint64_t creation_stamp = 0;
    CObject* m_pObject = nullptr;
    float x = 0, y = 0;
    float xprevious = 0, yprevious = 0;
    float path_position = 0;
    float path_positionprevious = 0;
    float image_index = 0;
    float image_speed = 1;
    int32_t sprite_index = -1;
    int32_t object_index = 0;
    bool bbox_dirty = true;
    bool visible = false;
    bool persistent = false;
    bool marked = false;  // destroyed; skipped everywhere until the room purges it
    bool deactivated = false;
    bool timeline_running = false;
    // Whether the motion stage has work here: a path, friction, gravity or a speed. Kept by every
    // writer of those fields (hence the setters), so that the stage passes the others by without
    // reading their next line.
    bool m_moving = false;
    int32_t path_index = -1;
    float depth = 0;
    float direction = 0;
    float speed = 0;
    float friction = 0;  // written through SetFriction
    float gravity_direction = 270;
    float gravity = 0;  // written through SetGravity
    float hspeed = 0, vspeed = 0;
    float image_xscale = 1;
    float image_yscale = 1;
    float image_angle = 0;
    float image_alpha = 1;
    uint32_t image_blend = c_white;
    bool solid = false;
    bool destroy_performed = false;
    bool room_entered = false;
    bool create_performed = false;
    // The rest.
    bool precise_mask = false;
    float list_depth = 0;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    float path_speed = 0;
    float path_scale = 1;
    float path_orientation = 0;
    int32_t path_endaction = 0;
    float path_origin_x = 0, path_origin_y = 0;
    int32_t timeline_index = -1;
    float timeline_position_previous = 0;
    float timeline_position = 0;
    float timeline_speed = 1;
    bool timeline_loop = false;
    bool outside_room = false;
    CCode* creation_code = nullptr;
    CObject* previous_object = nullptr;
    int32_t mouse_over_state = 2;
    bool on_layer = false;
    CInstance* m_pNext = nullptr;  // links of the room's active or deactivated list
    CInstance* m_pPrev = nullptr;
    int32_t collision_pass_stamp = -1;
    // Membership of the collision module's lists: instances to search with at the next collision
    // pass, and instances whose tree entry waits for their new box.
    InstanceLink m_collisionCheckLink;
    InstanceLink m_bboxDirtyLink;
    // Whether the collision tree holds an entry for this instance: one not yet entered is never
    // searched for.
    bool m_inCollisionTree = false;
    // Placed in this room as a persistent instance's copy; its create event does not run again.
    bool m_carried = false;

    // The object lists this instance is in (CObject::AddInstance).
    std::vector<ObjectListNode*> m_objectNodes;
    // The with-statement's gathering list: an instance is gathered at most once.
    CInstance* m_pGatherNext = nullptr;
    bool m_gathered = false;

private:
    void MarkMoved();
    // m_moving from the fields it stands for; every writer of them calls it.
    void NoteMotion();
    void PerformAnimationEnd();
    // Sets a field the box depends on; a change marks the box stale.
    template <typename T>
    void SetAndMark(T& field, T value);
    void TakeObjectFields(CObject* object);
    // StartPath's placing: the path's index, or -1 when the instance cannot follow it.
    int32_t PlaceOnPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
    void DestroyPhysicsBody(InstanceWorld* room);
};

// Asks for the line of the fields the frame's walks read. The next line is left to the few that
// move or draw a sprite: asking for it for every instance costs more than their misses.
inline void Instance_PrefetchWalkFields(const CInstance* instance) { __builtin_prefetch(&instance->creation_stamp); }

// Visits the list's members from head to tail (tail to head when backward); see LinkedOrder_Walk.
template <typename Visit, typename Prefetch = void (*)(const CInstance*)>
void Instance_ForEach(InstanceList& list, Visit&& visit, WalkRule rule = {},
                      Prefetch prefetch = Instance_PrefetchWalkFields) {
    LinkedOrder_Walk(
        list.order, list.head, [](CInstance* i) { return i->m_pNext; }, rule,
        [backward = rule.backward](CInstance* i) { return backward ? i->m_pPrev : i->m_pNext; }, prefetch,
        [&visit](CInstance* i) {
            visit(i);
            return false;
        });
}
