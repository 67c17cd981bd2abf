/*
 * Owns the table of objects, fills it from the data image and keeps track of which instances
 * belong to each object. Loading empties the table, reads the records one by one and turns parent
 * indices into pointers last, once every object exists. Membership is held from two sides, as a
 * node in an object's list and as an entry in the instance's m_objectNodes, and both must change
 * together. Deleting an object or giving it a new parent ends by rebuilding the per-event lists,
 * which hold indices and raw object pointers.
 */
#include "instance/Object_Resource.h"

#include <algorithm>

#include "core/Code_Support.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/Event_Context.h"
#include "core/Format_Number.h"
#include "core/MemoryManager.h"
#include "image/Image_Reader.h"
#include "instance/Event_Perform.h"
#include "instance/Instance_Core.h"
#include "instance/Instance_List.h"

std::vector<CObject*> g_Objects;

namespace {

// Collision subtypes are object indices, which stay below 100000; anything larger in an event
// record is damage, and growing a row to it would only waste memory.
constexpr uint32_t kMaxEventSubtype = 100000;

ObjectListNode* NewNode(CInstance* instance, ObjectInstanceList& list) {
    // The memory comes raw from the memory manager, so the whole node is assigned before use, and
    // it must go back through MemoryManager_Free rather than delete. Its prev takes the old tail,
    // so this has to precede the update of list.last.
    auto* node = static_cast<ObjectListNode*>(MM_Alloc(sizeof(ObjectListNode), false));
    *node = ObjectListNode{instance, &list, nullptr, list.last};
    if (list.last) list.last->next = node;
    else list.first = node;
    list.last = node;
    ++list.count;
    // Reported after linking, so an up-to-date copy of the order is extended instead of being
    // rebuilt on the next walk.
    list.order.Appended(node);
    return node;
}

// Only takes the node out of its list. The caller still has to free it and drop it from the
// instance's m_objectNodes.
void UnlinkNode(ObjectListNode* node) {
    ObjectInstanceList& list = *node->list;
    if (node->prev) node->prev->next = node->next;
    else list.first = node->next;
    if (node->next) node->next->prev = node->prev;
    else list.last = node->prev;
    --list.count;
    // Without this a later walk would reuse the copied order and visit a node that is no longer in
    // the list.
    list.order.Changed();
}

// Empties a list, dropping each node from its instance's memberships.
void ClearList(ObjectInstanceList& list) {
    for (ObjectListNode* node = list.first; node;) {
        ObjectListNode* next = node->next;
        // Removes this one membership; the instance's nodes in other objects' lists stay valid.
        std::erase(node->instance->m_objectNodes, node);
        MemoryManager_Free(node);
        node = next;
    }
    // A fresh list also carries a fresh order, whose two counters differ (1 and 0), so the next
    // walk copies the links again.
    list = ObjectInstanceList{};
}

}  // namespace

// ---- CEvent ----

bool g_ActionRelative = false;

CEvent::~CEvent() { delete m_pCode; }

void CEvent::Load(ImageReader& record) {
    record.U32();  // the subtype, which the caller has read
    const uint32_t actions = record.U32();
    if (!record.Ok() || actions == 0 || !Code_GameHasCode()) return;
    ImageReader action = record.Whole();
    action.Seek(record.U32());
    action.Skip(32);
    const int32_t codeIndex = action.I32();
    if (!action.Ok()) return;
    // Reached only when the new code index was read, so a damaged record leaves earlier code in
    // place. Earlier code exists when a row lists the same subtype twice.
    delete m_pCode;
    m_name.clear();
    m_pCode = new CCode(codeIndex, 0);
}

bool CEvent::Execute(CInstance* self, CInstance* other) {
    // Kept in a local so that events performed from inside this one nest: each restores the value
    // it found.
    const bool relative = g_ActionRelative;
    g_ActionRelative = false;
    ScriptValue result;
    const bool ran = Code_Main_ExecuteChecked(self, other, m_pCode, result, 1);
    result.FreePayload();
    g_ActionRelative = relative;
    return ran;
}

// ---- CObject ----

CObject::CObject(int32_t index) : m_index(index) {}

// The instance pointers are cleared first because the walk uses m_ownInstances, which Clear()
// empties at the end.
CObject::~CObject() {
    // Its instances, and instances about to leave it, keep no pointer to it.
    m_ownInstances.ForEach([this](CInstance* instance) {
        if (instance->m_pObject == this) instance->m_pObject = nullptr;
        return false;
    });
    for (CInstance* instance : ObjectChangeList()) {
        if (instance->m_pObject == this) instance->m_pObject = nullptr;
        if (instance->previous_object == this) instance->previous_object = nullptr;
    }
    // Deactivated instances are out of the object's lists but still name it.
    for (CInstance* instance = World_Current ? World_Current->deactivated.head : nullptr; instance; instance = instance->m_pNext)
        if (instance->m_pObject == this) instance->m_pObject = nullptr;
    Clear();
}

// Leaves m_index and the physics settings alone; Load resets the physics flag and the shape points
// itself.
void CObject::Clear() {
    m_spriteIndex = m_parentIndex = m_maskIndex = -1;
    m_flags = OBJECT_FLAGS_DEFAULT;
    m_depth = 0;
    m_pParent = nullptr;
    m_name.clear();
    for (ObjectEventRow& row : m_events) {
        for (CEvent* event : row.events) delete event;
        row.events.clear();
    }
    ClearInstanceLists();
}

void CObject::Load(ImageReader& record, int32_t version) {
    Clear();
    const int32_t sprite = record.I32();
    // Images of some versions carry a marker in the sprite word's top bit; it belongs to the debug
    // overlay's banner and is not part of the index.
    m_spriteIndex = (uint32_t(sprite) & 0x70000000u) == 0 ? int32_t(uint32_t(sprite) & 0x7FFFFFFFu) : sprite;
    // Visible is part of the default flags, so it needs clearing as well as setting. Solid and
    // persistent start clear after Clear().
    if (record.U32()) m_flags |= OBJECT_FLAG_VISIBLE;
    else m_flags &= ~OBJECT_FLAG_VISIBLE;
    if (record.U32()) m_flags |= OBJECT_FLAG_SOLID;
    m_depth = record.I32();
    if (record.U32()) m_flags |= OBJECT_FLAG_PERSISTENT;
    m_parentIndex = record.I32();
    m_maskIndex = record.I32();

    m_usesPhysics = false;
    m_shapePoints.clear();
    if (version > 5) {
        m_usesPhysics = record.U32() != 0;
        m_sensor = record.U32() != 0;
        m_shapeKind = record.I32();
        m_density = record.F32();
        m_restitution = record.F32();
        m_collisionGroup = record.I32();
        m_linearDamping = record.F32();
        m_angularDamping = record.F32();
        // The count is read here but the points themselves come after the three version 9 fields,
        // so it is held until then.
        const uint32_t points = record.U32();
        if (version >= 9) {
            m_friction = record.F32();
            m_awake = record.U32() != 0;
            m_kinematic = record.U32() != 0;
        } else {
            m_friction = 0.2f;
            m_awake = true;
            m_kinematic = false;
        }
        // Checked before the resize so that a damaged count cannot ask for a huge allocation. A
        // point is two floats, 8 bytes.
        if (!record.Fits(points, 8, "object shape points")) return;
        m_shapePoints.resize(points);
        // Braces evaluate left to right, so x is read before y; ordinary call arguments would not
        // promise that.
        for (ObjectPoint& point : m_shapePoints) point = ObjectPoint{record.F32(), record.F32()};
    }

    const uint32_t rows = record.U32();
    if (!record.Fits(rows, 4, "object event rows")) return;
    // The row number indexes m_events directly, so more than 12 rows would write past it. Fewer
    // rows leave the rest empty.
    if (rows > uint32_t(EVENT_TYPE_COUNT)) {
        record.Fail(Format_Printf("object %d: %u event rows, at most %d", m_index, rows, EVENT_TYPE_COUNT));
        return;
    }
    for (uint32_t r = 0; r < rows && record.Ok(); ++r) {
        ImageReader row = record.Whole();
        row.Seek(record.U32());
        const uint32_t count = row.U32();
        if (!row.Fits(count, 4, "object events")) return;
        for (uint32_t e = 0; e < count && row.Ok(); ++e) {
            ImageReader event = row.Whole();
            event.Seek(row.U32());
            // Peeks at the subtype without moving on, because CEvent::Load starts by reading it
            // again.
            const uint32_t subtype = event.U32At(event.Position());
            if (!event.Ok()) return;
            if (subtype >= kMaxEventSubtype) {
                event.Fail(Format_Printf("object %d: event subtype %u", m_index, subtype));
                return;
            }
            std::vector<CEvent*>& slots = m_events[r].events;
            // Only ever grows, as events may arrive in any subtype order. Subtype 7 in an empty
            // row makes 8 slots with 0 to 6 null.
            if (slots.size() <= subtype) slots.resize(subtype + 1, nullptr);
            if (!slots[subtype]) slots[subtype] = new CEvent();
            slots[subtype]->Load(event);
        }
    }
}

CEvent* Object_InvalidEventArgument() {
    Error_ReportRuntime("Invalid event argument", true);
    return nullptr;
}

CEvent* CObject::FindEvent(int32_t type, int32_t subtype) { return Event_Find(m_index, type, subtype, nullptr); }

bool CObject::HasAncestor(int32_t index) const {
    const CObject* object = Object_FindByIndex(m_parentIndex);
    // The step limit ends the walk on a looping chain: with three objects and 1 and 2 as each
    // other's parents, it gives up after three steps.
    for (int32_t steps = Object_ChainLimit(); object && steps > 0; --steps) {
        if (object->m_index == index) return true;
        object = Object_FindByIndex(object->m_parentIndex);
    }
    return false;
}

void CObject::SetParent(int32_t index) {
    m_parentIndex = index;
    if (index >= 0 && index <= 999999) m_pParent = Object_FindByIndex(index);
}

void CObject::AddInstance(CInstance* instance) {
    // Leaves every earlier list first, so adding an instance twice or moving it between objects
    // cannot list it twice.
    RemoveInstance(instance);
    instance->m_objectNodes.push_back(NewNode(instance, m_ownInstances));
    // Each object of the chain once, even when the chain loops.
    std::vector<CObject*> visited;
    // An instance of C, with parent B and grandparent A, ends up with four nodes: one in C's own
    // list and one each in the descendant lists of C, B and A.
    for (CObject* object = this; object && std::find(visited.begin(), visited.end(), object) == visited.end();
         object = object->m_pParent) {
        visited.push_back(object);
        instance->m_objectNodes.push_back(NewNode(instance, object->m_descendants));
    }
}

void CObject::RemoveInstance(CInstance* instance) {
    for (ObjectListNode* node : instance->m_objectNodes) {
        UnlinkNode(node);
        MemoryManager_Free(node);
    }
    // The vector now holds freed pointers, so it must be emptied before the instance joins
    // anything again.
    instance->m_objectNodes.clear();
}

void CObject::ClearInstanceLists() {
    ClearList(m_ownInstances);
    ClearList(m_descendants);
}

// ---- the object table ----

void Object_InitMap() { Object_FreeAll(); }

void Object_FreeAll() {
    for (CObject* object : g_Objects) delete object;
    g_Objects.clear();
    Object_FreeEventLists();
}

bool Object_Exists(int32_t index) { return Object_FindByIndex(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    const CObject* object = Object_FindByIndex(index);
    // The text belongs to the object, so the pointer lasts only until the object is renamed or
    // deleted.
    return object ? object->m_name.c_str() : "<undefined>";
}

int32_t Object_Find(const char* name) {
    if (!name) return -1;
    for (const CObject* object : g_Objects)
        if (object && object->m_name == name) return object->m_index;
    return -1;
}

int32_t Object_Add() {
    // Deleting leaves an empty slot and never shrinks the table, so indices are not reused: with 5
    // slots and number 2 deleted, the next object is 5.
    const int32_t index = Object_Count();
    auto* object = new CObject(index);
    object->m_name = Format_Printf("__newobject%d", index);
    Object_Insert(object);
    return index;
}

// The table takes ownership. The object must not already be in its slot, since whatever is there
// is deleted first.
void Object_Insert(CObject* object) {
    const auto index = size_t(object->m_index);
    if (index >= g_Objects.size()) g_Objects.resize(index + 1, nullptr);
    delete g_Objects[index];
    g_Objects[index] = object;
}

void Object_Delete(int32_t index) {
    CObject* object = Object_FindByIndex(index);
    if (!object) return;
    // Children find it by index from now on, which names nothing.
    for (CObject* other : g_Objects)
        if (other && other->m_pParent == object) other->m_pParent = nullptr;
    // Emptied before the delete so that look-ups stop finding the object.
    // Object_ForEachOwnInstance relies on this to notice that event code deleted the object it is
    // walking.
    g_Objects[size_t(index)] = nullptr;
    delete object;
    // The event lists and the pair table name it too.
    Object_BuildEventLists();
}

void Object_ChangeParent(CObject& object, int32_t parent) {
    if (parent == object.m_index) return;
    if (parent < 0) {
        object.m_parentIndex = -1;
        return;
    }
    const CObject* parentObject = Object_FindByIndex(parent);
    if (!parentObject) {
        Error_ReportRuntime("Setting a non-existing parent.", false);
        return;
    }
    if (parentObject->HasAncestor(object.m_index)) {
        Error_ReportRuntime("Creating a cycle in the parent relation.", false);
        return;
    }
    object.SetParent(parent);
    Object_BuildEventLists();
}

void Object_ClearEvent(CObject& object, int32_t type, int32_t subtype) {
    CEvent* event = object.GetEvent(type, subtype);
    if (!event) return;
    event->Clear();
    Object_BuildEventLists();
}


void Object_Load(ImageReader& body, int32_t version) {
    Object_FreeAll();
    const uint32_t count = body.U32();
    if (!body.Fits(count, 4, "objects")) return;
    // Every index counts from the start, so a record with offset 0 leaves a null slot and later
    // objects keep their positions.
    g_Objects.assign(count, nullptr);
    for (uint32_t i = 0; i < count && body.Ok(); ++i) {
        const uint32_t offset = body.U32();
        if (offset == 0) continue;
        ImageReader record = body.Whole();
        record.Seek(offset);
        const char* name = record.String();
        auto* object = new CObject(int32_t(i));
        // Inserted before it is loaded, so the table already owns the object if its record turns
        // out to be damaged.
        Object_Insert(object);
        object->Load(record, version);
        // Has to follow Load, which begins with Clear() and would wipe the name.
        object->SetName(name);
    }
    // Left until the end because a parent can have a higher index than its child.
    Object_LinkParents();
}

void Object_LinkParents() {
    for (CObject* object : g_Objects) {
        if (!object) continue;
        const int32_t parent = object->m_parentIndex;
        // The markers for no parent, -1 and -100, fall outside this range and leave the pointer as
        // it was.
        if (parent >= 0 && parent <= 99999)
            if (CObject* found = Object_FindByIndex(parent)) object->m_pParent = found;
    }
}

bool Object_Prepare() {
    dbg_printf("Preparing %d objects:\n", Object_Count());
    Object_ForEach([](CObject* object) {
        dbg_printf("\tObjects %d: %s\n", object->m_index, object->m_name.c_str());
        // The shared context is set before each Check() so that it names the object, type and
        // subtype being checked.
        g_EventContext.objectIndex = object->m_index;
        for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
            const std::vector<CEvent*>& slots = object->m_events[type].events;
            for (size_t subtype = 0; subtype < slots.size(); ++subtype) {
                if (!slots[subtype]) continue;
                g_EventContext.type = type;
                g_EventContext.number = int32_t(subtype);
                slots[subtype]->Check();
            }
        }
    });
    Object_LinkParents();
    return true;
}

// Goes through the whole table because an instance has nodes in its ancestors' lists as well as in
// its own object's.
void Object_ClearInstanceLists() {
    for (CObject* object : g_Objects)
        if (object) object->ClearInstanceLists();
}
