// Objects: the classes of a game's instances. Each holds its sprite, mask, depth, flags, parent,
// physics settings and a 12-row table of events, and keeps two lists of instances: its own, and
// those of itself and every object below it. The objects live in a table by index, read from the
// data image's "OBJT" chunk or made by object_add.
//
// Parent chains come from the image, so they may loop: every walk up a chain stops after as many
// steps as there are objects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "instance/Instance_Core.h"
#include "instance/Instance_Walk.h"

class CCode;
class CInstance;
class ImageReader;

constexpr int32_t EVENT_TYPE_COUNT = 12;

enum : int32_t {
    OBJECT_FLAG_SOLID = 0x1,
    OBJECT_FLAG_VISIBLE = 0x2,
    OBJECT_FLAG_PERSISTENT = 0x4,
    OBJECT_FLAG_COLLISION_PAIR = 0x8,  // set when the collision pair table is built
    OBJECT_FLAG_COLLISIONS = 0x10,
    OBJECT_FLAGS_DEFAULT = 0x12,
};

// The parent index "OBJT" writes for no parent.
constexpr int32_t OBJECT_NO_PARENT_RECORD = -100;

// The drag-and-drop actions' "relative" flag: cleared while an event's code runs, restored after.
extern bool g_ActionRelative;

// One event of an object (also a timeline moment): the code object its performing runs.
class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads an event record (subtype, action count, action offsets; the code index is the i32 at
    // offset 32 of the first action). Code is made only when the game has code; a record without
    // actions has none. A damaged record records a fault on the reader.
    void Load(ImageReader& record);
    // Runs the code with the drag-and-drop relative flag cleared around it; the code's result.
    bool Execute(CInstance* self, CInstance* other);
    // object_event_clear's hook: the event stays as it is.
    void Clear() {}
    // Every event compiles: code comes ready-made.
    bool Check() const { return true; }

    CCode* m_pCode = nullptr;
    std::string m_name;
};

struct ObjectPoint {
    float x;
    float y;
};

struct ObjectEventRow {
    std::vector<CEvent*> events;  // by subtype; null where the object has none
};

struct ObjectInstanceList;

// One membership of an instance in an object's list. An instance keeps its memberships, so it
// leaves every list it is in at once, whatever the parents have become since it joined.
struct ObjectListNode {
    CInstance* instance;
    ObjectInstanceList* list;
    ObjectListNode* next;
    ObjectListNode* prev;
};

// Instances in the order they joined.
struct ObjectInstanceList {
    ObjectListNode* first = nullptr;
    ObjectListNode* last = nullptr;
    int32_t count = 0;

    // Walks the instances in order (for range-for); the list must not change during the walk.
    class Iterator {
    public:
        explicit Iterator(const ObjectListNode* node) : node_(node) {}
        CInstance* operator*() const { return node_->instance; }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node_ != other.node_; }

    private:
        const ObjectListNode* node_;
    };
    Iterator begin() const { return Iterator(first); }
    Iterator end() const { return Iterator(nullptr); }

    // Visits each instance in order, taking the successor before the visit; stops when the
    // visitor returns true, and returns whether it did.
    template <typename Visit>
    bool ForEach(Visit&& visit) const {
        auto next = [](ObjectListNode* node) { return node->next; };
        return LinkedOrder_Walk(
            order, first, next, WalkRule{}, next, [](ObjectListNode* node) { Instance_PrefetchWalkFields(node->instance); },
            [&visit](ObjectListNode* node) { return visit(node->instance); });
    }

    // The nodes side by side, for walks.
    mutable LinkedOrder<ObjectListNode> order;
};

class CObject {
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the defaults: no sprite, parent or mask, flags 0x12, depth 0, no name, no events,
    // empty instance lists.
    void Clear();
    // Reads an "OBJT" record (name excepted) for bytecode version `version`.
    void Load(ImageReader& record, int32_t version);
    void SetName(const char* name) { m_name = name ? name : ""; }

    // This object's own event with code; none for a subtype outside its row. A negative subtype or
    // a type beyond 11 is the fatal "Invalid event argument".
    CEvent* GetEvent(int32_t type, int32_t subtype);
    // Up the parent chain; a collision event also matches the other object's ancestors.
    CEvent* FindEvent(int32_t type, int32_t subtype);
    bool HasEventInherited(int32_t type, int32_t subtype);
    // Walks from the parent upward; this object counts only when its chain loops back to it.
    bool HasAncestor(int32_t index) const;
    // The parent pointer follows indices 0..999999 (none when absent).
    void SetParent(int32_t index);

    // Joins the own list and the descendant lists of this object and every ancestor.
    void AddInstance(CInstance* instance);
    // Leaves every object list the instance is in.
    static void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();

    uint8_t m_flags = OBJECT_FLAGS_DEFAULT;
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1;
    std::string m_name;
    int32_t m_index;

    bool m_usesPhysics = false;
    bool m_sensor = false;
    int32_t m_shapeKind = 0;  // 0 circle, 1 box, 2 polygon
    int32_t m_collisionGroup = 0;
    float m_density = 0.5f;
    float m_restitution = 0.1f;
    float m_linearDamping = 0.1f;
    float m_angularDamping = 0.1f;
    float m_friction = 0.2f;
    bool m_awake = true;
    bool m_kinematic = false;
    std::vector<ObjectPoint> m_shapePoints;

    CObject* m_pParent = nullptr;
    ObjectEventRow m_events[EVENT_TYPE_COUNT];
    ObjectInstanceList m_ownInstances;
    ObjectInstanceList m_descendants;  // own and descendants'

private:
    CEvent* FindEventOnChain(int32_t type, int32_t subtype, int32_t* owner);
    friend CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t subtype, int32_t* owner);
};

// The object table by index, null where no object is. Only this module's functions change it;
// it is visible so that the look-ups every event performs are inlined where they are made.
extern std::vector<CObject*> g_Objects;

// ---- the object table ----

// An empty table (before each second chunk pass).
void Object_InitMap();
// Deletes every object; the count becomes 0. The module's reset.
void Object_FreeAll();
// The number of indices in use (object_add takes the next).
inline int32_t Object_Count() { return int32_t(g_Objects.size()); }
bool Object_Exists(int32_t index);
inline CObject* Object_FindByIndex(int32_t index) {
    return index >= 0 && size_t(index) < g_Objects.size() ? g_Objects[size_t(index)] : nullptr;
}
const char* Object_GetName(int32_t index);  // "<undefined>" when absent
// The first object, in index order, whose name equals the text byte for byte; -1 if none.
int32_t Object_Find(const char* name);
// A new object named "__newobject<n>" at the next index n.
int32_t Object_Add();
// Puts the object at its index, the table growing to hold it; an object there is deleted.
void Object_Insert(CObject* object);
// Deletes the object at the index (the count stays).
void Object_Delete(int32_t index);
// object_set_parent: nothing when the object would be its own parent; a negative parent leaves it
// without one. A parent that does not exist, or one the object is already an ancestor of (a
// cycle), is reported and changes nothing; otherwise the parent is set and the event lists are
// built again.
void Object_ChangeParent(CObject& object, int32_t parent);
// object_event_clear: the event itself stays; only the lists that name it are built again. Nothing
// when the object has no such event of its own.
void Object_ClearEvent(CObject& object, int32_t type, int32_t subtype);
// Calls `visit` for every object in index order.
template <typename Visit>
void Object_ForEach(Visit&& visit) {
    for (int32_t i = 0, n = Object_Count(); i < n; ++i)
        if (CObject* object = Object_FindByIndex(i)) visit(object);
}

// "OBJT": u32 count, then u32 offsets (0 leaves the index empty); the records are read for
// bytecode version `version`. A damaged chunk records a fault on the reader.
void Object_Load(ImageReader& body, int32_t version);
// Parent pointers from the parent indices of 0..99999 that name objects.
void Object_LinkParents();
// Prints each object and checks each event (which always succeeds), then links the parents.
bool Object_Prepare();
// Empties every object's instance lists.
void Object_ClearInstanceLists();

// The number of steps after which a walk up a parent chain gives up: a chain can visit each
// object at most once before it has looped.
inline int32_t Object_ChainLimit() { return Object_Count(); }

// ---- event look-up, made for every event performed ----

// The fatal "Invalid event argument"; null.
CEvent* Object_InvalidEventArgument();

inline CEvent* CObject::GetEvent(int32_t type, int32_t subtype) {
    if (subtype < 0 || type < 0 || type >= EVENT_TYPE_COUNT) [[unlikely]]
        return Object_InvalidEventArgument();
    const std::vector<CEvent*>& slots = m_events[type].events;
    if (size_t(subtype) >= slots.size()) return nullptr;
    CEvent* event = slots[size_t(subtype)];
    return event && event->m_pCode ? event : nullptr;
}

inline CEvent* CObject::FindEventOnChain(int32_t type, int32_t subtype, int32_t* owner) {
    CObject* object = this;
    for (int32_t steps = Object_ChainLimit(); object && steps >= 0; --steps) {
        if (CEvent* event = object->GetEvent(type, subtype)) {
            if (owner) *owner = object->m_index;
            return event;
        }
        object = Object_FindByIndex(object->m_parentIndex);
    }
    return nullptr;
}

inline bool CObject::HasEventInherited(int32_t type, int32_t subtype) {
    return FindEventOnChain(type, subtype, nullptr) != nullptr;
}

// ---- the per-event lists ----

// The objects listed for (type, subtype): those that have the event themselves or through an
// ancestor, in index order. Empty for pairs outside the built lists (subtypes beyond 128 among
// them). A copy: event code run during a walk may rebuild the lists (object_set_parent,
// object_event_clear, object_delete).
std::vector<int32_t> Object_EventList(int32_t type, int32_t subtype);

struct ObjectCollisionPair {
    int32_t first;
    int32_t second;
    CObject* firstObject;
    CObject* secondObject;
    uint8_t flag;
};
// A copy, as the event lists are.
std::vector<ObjectCollisionPair> Object_CollisionPairs();

// Visits the object's own instances in order, for a walk whose visits run event code: it stops
// once that code has deleted the object, whose instance list went with it.
template <typename Visit>
void Object_ForEachOwnInstance(int32_t objectIndex, Visit&& visit) {
    const CObject* object = Object_FindByIndex(objectIndex);
    if (!object) return;
    object->m_ownInstances.ForEach([&](CInstance* instance) {
        visit(instance);
        return Object_FindByIndex(objectIndex) != object;
    });
}

// Rebuilds the per-event lists and the collision pair table.
void Object_BuildEventLists();
// Empties them: part of the module's reset.
void Object_FreeEventLists();
