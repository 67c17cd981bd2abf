#include "core/Object_Base.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/MemoryManager.h"
#include "core/Object_Services.h"
#include "core/Object_VariableList.h"
#include "core/Value_ObjectModel.h"

QxObjectBase* GlobalVariableObject = nullptr;

namespace {
constexpr int32_t kInitialTableCapacity = 128;
constexpr uint32_t kSlotMapCapacity = 8;
// Keeps every slot array's byte size inside the memory manager's 32-bit request.
constexpr int32_t kMaxSlotCount = int32_t(UINT32_MAX / sizeof(ScriptValue) / 2);

// Slot-map cells come in chunks of this many 16-byte cells, after the chunk's link word.
constexpr int32_t kCellsPerChunk = 65535;
constexpr size_t kCellAlign = 16;
constexpr size_t kChunkBytes = sizeof(void*) + size_t(kCellsPerChunk) * sizeof(ScriptValue) + kCellAlign;
constexpr unsigned char kFreshChunkFill = 'x';

struct CellChunk {
    CellChunk* next;
};

// The cells behind slot maps, linked through each free cell's pointer payload.
struct CellPool {
    CellChunk* chunks = nullptr;
    ScriptValue* freeCells = nullptr;
    int32_t usedCells = 0;
    int32_t freeCellCount = 0;
};

struct ObjectBaseState {
    bool objectModelOn = false;

    std::vector<QxObjectBase*> table = std::vector<QxObjectBase*>(kInitialTableCapacity);
    int32_t tableCount = 0;
    int32_t lastFilled = 0;

    QxObjectBase* recycled = nullptr;

    // Arrays outlive a reset (unregistered holders keep theirs) with the stamp of the pass that
    // last walked them, so the count keeps running: a fresh count would take them as walked.
    uint32_t pass = 0;
    std::vector<GC_RootProvider> providers;
    // The mark walk's work, kept between passes so marking allocates nothing.
    std::vector<QxObjectBase*> markStack;
    std::vector<ScriptArray*> arrayStack;

    CellPool pool;
};

ObjectBaseState g_state;

int32_t ClampSlotCount(int32_t count) { return std::clamp(count, 0, kMaxSlotCount); }

void MakeUndefined(ScriptValue& v) {
    v.FreePayload();
    v = ScriptValue::OfKind(VALUE_UNDEFINED);
}

// ---- value cell pool ----

// A fresh chunk's cells go on the free list in address order, so the highest is handed out first.
void AddCellChunk(CellPool& pool) {
    auto* chunk = static_cast<CellChunk*>(MM_Alloc(uint32_t(kChunkBytes), false));
    std::memset(chunk + 1, kFreshChunkFill, kChunkBytes - sizeof(CellChunk));
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    const uintptr_t start = reinterpret_cast<uintptr_t>(chunk + 1);
    auto* cells = reinterpret_cast<ScriptValue*>((start + kCellAlign - 1) & ~uintptr_t(kCellAlign - 1));
    for (int32_t k = 0; k < kCellsPerChunk; ++k) {
        cells[k].ptr = pool.freeCells;
        pool.freeCells = &cells[k];
    }
    pool.freeCellCount += kCellsPerChunk;
}

ScriptValue* TakeCell() {
    CellPool& pool = g_state.pool;
    if (!pool.freeCells) AddCellChunk(pool);
    ScriptValue* cell = pool.freeCells;
    pool.freeCells = static_cast<ScriptValue*>(cell->ptr);
    --pool.freeCellCount;
    ++pool.usedCells;
    return cell;
}

void ReturnCell(ScriptValue* cell) {
    CellPool& pool = g_state.pool;
    cell->ptr = pool.freeCells;
    pool.freeCells = cell;
    ++pool.freeCellCount;
    --pool.usedCells;
}

// Chunks go back only when no cell is in use: a cell still held would otherwise dangle.
void FreeCellPool() {
    CellPool& pool = g_state.pool;
    if (pool.usedCells != 0) return;
    while (CellChunk* chunk = pool.chunks) {
        pool.chunks = chunk->next;
        MemoryManager_Free(chunk);
    }
    pool = CellPool{};
}

// ---- marking ----

// Queues what the value refers to for the current pass: an object or accessor pair, or an array,
// whose elements may hold either. An array is stamped when queued, so one that is shared, nested
// or reached again through an object it holds is walked once.
void QueueForMark(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_OBJECT:
        case VALUE_ACCESSOR:
            if (v.obj && v.obj->m_gcStamp < g_state.pass) g_state.markStack.push_back(v.obj);
            break;
        case VALUE_ARRAY:
            if (v.arr && v.arr->gcStamp < g_state.pass) {
                v.arr->gcStamp = g_state.pass;
                g_state.arrayStack.push_back(v.arr);
            }
            break;
        default:
            break;
    }
}

void VisitArrayForMark(const ScriptArray& array) {
    for (int32_t r = 0; r < array.rowCount; ++r) {
        const ScriptArrayRow& row = array.rows[r];
        for (int32_t k = 0; k < row.length; ++k) QueueForMark(row.items[k]);
    }
}

// One object of the mark walk: stamps and marks it and queues what it refers to.
void VisitForMark(QxObjectBase* object, uint8_t* marks, int32_t length) {
    if (object->m_gcStamp >= g_state.pass) return;
    object->m_gcStamp = g_state.pass;
    if (object->m_gcIndex >= 0 && object->m_gcIndex < length) marks[object->m_gcIndex] = 1;
    if (object->m_pSlotMap) {
        int32_t position = 0;
        while (ScriptValue** cell = object->m_pSlotMap->NextUsed(position, nullptr)) QueueForMark(**cell);
    }
    if (object->m_pProperties) {
        object->m_pProperties->ForEachNode([](const VariableListNode& node) {
            QueueForMark(node.key);
            QueueForMark(node.value);
        });
    }
    if (object->m_slots) {
        for (int32_t k = 0; k < object->m_slotCapacity; ++k) QueueForMark(object->m_slots[k]);
    }
}

// Walks everything queued since the sizes were `objects` and `arrays`. The walk keeps its own
// stacks, so a long chain of objects or deeply nested arrays cannot exhaust the thread's stack.
void DrainMarkWork(size_t objects, size_t arrays, uint8_t* marks, int32_t length) {
    std::vector<QxObjectBase*>& objectStack = g_state.markStack;
    std::vector<ScriptArray*>& arrayStack = g_state.arrayStack;
    while (objectStack.size() > objects || arrayStack.size() > arrays) {
        if (arrayStack.size() > arrays) {
            ScriptArray* array = arrayStack.back();
            arrayStack.pop_back();
            VisitArrayForMark(*array);
            continue;
        }
        QxObjectBase* object = objectStack.back();
        objectStack.pop_back();
        VisitForMark(object, marks, length);
    }
}

void MarkFrom(const ScriptValue& root, uint8_t* marks, int32_t length) {
    const size_t objects = g_state.markStack.size();
    const size_t arrays = g_state.arrayStack.size();
    QueueForMark(root);
    DrainMarkWork(objects, arrays, marks, length);
}
}  // namespace

// ---- the switch ----

bool ObjectModel_IsOn() { return g_state.objectModelOn; }
void ObjectModel_SetOn(bool on) { g_state.objectModelOn = on; }

// ---- objects ----

QxObjectBase::QxObjectBase(int32_t slotCount, uint32_t defaultKind)
    : m_slotCount(ClampSlotCount(slotCount)), m_slotCapacity(m_slotCount), m_defaultKind(defaultKind) {
    if (ObjectModel_IsOn()) m_pProperties = new CVariableList;
}

QxObjectBase::~QxObjectBase() {
    if (m_gcIndex >= 0) GCObjectTable::Remove(m_gcIndex);
    ReleaseSlots();
    MemoryManager_Free(m_slots);
    m_slots = nullptr;
    delete m_pProperties;
    m_pProperties = nullptr;
    m_slotCount = 0;
}

// Slot-array values become undefined and stay allocated; slot-map cells go back to the pool and
// the map goes away.
void QxObjectBase::ReleaseSlots() {
    if (m_slots) {
        for (int32_t k = 0; k < m_slotCapacity; ++k) MakeUndefined(m_slots[k]);
    }
    if (m_pSlotMap) {
        int32_t position = 0;
        while (ScriptValue** cell = m_pSlotMap->NextUsed(position, nullptr)) {
            MakeUndefined(**cell);
            ReturnCell(*cell);
        }
        delete m_pSlotMap;
        m_pSlotMap = nullptr;
    }
}

// The slot array always holds m_slotCapacity values, so no index below the capacity can miss it.
void QxObjectBase::GrowSlotArray(int32_t capacity) {
    const int32_t old = m_slots ? m_slotCapacity : 0;
    MemoryManager_ReallocInPlace(reinterpret_cast<void**>(&m_slots), uint32_t(capacity) * sizeof(ScriptValue),
                                 __FILE__, __LINE__);
    // A new array of an undefined-kind object keeps the zero fill: its values read as real 0. A
    // grown one gives its new values the kind its released values have.
    const bool zeroFill = old == 0 && m_defaultKind == VALUE_UNDEFINED;
    const ScriptValue fresh = zeroFill ? ScriptValue::FromReal(0) : ScriptValue::OfKind(m_defaultKind);
    for (int32_t k = old; k < capacity; ++k) m_slots[k] = fresh;
    m_slotCapacity = capacity;
}

void QxObjectBase::PrepareForReuse(int32_t count, uint32_t defaultKind, bool allocate) {
    m_defaultKind = defaultKind;
    m_slotCount = count;
    if (m_slots) {
        // Released values hold nothing, so only their kind changes.
        for (int32_t k = 0; k < m_slotCapacity; ++k) m_slots[k] = ScriptValue::OfKind(defaultKind);
        if (count > m_slotCapacity) GrowSlotArray(count);
    } else {
        m_slotCapacity = std::max(m_slotCapacity, count);
        if (allocate) GrowSlotArray(m_slotCapacity);
    }
    if (ObjectModel_IsOn() && !m_pProperties) m_pProperties = new CVariableList;
}

ScriptValue* QxObjectBase::MappedSlot(int32_t i) {
    if (!m_pSlotMap) m_pSlotMap = new ObjectSlotMap(kSlotMapCapacity);
    if (ScriptValue** found = m_pSlotMap->FindValue(i)) return *found;
    ScriptValue* cell = TakeCell();
    *cell = ScriptValue::OfKind(m_defaultKind);
    m_pSlotMap->Insert(i, cell);
    return cell;
}

ScriptValue* QxObjectBase::FindOrCreateProperty(const char* name) {
    const ObjectServices& services = ObjectServices_Get();
    const int32_t slot =
        this == GlobalVariableObject ? services.findGlobalSlot(name) : services.findInstanceSlot(name);
    if (slot >= 0 && slot < m_slotCount) return GetSlot(slot);
    if (!m_pProperties) return nullptr;
    VariableListNode* node = m_pProperties->FindByName(name);
    if (!node) {
        node = VariableList_NewNameNode(name);
        m_pProperties->Link(node);
    }
    return &node->value;
}

bool QxObjectBase::IsExtensible() {
    ScopedValue extensible;
    JS_GetProperty(this, *extensible, "[[Extensible]]");
    switch (extensible->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return extensible->real != 0.0;
        case VALUE_INT32:
            return extensible->i32 != 0;
        case VALUE_INT64:
            return extensible->i64 != 0;
        default:  // absent, or a value that says nothing about extensibility
            return true;
    }
}

// The property, emptied and given its new kind and flags; null when the object takes no more.
ScriptValue* QxObjectBase::PropertyForAdd(const char* name, uint32_t kind, uint32_t flags) {
    if (!IsExtensible()) return nullptr;
    ScriptValue* property = FindOrCreateProperty(name);
    if (!property) return nullptr;
    property->FreePayload();
    *property = ScriptValue::OfKind(kind);
    property->flags = flags;
    return property;
}

void QxObjectBase::AddObjectProperty(const char* name, QxObjectBase* value, uint32_t flags) {
    if (ScriptValue* property = PropertyForAdd(name, VALUE_OBJECT, flags)) property->obj = value;
}

void QxObjectBase::AddBoolProperty(const char* name, bool value, uint32_t flags) {
    AddRealProperty(name, value ? 1.0 : 0.0, flags);
}

void QxObjectBase::AddIntProperty(const char* name, int32_t value, uint32_t flags) {
    AddRealProperty(name, double(value), flags);
}

void QxObjectBase::AddRealProperty(const char* name, double value, uint32_t flags) {
    if (ScriptValue* property = PropertyForAdd(name, VALUE_REAL, flags)) property->real = value;
}

void QxObjectBase::AddStringProperty(const char* name, const char* value, uint32_t flags) {
    if (ScriptValue* property = PropertyForAdd(name, VALUE_STRING, flags)) property->InitString(value);
}

void QxObjectBase::AddPointerProperty(const char* name, void* value, uint32_t flags) {
    if (ScriptValue* property = PropertyForAdd(name, VALUE_PTR, flags)) property->ptr = value;
}

void QxObjectBase::AddNullProperty(const char* name, uint32_t flags) { PropertyForAdd(name, VALUE_NULL, flags); }

void QxObjectBase::GcMark(uint8_t* marks, int32_t length) {
    ScriptValue self = ScriptValue::OfKind(VALUE_OBJECT);
    self.obj = this;
    MarkFrom(self, marks, length);
}

// ---- creation, release, recycling ----

QxObjectBase* QxObjectBase_Create(int32_t count, uint32_t defaultKind, bool allocate) {
    count = ClampSlotCount(count);
    QxObjectBase* object = g_state.recycled;
    if (object) {
        g_state.recycled = object->m_pRecycledNext;
        object->m_pRecycledNext = nullptr;
        object->PrepareForReuse(count, defaultKind, allocate);
    } else {
        object = new QxObjectBase(count, defaultKind);
        if (allocate) object->GrowSlotArray(count);
    }
    object->m_gcIndex = GCObjectTable::Add(object);
    return object;
}

QxObjectBase* QxObjectBase_CreateModelObject() {
    QxObjectBase* object = QxObjectBase_Create(0, VALUE_UNSET, false);
    if (!object->m_pProperties) object->m_pProperties = new CVariableList;
    return object;
}

void QxObjectBase_Release(QxObjectBase* object) {
    if (!object || object->m_gcIndex < 0) return;
    GCObjectTable::Remove(object->m_gcIndex);
    if (object->m_objectKind != OBJECT_KIND_PLAIN) {
        delete object;
        return;
    }
    object->ReleaseSlots();
    if (object->m_pProperties && object->m_pProperties->Count() != 0) object->m_pProperties->Clear();
    object->m_pPrototype = nullptr;
    object->m_pRecycledNext = g_state.recycled;
    g_state.recycled = object;
}

void QxObjectBase_FreeRecycled() {
    while (QxObjectBase* object = g_state.recycled) {
        g_state.recycled = object->m_pRecycledNext;
        delete object;
    }
}

// ---- the global object table ----

int32_t GCObjectTable::Add(QxObjectBase* object) {
    std::vector<QxObjectBase*>& table = g_state.table;
    const int32_t capacity = int32_t(table.size());
    if (g_state.tableCount >= capacity) table.resize(size_t(capacity) * 3 / 2, nullptr);
    const int32_t size = int32_t(table.size());
    // One division for the start: every call of a bytecode script comes here for its scope.
    int32_t index = g_state.lastFilled % size;
    for (int32_t k = 0; k < size; ++k, index = index + 1 == size ? 0 : index + 1) {
        if (table[index]) continue;
        table[index] = object;
        ++g_state.tableCount;
        g_state.lastFilled = index;
        return index;
    }
    return -1;  // unreachable while the count is right: the table always has an empty entry here
}

void GCObjectTable::Remove(int32_t index) {
    QxObjectBase* object = Get(index);
    if (!object) return;
    object->m_gcIndex = -1;
    g_state.table[size_t(index)] = nullptr;
    --g_state.tableCount;
    g_state.lastFilled = index;
}

QxObjectBase* GCObjectTable::Get(int32_t index) {
    return index >= 0 && index < Capacity() ? g_state.table[size_t(index)] : nullptr;
}

int32_t GCObjectTable::Capacity() { return int32_t(g_state.table.size()); }

int32_t GCObjectTable::Count() { return g_state.tableCount; }

// ---- collection ----

void GC_MarkValue(const ScriptValue& value, uint8_t* marks, int32_t length) { MarkFrom(value, marks, length); }

void GC_AddRootProvider(GC_RootProvider provider) {
    std::vector<GC_RootProvider>& providers = g_state.providers;
    if (provider && std::find(providers.begin(), providers.end(), provider) == providers.end())
        providers.push_back(provider);
}

void GC_RemoveRootProvider(GC_RootProvider provider) {
    std::vector<GC_RootProvider>& providers = g_state.providers;
    providers.erase(std::remove(providers.begin(), providers.end(), provider), providers.end());
}

void QxObjectBase_CollectGarbage() {
    if (!ObjectModel_IsOn()) return;
    ++g_state.pass;
    const int32_t length = GCObjectTable::Capacity();
    auto* marks = static_cast<uint8_t*>(MM_Alloc(uint32_t(length), true));
    if (GlobalVariableObject) GlobalVariableObject->GcMark(marks, length);
    for (GC_RootProvider provider : g_state.providers) provider(marks, length);
    for (int32_t k = 0; k < length; ++k) {
        if (marks[k]) continue;
        if (QxObjectBase* object = GCObjectTable::Get(k)) QxObjectBase_Release(object);
    }
    MemoryManager_Free(marks);
}

// ---- pool counters and reset ----

int32_t ValueCellPool_UsedCount() { return g_state.pool.usedCells; }
int32_t ValueCellPool_FreeCount() { return g_state.pool.freeCellCount; }

void ObjectBase_ResetState() {
    for (int32_t k = 0; k < GCObjectTable::Capacity(); ++k) delete GCObjectTable::Get(k);
    QxObjectBase_FreeRecycled();
    FreeCellPool();
    const CellPool pool = g_state.pool;  // what unregistered holders still use stays valid
    const uint32_t pass = g_state.pass;
    g_state = ObjectBaseState{};
    g_state.pool = pool;
    g_state.pass = pass;
    GlobalVariableObject = nullptr;
}
