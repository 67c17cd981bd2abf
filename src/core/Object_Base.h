// The root of everything scripts can hold as an object: instances, the global object, the
// interpreter's scope objects and the objects of the script object model.
//
// An object keeps numbered slots either in a contiguous slot array or in a sparse slot map whose
// 16-byte cells come from one shared pool, and, while the object model is on, a table of named
// properties. Every object is registered in the global object table; with the object model on a
// mark-and-sweep pass once a frame releases the objects no root reaches. Released plain objects
// are recycled, with their slot arrays, by the next creation; instances and accessor pairs are
// deleted instead.
#pragma once
#include <cstdint>

#include "core/HashMap.h"
#include "core/Value_Script.h"

class CVariableList;

// ---- the object-model switch ----

// Set from the data image's header; off by default. It decides whether objects get property
// tables and whether the collector runs at all.
bool ObjectModel_IsOn();
void ObjectModel_SetOn(bool on);

// ---- objects ----

enum : int32_t {
    OBJECT_KIND_PLAIN = 0,     // recycled on release
    OBJECT_KIND_INSTANCE = 1,  // set last by the instance constructor
    OBJECT_KIND_ACCESSOR = 2,  // the object model's getter and setter pair
};

class CInstanceBase {
public:
    virtual ~CInstanceBase() {}
    virtual ScriptValue* GetSlot(int32_t i) = 0;
};

using ObjectSlotMap = CHashMap<int32_t, ScriptValue*>;

class QxObjectBase : public CInstanceBase {
public:
    // No slot array or slot map yet; a property table only while the object model is on.
    QxObjectBase(int32_t slotCount, uint32_t defaultKind);
    // Releases every slot and property and leaves the global object table.
    ~QxObjectBase() override;
    QxObjectBase(const QxObjectBase&) = delete;
    QxObjectBase& operator=(const QxObjectBase&) = delete;

    // Slot i, readable and writable in place; the same cell for the same index until release. A
    // slot that comes into being reads as the default kind. Indices the slot array does not cover
    // are kept in the slot map, so every index is safe.
    // Inline for the slot array, the common case; no kind of object looks its slots up otherwise.
    ScriptValue* GetSlot(int32_t i) final {
        if (m_slots && i >= 0 && i < m_slotCapacity) return &m_slots[i];
        return MappedSlot(i);
    }

    // The property's value: the declared slot of that name when the object has it, else the named
    // property (made as real 0 when missing). Null when the object has no property table (the
    // object model was off when it was made) and no slot of that name.
    ScriptValue* FindOrCreateProperty(const char* name);
    // False only when "[[Extensible]]" is present (here or on the prototype chain) and false.
    bool IsExtensible();

    // Each replaces the property's value (releasing the old one) and sets its flags word, unless
    // the object is not extensible. Bools and ints are stored as reals.
    void AddObjectProperty(const char* name, QxObjectBase* value, uint32_t flags);
    void AddBoolProperty(const char* name, bool value, uint32_t flags);
    void AddIntProperty(const char* name, int32_t value, uint32_t flags);
    void AddRealProperty(const char* name, double value, uint32_t flags);
    void AddStringProperty(const char* name, const char* value, uint32_t flags);
    void AddPointerProperty(const char* name, void* value, uint32_t flags);
    void AddNullProperty(const char* name, uint32_t flags);

    // Marks this object and every object reachable from it (through slots, properties and the
    // elements of arrays they hold) for the current collection pass.
    void GcMark(uint8_t* marks, int32_t length);

    ScriptValue* m_slots = nullptr;  // m_slotCapacity values, or null when slots live in the map
    QxObjectBase* m_pRecycledNext = nullptr;
    QxObjectBase* m_pPrototype = nullptr;  // also a scope object's enclosing scope
    int32_t m_slotCount;
    int32_t m_slotCapacity;
    CVariableList* m_pProperties = nullptr;
    uint32_t m_gcStamp = 0;
    int32_t m_gcIndex = -1;
    int32_t m_objectKind = OBJECT_KIND_PLAIN;
    uint32_t m_defaultKind;
    ObjectSlotMap* m_pSlotMap = nullptr;
    int32_t m_textVisitStamp = 0;  // the text form's guard against printing an object twice

private:
    friend QxObjectBase* QxObjectBase_Create(int32_t, uint32_t, bool);
    friend void QxObjectBase_Release(QxObjectBase*);

    // A slot outside the slot array, from the slot map (made on first use).
    ScriptValue* MappedSlot(int32_t i);
    ScriptValue* PropertyForAdd(const char* name, uint32_t kind, uint32_t flags);
    void PrepareForReuse(int32_t count, uint32_t defaultKind, bool allocate);
    void ReleaseSlots();
    void GrowSlotArray(int32_t capacity);
};

// A plain object with `count` slots of `defaultKind` (VALUE_UNSET or VALUE_UNDEFINED), recycled
// when one is waiting, registered in the global object table. `allocate` gives it a slot array;
// the values of a new array read as the default kind, except that for VALUE_UNDEFINED they keep
// the zero fill and read as real 0.
QxObjectBase* QxObjectBase_Create(int32_t count, uint32_t defaultKind, bool allocate);
// A new empty object of the script object model, without slots: it carries a property table
// whatever the object-model switch says.
QxObjectBase* QxObjectBase_CreateModelObject();
// Unregisters the object and releases what it holds; plain objects wait for reuse, others are
// deleted. Releasing an object that is not registered (already released) does nothing.
void QxObjectBase_Release(QxObjectBase* object);
// Deletes every object waiting for reuse (shut-down).
void QxObjectBase_FreeRecycled();

// The holder of the game's global variables; its names resolve through the global name table.
extern QxObjectBase* GlobalVariableObject;

// ---- the global object table ----

class GCObjectTable {
public:
    // Stores the object in the first free entry from the last one filled (growing the table by
    // half when full) and returns the entry's index.
    static int32_t Add(QxObjectBase* object);
    // Empties the entry; the next Add looks there first.
    static void Remove(int32_t index);
    static QxObjectBase* Get(int32_t index);  // null for an empty or invalid index
    static int32_t Capacity();
    static int32_t Count();
};

// ---- collection ----

// Marks the object a value holds (kinds object and accessor), or every object the elements of an
// array value hold, however deeply nested; containers pass their values here.
void GC_MarkValue(const ScriptValue& value, uint8_t* marks, int32_t length);

// A source of roots beside the global object: rooms (current and persistent, with their
// stand-by instances) and the ds pools each register one. A provider marks what it keeps alive
// with QxObjectBase::GcMark or GC_MarkValue. Providers run in registration order; adding one
// twice has no effect.
using GC_RootProvider = void (*)(uint8_t* marks, int32_t length);
void GC_AddRootProvider(GC_RootProvider provider);
void GC_RemoveRootProvider(GC_RootProvider provider);

// One mark-and-sweep pass, only while the object model is on: marks from the global object and
// the root providers, then releases every registered object left unmarked.
void QxObjectBase_CollectGarbage();

// ---- the value cell pool behind slot maps ----

int32_t ValueCellPool_UsedCount();
int32_t ValueCellPool_FreeCount();

// Deletes every object still registered and every recycled one, frees the cell pool, and starts
// the table, the pass counter, the root providers and the switch afresh. Owners of objects (rooms,
// the variable layer) let go of theirs first. Property-table nodes go back to their free list,
// which VariableList_ResetState then frees.
void ObjectBase_ResetState();
