// The index pools of the six ds kinds, the ds precision and the rules every kind shares: value
// equality for searches, the nested marks by which a list or map owns another list or map, the
// sweep that destroys owned structures and the deep copy that gives a copy its own.
//
// Scripts hold structures only by index; every lookup goes through a pool and yields null for an
// index that names nothing. Main thread only.
#pragma once
#include <cstdint>

#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "core/Value_Script.h"

class CDS_Map;
class CDS_List;
class CDS_Stack;
class CDS_Queue;
class CDS_Grid;
class CDS_Priority;

// Kind numbers as scripts see them (ds_exists, ds_type_*).
enum DS_Kind : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

constexpr double DS_DEFAULT_PRECISION = 1e-08;

// The most value slots one structure's block may hold (list and sequence storage, grid cells,
// counts read from a text): 134,217,727, so that the block's bytes stay within the allocator's
// 32-bit sizes. Growth beyond it is refused and leaves the structure as it was.
constexpr int64_t DS_MAX_SLOTS = INT32_MAX / int64_t(sizeof(ScriptValue));
// Grows a block of value slots to `wanted` (new slots real 0; a smaller `wanted` changes
// nothing). Beyond DS_MAX_SLOTS the block and capacity stay, a console line says so, and the
// answer is false.
bool DS_GrowSlots(ScriptValue*& items, int32_t& capacity, int64_t wanted);

constexpr int32_t DS_POOL_GROWTH = 16;

// One kind's table: entries 0..count-1, a null entry is a free index. Count never shrinks.
template <typename T>
struct DS_Pool {
    int32_t capacity = 0;
    T** entries = nullptr;
    int32_t count = 0;

    // The structure at `index`, or null when the index is outside 0..count-1 or free.
    T* Get(int32_t index) const { return uint32_t(index) < uint32_t(count) ? entries[index] : nullptr; }

    // The lowest free index, else count (growing the table 16 at a time); the caller stores the
    // new structure there with Put.
    int32_t NewIndex() {
        for (; firstFree < count; ++firstFree)
            if (!entries[firstFree]) return firstFree;
        if (count >= capacity) {
            // At least 16 more, and half again once pools grow large (JSON can make many
            // thousands of maps), so that growth stays linear.
            capacity = count + (count / 2 > DS_POOL_GROWTH ? count / 2 : DS_POOL_GROWTH);
            entries = static_cast<T**>(MM_Realloc(entries, uint32_t(sizeof(T*)) * uint32_t(capacity)));
        }
        return count++;
    }
    int32_t Put(T* structure) {
        const int32_t index = NewIndex();
        entries[index] = structure;
        return index;
    }
    // Empties the entry and hands back what it held (null for a free or unknown index).
    T* Detach(int32_t index) {
        T* structure = Get(index);
        if (!structure) return nullptr;
        entries[index] = nullptr;
        if (index < firstFree) firstFree = index;
        return structure;
    }

    // No entry below it is free: the search for the lowest free index starts here, so creating
    // after many destroys costs no scan of the whole table.
    int32_t firstFree = 0;
};

// Everything the ds module keeps between calls.
struct DS_State {
    DS_Pool<CDS_Map> maps;
    DS_Pool<CDS_List> lists;
    DS_Pool<CDS_Stack> stacks;
    DS_Pool<CDS_Queue> queues;
    DS_Pool<CDS_Grid> grids;
    DS_Pool<CDS_Priority> priorities;
    double precision = DS_DEFAULT_PRECISION;
    // The release-mode setting (DS_SetGridAccessors): the checked ds_grid_get/ds_grid_set pair
    // and strict mixed-kind warnings. A setting, not state: the reset leaves it.
    bool gridDebugChecks = true;
};
extern DS_State g_DS;

// Destroys every structure of every kind, frees the pools and restores the precision: game
// restart and tests.
void DS_ResetState();

inline constexpr const char* DS_MISSING = "Data structure with index does not exist.";

// Pool access for other subsystems. DS_GetMap is null for a free or unknown index.
CDS_Map* DS_GetMap(int32_t index);
CDS_Stack** DS_GetStackPool(int32_t& count);
CDS_Queue** DS_GetQueuePool(int32_t& count);
CDS_Priority** DS_GetPriorityPool(int32_t& count);
CDS_Grid** DS_GetGridPool(int32_t& count);

// The collector's root provider: every value every structure holds goes to GC_MarkValue.
void DS_MarkForGC(uint8_t* marks, int32_t length);

// ds_exists: index names a structure of kind 1..6.
bool DS_Exists(int32_t index, int32_t kind);
void DS_SetPrecision(double x);  // |x|

// Equality and order of every ds search, key and sort.
int32_t DS_Compare(const ScriptValue& a, const ScriptValue& b);
inline bool DS_Equal(const ScriptValue& a, const ScriptValue& b) { return DS_Compare(a, b) == 0; }

// DS_TYPE_MAP or DS_TYPE_LIST for a real carrying a nested mark (bit 31 read first), else 0;
// `index` receives the real truncated toward zero.
int32_t DS_NestedKind(const ScriptValue& v, int32_t& index);
// The value as handed back to scripts: the top byte of the kind word cleared.
inline ScriptValue DS_Unmarked(const ScriptValue& v) {
    ScriptValue out = v;
    out.kind &= VALUE_KIND_MASK;
    return out;
}

// ---- Ownership of nested structures ----
//
// A list or map owns the structures its marked values name. Clearing or destroying the owner
// destroys them, and theirs in turn; the work is queued and run by the outermost sweep, so deep
// nesting uses no stack and a structure reached twice (or holding itself) is destroyed once: it
// leaves its pool before it is queued, and a structure being cleared is never destroyed by its
// own sweep (through a mark naming itself or a cycle leading back to it).
class DS_SweepScope {
public:
    explicit DS_SweepScope(const void* owner);
    ~DS_SweepScope();  // the outermost scope destroys everything queued
    DS_SweepScope(const DS_SweepScope&) = delete;
    DS_SweepScope& operator=(const DS_SweepScope&) = delete;
    // Queues the structure that a marked `v` names for destruction; other values are ignored
    // (without a call: clears sweep every item, and most hold no mark).
    void Sweep(const ScriptValue& v) {
        if (v.kind & (VALUE_MARK_MAP | VALUE_MARK_LIST)) SweepMarked(v);
    }

private:
    static void SweepMarked(const ScriptValue& v);
};

// A copy owns what it marks: copying a marked value gives the copy a deep copy of the nested
// structure, so two owners never share one (one sweeping it would leave the other a mark that a
// later structure at that index inherits). Copies of the same source within one copy share their
// clone, so cyclic nests copy as cycles; nested work is queued and run by the outermost scope.
class DS_CopyScope {
public:
    DS_CopyScope() : DS_CopyScope(nullptr, nullptr, -1) {}
    // The top of a copy: `destination` (at `destinationIndex`) stands in for `source`, so marks
    // naming the source name the destination.
    DS_CopyScope(const void* source, const void* destination, int32_t destinationIndex);
    ~DS_CopyScope();
    DS_CopyScope(const DS_CopyScope&) = delete;
    DS_CopyScope& operator=(const DS_CopyScope&) = delete;
    // Makes `slot` (already a copy of a source value) own its own nested structure: a marked value
    // naming a live structure is re-pointed at that structure's copy; one naming nothing loses its
    // mark, since ownership of a free index would fall to whatever takes it next.
    static void Adopt(ScriptValue& slot);
};
