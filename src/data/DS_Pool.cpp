/*
 * Holds the one shared state of the ds structures and runs the work that crosses from one
 * structure to another: teardown, garbage marking, sweeps of nested structures and deep copies. A
 * clear or copy opens a scope and passes its values to it; a marked value is resolved to a pool
 * index, and the structure found there is queued in g_work rather than handled by recursion. When
 * the outermost scope closes it drains the queue, and scopes opened meanwhile only add to it.
 * Sweeping detaches a structure from its pool before queuing it, while copying puts the new one in
 * its pool first and fills it later.
 */
#include "core/Error_Runtime.h"
#include "data/DS_Pool.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "core/Object_Base.h"
#include "core/Value_Convert.h"
#include "core/Value_Ops.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Sequence.h"

DS_State g_DS;

namespace {
template <typename T>
void DestroyPool(DS_Pool<T>& pool) {
    // Detaching first keeps a mark that leads back here from finding a structure already being
    // deleted. Nested structures destroyed along the way leave null entries, which delete accepts.
    for (int32_t i = 0; i < pool.count; ++i) delete pool.Detach(i);
    MemoryManager_Free(pool.entries);
    pool = DS_Pool<T>{};
}

struct GcMarks {
    uint8_t* marks;
    int32_t length;
};

void MarkValue(const ScriptValue& v, void* context) {
    const auto* gc = static_cast<const GcMarks*>(context);
    GC_MarkValue(v, gc->marks, gc->length);
}

template <typename T>
void MarkPool(const DS_Pool<T>& pool, GcMarks& gc) {
    for (int32_t i = 0; i < pool.count; ++i)
        if (pool.entries[i]) pool.entries[i]->MarkForGC(MarkValue, &gc);
}

// The array may hold null entries for free indices, and growth of the pool can move it, so callers
// must not keep the pointer across a creation.
template <typename T>
T** PoolEntries(DS_Pool<T>& pool, int32_t& count) {
    count = pool.count;
    return pool.entries;
}

// A structure queued by a sweep or a copy: its kind and the structure.
struct Pending {
    int32_t kind;
    void* structure;
};

// Work of the outermost sweep and copy scopes. Scopes nest when destroying or copying one
// structure reaches another; only the outermost runs the queue, so nesting costs no stack.
struct NestedWork {
    std::vector<const void*> clearing;  // owners whose clear is running, outermost first
    std::vector<Pending> doomed;
    int32_t copyDepth = 0;
    std::vector<std::pair<Pending, const void*>> copies;  // {new structure, its source}
    std::unordered_map<const void*, int32_t> cloneOf;      // source -> index of its copy
    // Structures this copy made (and the destination): marks reaching them keep naming them, so a
    // source that reaches the destination, whose contents change under the copy, ends the copy.
    std::unordered_set<const void*> clones;
};
NestedWork g_work;

void DestroyStructure(const Pending& p) {
    if (p.kind == DS_TYPE_MAP) delete static_cast<CDS_Map*>(p.structure);
    else delete static_cast<CDS_List*>(p.structure);
}

void CopyStructure(const Pending& copy, const void* source) {
    if (copy.kind == DS_TYPE_MAP)
        static_cast<CDS_Map*>(copy.structure)->CopyFrom(*static_cast<const CDS_Map*>(source));
    else
        static_cast<CDS_List*>(copy.structure)->CopyFrom(*static_cast<const CDS_List*>(source));
}

// The structure a marked value names, or null (no mark, or an index that names nothing).
void* NestedTarget(const ScriptValue& v, int32_t& kind, int32_t& index) {
    // The kind is set even when the index names nothing, which lets Adopt tell a stale mark from
    // an unmarked value.
    kind = DS_NestedKind(v, index);
    if (kind == DS_TYPE_MAP) return g_DS.maps.Get(index);
    if (kind == DS_TYPE_LIST) return g_DS.lists.Get(index);
    return nullptr;
}
}  // namespace

void DS_ResetState() {
    // Each pool is reset to empty once its structures are gone, so a list's mark naming a map
    // finds nothing by the time the lists are destroyed.
    DestroyPool(g_DS.maps);
    DestroyPool(g_DS.lists);
    DestroyPool(g_DS.stacks);
    DestroyPool(g_DS.queues);
    DestroyPool(g_DS.grids);
    DestroyPool(g_DS.priorities);
    g_DS.precision = DS_DEFAULT_PRECISION;
}

void DS_MarkForGC(uint8_t* marks, int32_t length) {
    GcMarks gc{marks, length};
    MarkPool(g_DS.maps, gc);
    MarkPool(g_DS.lists, gc);
    MarkPool(g_DS.stacks, gc);
    MarkPool(g_DS.queues, gc);
    MarkPool(g_DS.grids, gc);
    MarkPool(g_DS.priorities, gc);
}

CDS_Map* DS_GetMap(int32_t index) { return g_DS.maps.Get(index); }
CDS_Stack** DS_GetStackPool(int32_t& count) { return PoolEntries(g_DS.stacks, count); }
CDS_Queue** DS_GetQueuePool(int32_t& count) { return PoolEntries(g_DS.queues, count); }
CDS_Priority** DS_GetPriorityPool(int32_t& count) { return PoolEntries(g_DS.priorities, count); }
CDS_Grid** DS_GetGridPool(int32_t& count) { return PoolEntries(g_DS.grids, count); }

bool DS_Exists(int32_t index, int32_t kind) {
    switch (kind) {
        case DS_TYPE_MAP:
            return g_DS.maps.Get(index);
        case DS_TYPE_LIST:
            return g_DS.lists.Get(index);
        case DS_TYPE_STACK:
            return g_DS.stacks.Get(index);
        case DS_TYPE_QUEUE:
            return g_DS.queues.Get(index);
        case DS_TYPE_GRID:
            return g_DS.grids.Get(index);
        case DS_TYPE_PRIORITY:
            return g_DS.priorities.Get(index);
        default:
            return false;
    }
}

bool DS_GrowSlots(ScriptValue*& items, int32_t& capacity, int64_t wanted) {
    if (wanted <= capacity) return true;
    // Checked before the size is narrowed to 32 bits, so an oversized request leaves the block and
    // capacity untouched.
    if (wanted > DS_MAX_SLOTS) {
        dbg_printf("Data structure cannot grow to %lld items\n", static_cast<long long>(wanted));
        return false;
    }
    items = static_cast<ScriptValue*>(MM_Realloc(items, uint32_t(sizeof(ScriptValue) * uint64_t(wanted))));
    capacity = int32_t(wanted);
    return true;
}

void DS_SetPrecision(double x) { g_DS.precision = std::fabs(x); }

int32_t DS_Compare(const ScriptValue& a, const ScriptValue& b) { return ScriptValue_Compare(a, b, g_DS.precision); }

int32_t DS_NestedKind(const ScriptValue& v, int32_t& index) {
    index = -1;
    // The marks sit above the low 16 bits, so the kind is compared without them.
    if ((v.kind & 0xFFFF) != VALUE_REAL) return 0;
    const int32_t kind = (v.kind & VALUE_MARK_MAP) ? DS_TYPE_MAP : (v.kind & VALUE_MARK_LIST) ? DS_TYPE_LIST : 0;
    if (kind) index = Value_RealToInt32(v.real);
    return kind;
}

// ---- sweep ----

DS_SweepScope::DS_SweepScope(const void* owner) { g_work.clearing.push_back(owner); }

DS_SweepScope::~DS_SweepScope() {
    // Size 1 means this is the outermost scope. Its owner stays in the list while the queue runs:
    // if map A owns list B and B marks A, destroying B finds A still being cleared and leaves it
    // alone.
    if (g_work.clearing.size() == 1) {
        // Destroying one may queue more; each left its pool before it was queued.
        while (!g_work.doomed.empty()) {
            // Copied and popped before the destruction, which may push to the same vector and move
            // its storage.
            const Pending p = g_work.doomed.back();
            g_work.doomed.pop_back();
            DestroyStructure(p);
        }
    }
    g_work.clearing.pop_back();
}

void DS_SweepScope::SweepMarked(const ScriptValue& v) {
    int32_t kind, index;
    void* target = NestedTarget(v, kind, index);
    // Structures being destroyed have left their pools; those being cleared stay alive.
    if (!target || std::find(g_work.clearing.begin(), g_work.clearing.end(), target) != g_work.clearing.end())
        return;
    // Once detached, a second mark with the same index resolves to null, so the structure is
    // queued only once.
    if (kind == DS_TYPE_MAP) g_DS.maps.Detach(index);
    else g_DS.lists.Detach(index);
    g_work.doomed.push_back({kind, target});
}

// ---- deep copy ----

DS_CopyScope::DS_CopyScope(const void* source, const void* destination, int32_t destinationIndex) {
    ++g_work.copyDepth;
    if (!source) return;
    // Registered before any value is copied, so a source that marks itself yields a destination
    // that marks itself.
    g_work.cloneOf[source] = destinationIndex;
    g_work.clones.insert(destination);
}

DS_CopyScope::~DS_CopyScope() {
    // Both tables last until the queue is empty, since copies filled late must still find the
    // clones made early.
    if (g_work.copyDepth == 1) {
        while (!g_work.copies.empty()) {
            const auto [copy, source] = g_work.copies.back();
            g_work.copies.pop_back();
            CopyStructure(copy, source);
        }
        g_work.cloneOf.clear();
        g_work.clones.clear();
    }
    --g_work.copyDepth;
}

void DS_CopyScope::Adopt(ScriptValue& slot) {
    int32_t kind, index;
    const void* source = NestedTarget(slot, kind, index);
    if (!kind) return;
    if (!source) {
        slot.kind &= VALUE_KIND_MASK;
        return;
    }
    if (g_work.clones.count(source)) return;
    // The entry is made before the clone exists, with -1 until Put gives the index. If two values
    // mark map 3 and its clone lands at 7, the first creates it and both end up holding 7.
    auto [it, isNew] = g_work.cloneOf.try_emplace(source, -1);
    if (isNew) {
        Pending copy{kind, nullptr};
        if (kind == DS_TYPE_MAP) {
            // The same bucket count keeps the clone's keys in the source's iteration order.
            auto* map = new CDS_Map(static_cast<const CDS_Map*>(source)->BucketCount());
            copy.structure = map;
            it->second = g_DS.maps.Put(map);
        } else {
            auto* list = new CDS_List();
            copy.structure = list;
            it->second = g_DS.lists.Put(list);
        }
        g_work.clones.insert(copy.structure);
        g_work.copies.push_back({copy, source});
    }
    // Only the number changes; the mark in the kind word stays, so the slot owns the clone.
    slot.real = double(it->second);
}
