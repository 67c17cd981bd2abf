// The ds builtins: each reads and checks its arguments and calls into the containers.
//
// Values that scripts hand in are stored without nested marks: a mark means ownership, and only
// the marking builtins give it. A value handed back whole (pop, set_post) would otherwise let a
// second container own the same structure.
#include "data/Function_Data_Structures.h"

#include <string>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Error_Runtime.h"
#include "core/Object_Base.h"
#include "core/Stream_Memory.h"
#include "core/Value_Convert.h"
#include "data/DS_Grid.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"
#include "data/DS_SecureMap.h"
#include "data/DS_Sequence.h"

// Serves the script-visible ds builtins by turning each call into an operation on the container
// pools held in g_DS. A typical routine reads its arguments through the ARG macros, finds its
// structure from the index in argument 0, calls the container and writes the answer to result;
// when the lookup fails it reports and returns early. Templates over container type and pool
// member cover what several kinds share. Two tables bind script names to routines, and
// registration adds them on either side of the secure map names. The functions at the end give
// native code the same pools, some of them by calling the routines with values built here.
#define DS_FN(name) void name(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

namespace {
constexpr uint8_t kFlag = 1;

// ---- argument reading ----
// The gate passes what compiled code passes; an argument a call left out reads as undefined or 0
// rather than from beyond the array.

const ScriptValue kMissingArgument = ScriptValue::OfKind(VALUE_UNDEFINED);

// Returns a reference, either into the caller's array or to the one shared missing value, so
// nothing is copied and the referenced value has to stay unmodified.
const ScriptValue& ArgAt(int32_t argc, ScriptValue* args, int32_t i) { return i < argc ? args[i] : kMissingArgument; }
int32_t IntAt(int32_t argc, ScriptValue* args, int32_t i) { return i < argc ? Arg_GetInt32(args, i) : 0; }
double RealAt(int32_t argc, ScriptValue* args, int32_t i) { return i < argc ? Arg_GetReal(args, i) : 0.0; }
bool BoolAt(int32_t argc, ScriptValue* args, int32_t i) { return i < argc && Arg_GetBool(args, i); }
// A value to store: marks dropped.
ScriptValue InAt(int32_t argc, ScriptValue* args, int32_t i) { return DS_Unmarked(ArgAt(argc, args, i)); }
// The text of a read builtin; a value that is not a string reads as no text.
const char* TextAt(int32_t argc, ScriptValue* args, int32_t i) {
    // A missing argument arrives as undefined, so it takes the same nullptr path as a value of the
    // wrong kind. The container's ReadFromText is therefore called with nullptr in both cases.
    const ScriptValue& v = ArgAt(argc, args, i);
    return v.Kind() == VALUE_STRING ? v.GetText() : nullptr;
}

// These macros expand to the plain names argc and args, so they work just where both are in scope:
// in DS_FN bodies and in helpers that name their parameters the same way.
#define ARG_INT(i) IntAt(argc, args, i)
#define ARG_REAL(i) RealAt(argc, args, i)
#define ARG_BOOL(i) BoolAt(argc, args, i)
#define ARG_IN(i) InAt(argc, args, i)

// ---- results ----

void SetWhole(ScriptValue& result, const ScriptValue* v) {
    // A null pointer means the container had nothing to give, and result stays as it arrived. The
    // kind word is copied with its mark bits, unlike in SetUnmarked.
    if (v) result.Assign(*v);
}
// The mark is cleared on the copy in result, after the Assign, so the stored item keeps its mark
// and the container stays the owner. A nested list read this way reaches the script as a plain
// real holding the list's index.
void SetUnmarked(ScriptValue& result, const ScriptValue* v) {
    if (!v) return;
    result.Assign(*v);
    result.kind &= VALUE_KIND_MASK;
}
// The binary stream is returned to scripts as hexadecimal text, two digits for each byte. The
// temporary string lives until the end of this statement, which covers the SetString call.
void SetText(ScriptValue& result, const CStream& stream) { result.SetString(stream.ConvertToHex().c_str()); }

// ---- lookups ----

template <typename T>
T* Lookup(DS_Pool<T>& pool, int32_t index) {
    // The report is non-fatal (second argument false), so execution goes on and the caller gets
    // null. Callers therefore have to test the pointer before using it.
    T* structure = pool.Get(index);
    if (!structure) Error_ReportRuntime(DS_MISSING, false);
    return structure;
}

// Pools by member, so one template serves every kind.
template <typename T>
using PoolOf = DS_Pool<T> DS_State::*;

// P is a pointer to a pool member of DS_State, and g_DS.*P picks the pool. Each expansion performs
// the lookup again and can report again, so routines expand it once and keep the pointer.
#define LOOKUP(P) Lookup(g_DS.*P, ARG_INT(0))

// ---- builtins every kind shares ----

template <typename T, PoolOf<T> P>
DS_FN(F_Create) {
    // The pool index that Put returns is the handle scripts hold from here on, passed as a real.
    // The object stays allocated until F_Destroy detaches and deletes it.
    Result_SetReal(result, (g_DS.*P).Put(new T()));
}

// Stacks, queues, priority queues and grids report a free entry; lists and maps report only an
// index outside the pool and stay silent on a free one.
template <typename T, PoolOf<T> P, bool kSilentOnFree>
DS_FN(F_Destroy) {
    DS_Pool<T>& pool = g_DS.*P;
    const int32_t index = ARG_INT(0);
    T* structure = pool.Get(index);
    // With kSilentOnFree and a pool count of 8, a free entry at index 5 passes without a message,
    // while index 8 or -1 is reported. Without the flag all three are reported.
    if (!structure && !(kSilentOnFree && index >= 0 && index < pool.count)) {
        Error_ReportRuntime(DS_MISSING, false);
        return;
    }
    // The entry is detached before the object is deleted, so the index no longer leads to the
    // structure while its destructor runs. For a silent free entry the pointer is null, and
    // deleting null does nothing.
    pool.Detach(index);
    delete structure;
}

template <typename T, PoolOf<T> P>
DS_FN(F_Clear) {
    // Grids do not use this template, because their Clear takes a fill value; see F_DsGridClear.
    if (T* s = LOOKUP(P)) s->Clear();
}

template <typename T, PoolOf<T> P>
DS_FN(F_Copy) {
    // Argument 0 is the destination and argument 1 the source. The source is looked up just when
    // the destination was found, so a call with two bad indexes gives one message instead of two.
    T* destination = LOOKUP(P);
    T* source = destination ? Lookup(g_DS.*P, ARG_INT(1)) : nullptr;
    if (!source) return;
    // For lists and maps: marks naming the source, inside what is copied, name the destination.
    DS_CopyScope scope(source, destination, ARG_INT(0));
    // The scope object declared above has to be alive during this call, since the renaming of
    // marks applies while values are being copied. Keep the two in this order and in the same
    // block.
    destination->CopyFrom(*source);
}

template <typename T, PoolOf<T> P>
DS_FN(F_Size) {
    if (T* s = LOOKUP(P)) Result_SetReal(result, s->Size());
}

template <typename T, PoolOf<T> P>
DS_FN(F_Empty) {
    // A missing structure does not count as empty: the message is given and result is left as it
    // arrived, neither 1 nor 0.
    if (T* s = LOOKUP(P)) Result_SetReal(result, s->Size() == 0 ? 1.0 : 0.0);
}

template <typename T, PoolOf<T> P>
DS_FN(F_Write) {
    if (T* s = LOOKUP(P)) {
        CStream out;
        s->WriteToStream(out);
        SetText(result, out);
    }
}

// (structure, text [, legacy]): the legacy flag is an int32 above 0; the priority queue reads it
// as a bool.
template <typename T, PoolOf<T> P, bool kBoolFlag>
DS_FN(F_Read) {
    T* s = LOOKUP(P);
    if (!s) return;
    // The argc test comes first, so a two-argument call reads as not legacy. Under the int32 rule
    // 1 turns the flag on, while 0 and -1 leave it off.
    const bool legacy = argc > 2 && (kBoolFlag ? ARG_BOOL(2) : ARG_INT(2) > 0);
    s->ReadFromText(TextAt(argc, args, 1), legacy);
}

// ---- general ----

DS_FN(F_DsSetPrecision) { DS_SetPrecision(ARG_REAL(0)); }
// Argument 0 is the index and argument 1 the kind of structure. A dead index is a normal answer
// here, so it gives 0 without a message.
DS_FN(F_DsExists) { Result_SetReal(result, DS_Exists(ARG_INT(0), ARG_INT(1)) ? 1.0 : 0.0); }

// ---- stack ----

constexpr PoolOf<CDS_Stack> kStacks = &DS_State::stacks;

// Values start at argument 1, after the index, and are pushed from left to right, so pushing 10,
// 20, 30 in one call leaves 30 on top. A call with just the index pushes nothing.
DS_FN(F_DsStackPush) {
    if (CDS_Stack* s = LOOKUP(kStacks))
        for (int32_t i = 1; i < argc; ++i) s->Push(ARG_IN(i));
}
DS_FN(F_DsStackPop) {
    // The value goes back whole, mark included. If Pop returns null, result is left as it came.
    if (CDS_Stack* s = LOOKUP(kStacks)) SetWhole(result, s->Pop());
}
DS_FN(F_DsStackTop) {
    if (CDS_Stack* s = LOOKUP(kStacks)) SetWhole(result, s->Top());
}

// ---- queue ----

constexpr PoolOf<CDS_Queue> kQueues = &DS_State::queues;

DS_FN(F_DsQueueEnqueue) {
    // Arguments join the queue from left to right, so with 10, 20, 30 in one call the 10 is
    // dequeued first.
    if (CDS_Queue* q = LOOKUP(kQueues))
        for (int32_t i = 1; i < argc; ++i) q->Enqueue(ARG_IN(i));
}
DS_FN(F_DsQueueDequeue) {
    if (CDS_Queue* q = LOOKUP(kQueues)) SetWhole(result, q->Dequeue());
}
DS_FN(F_DsQueueHead) {
    if (CDS_Queue* q = LOOKUP(kQueues)) SetWhole(result, q->Head());
}
DS_FN(F_DsQueueTail) {
    if (CDS_Queue* q = LOOKUP(kQueues)) SetWhole(result, q->Tail());
}

// ---- list ----

constexpr PoolOf<CDS_List> kLists = &DS_State::lists;

DS_FN(F_DsListAdd) {
    // One lookup serves the whole call, and the values are added in argument order. Marks are
    // dropped on each, so adding a value that was popped with a mark does not give this list
    // ownership.
    if (CDS_List* l = LOOKUP(kLists))
        for (int32_t i = 1; i < argc; ++i) l->Add(ARG_IN(i));
}
DS_FN(F_DsListInsert) {
    if (CDS_List* l = LOOKUP(kLists)) l->Insert(ARG_INT(1), ARG_IN(2));
}
DS_FN(F_DsListReplace) {
    if (CDS_List* l = LOOKUP(kLists)) l->Replace(ARG_INT(1), ARG_IN(2));
}
DS_FN(F_DsListDelete) {
    if (CDS_List* l = LOOKUP(kLists)) l->Delete(ARG_INT(1));
}
DS_FN(F_DsListFindIndex) {
    // The search value is passed as it stands, without dropping marks, because it is compared and
    // not stored. The other searching builtins follow the same rule.
    if (CDS_List* l = LOOKUP(kLists)) Result_SetReal(result, l->FindIndex(ArgAt(argc, args, 1)));
}
// Kept out of line so that its calls do not force a stack frame on the fast routine below. It
// holds the complete behaviour, including the message for a missing list, and a null item leaves
// result unchanged.
[[gnu::noinline]] void ListFindValueAny(ScriptValue& result, int32_t argc, ScriptValue* args) {
    if (CDS_List* l = LOOKUP(kLists)) SetUnmarked(result, l->GetItem(ARG_INT(1)));
}
// Scripts read lists in their loops: a real item at a real position is read without a call, so
// the routine needs no frame; the rest goes the general way. The result arrives holding nothing.
DS_FN(F_DsListFindValue) {
    int32_t list, position;
    // Both arguments have to convert by the quick test; anything else, including a call with too
    // few arguments, falls through to the general routine.
    if (argc >= 2 && Arg_TryInt32(args[0], list) && Arg_TryInt32(args[1], position)) {
        // Get is used instead of Lookup so that no message is printed here. A missing list is
        // reported once, by the general routine.
        const CDS_List* l = g_DS.lists.Get(list);
        // The cast to unsigned lets one comparison check both ends: position -1 becomes
        // 4294967295, which is not below any possible size. ItemAt is reached just for positions
        // inside the list.
        if (l && uint32_t(position) < uint32_t(l->Size())) {
            const ScriptValue& item = l->ItemAt(position);
            if (item.Kind() == VALUE_REAL) {
                // The 64 payload bits are copied as an integer, which carries the real over
                // unchanged. Writing the fields directly skips any release of an old value, which
                // is correct because result holds nothing on entry. A routine calling this one
                // directly has to keep to that.
                result.i64 = item.i64;  // unmarked
                result.flags = item.flags;
                result.kind = VALUE_REAL;
                return;
            }
        }
    }
    // The general routine starts again from the arguments, so nothing found above needs to be
    // passed on.
    ListFindValueAny(result, argc, args);
}

// Only a real can name a nested structure, so only a real takes the mark; an item of another
// kind is handed back unmarked (a mark on it would only keep its text or array from ever
// being released).
template <uint32_t kMark>
DS_FN(F_DsListMark) {
    CDS_List* l = LOOKUP(kLists);
    ScriptValue* item = l ? l->GetItem(ARG_INT(1)) : nullptr;
    if (!item) return;
    // GetItem points into the list, so this changes the stored item and makes the list the owner
    // of the structure that the real names. The result written next is an unmarked copy, so
    // storing it elsewhere creates no second owner.
    if (item->Kind() == VALUE_REAL) item->kind |= kMark;
    SetUnmarked(result, item);
}

DS_FN(F_DsListSort) {
    if (CDS_List* l = LOOKUP(kLists)) l->Sort(ARG_BOOL(1));
}
DS_FN(F_DsListShuffle) {
    if (CDS_List* l = LOOKUP(kLists)) l->Shuffle();
}
DS_FN(F_DsListSet) {
    if (CDS_List* l = LOOKUP(kLists)) l->Set(ARG_INT(1), ARG_IN(2));
}
DS_FN(F_DsListSetPost) {
    CDS_List* l = LOOKUP(kLists);
    if (!l) return;
    // The old value is collected in a scoped holder, which releases its own hold when the routine
    // ends, after result has been assigned. If Set has no old value to hand over, the script gets
    // undefined.
    ScopedValue old(ScriptValue::OfKind(VALUE_UNDEFINED));
    l->Set(ARG_INT(1), ARG_IN(2), &*old);
    result.Assign(*old);
}
DS_FN(F_DsListSetPre) {
    if (CDS_List* l = LOOKUP(kLists)) {
        l->Set(ARG_INT(1), ARG_IN(2));
        // The answer is the argument as the script passed it, not the stored item, whose marks
        // were dropped. It is given whenever the list exists, whatever Set did with the position.
        result.Assign(ArgAt(argc, args, 2));
    }
}

// ---- map ----

constexpr PoolOf<CDS_Map> kMaps = &DS_State::maps;

// (no argument) 4096 buckets; (count) that many.
DS_FN(F_DsMapCreate) { Result_SetReal(result, g_DS.maps.Put(new CDS_Map(argc == 1 ? ARG_INT(0) : DS_MAP_BUCKETS))); }

DS_FN(F_DsMapAdd) {
    // The 0 is written before the lookup, so a missing map answers 0 instead of leaving result
    // unset. The same opening is used by the replace and nesting builtins.
    Result_SetReal(result, 0.0);
    if (CDS_Map* m = LOOKUP(kMaps)) Result_SetReal(result, m->Add(ARG_IN(1), ARG_IN(2)) ? 1.0 : 0.0);
}
DS_FN(F_DsMapSet) {
    if (CDS_Map* m = LOOKUP(kMaps)) m->Set(ARG_IN(1), ARG_IN(2));
}
DS_FN(F_DsMapSetPre) {
    // Assigned before the lookup, so the value is handed back even when the map is missing. The
    // list version differs: it leaves result alone in that case.
    result.Assign(ArgAt(argc, args, 2));
    if (CDS_Map* m = LOOKUP(kMaps)) m->Set(ARG_IN(1), ARG_IN(2));
}
DS_FN(F_DsMapSetPost) {
    CDS_Map* m = LOOKUP(kMaps);
    if (!m) return;
    // Works as in F_DsListSetPost: the replaced value passes through a scoped holder into result,
    // and stays undefined if Set writes nothing to it.
    ScopedValue old(ScriptValue::OfKind(VALUE_UNDEFINED));
    m->Set(ARG_IN(1), ARG_IN(2), &*old);
    result.Assign(*old);
}
DS_FN(F_DsMapReplace) {
    Result_SetReal(result, 0.0);
    if (CDS_Map* m = LOOKUP(kMaps)) Result_SetReal(result, m->Replace(ARG_IN(1), ARG_IN(2)) ? 1.0 : 0.0);
}

// The index argument of the nesting builtins, marked: a real whose whole kind word is 0 (so not a
// value already carrying a mark) naming a live structure of the kind. False after the message.
bool NestedArgument(const ScriptValue& arg, int32_t kind, ScriptValue& marked) {
    const bool isMap = kind == DS_TYPE_MAP;
    // The whole kind word is compared, not Kind(), so a real that carries a mark is refused as
    // well; otherwise a structure owned by one container could gain a second owner. Values of
    // another kind get -1 and are not converted.
    const int32_t index = arg.kind == VALUE_REAL ? Value_RealToInt32(arg.real) : -1;
    // The kind test comes first, so DS_Exists is asked just for plain reals. Text, undefined and
    // already marked values all end in the same message.
    if (arg.kind != VALUE_REAL || !DS_Exists(index, kind)) {
        Error_ReportRuntime(isMap ? "Invalid map index for value" : "Invalid list index for value", false);
        return false;
    }
    marked = ScriptValue::FromReal(arg.real);
    // The mark alone forms the kind word. Since VALUE_REAL is 0, the value still reads as a real
    // once the mark bits are masked off.
    marked.kind = isMap ? VALUE_MARK_MAP : VALUE_MARK_LIST;
    return true;
}

// ds_map_add_list / ds_map_add_map (kReplace false) and ds_map_replace_list / ds_map_replace_map.
// The replace-map name checks and marks a map, as its name says.
template <int32_t kKind, bool kReplace>
DS_FN(F_DsMapNest) {
    Result_SetReal(result, 0.0);
    CDS_Map* m = LOOKUP(kMaps);
    ScriptValue marked;
    // The map is checked before the nested index, so a missing map gives one message. Once either
    // test fails the 0 set above stands and marked is not used.
    if (!m || !NestedArgument(ArgAt(argc, args, 2), kKind, marked)) return;
    // The marked value is passed directly, because ARG_IN would strip the mark and the map would
    // store a plain number without owning the structure. The mark sits on a local copy, so a
    // refused Add or Replace leaves the argument as it was.
    const bool done = kReplace ? m->Replace(ARG_IN(1), marked) : m->Add(ARG_IN(1), marked);
    Result_SetReal(result, done ? 1.0 : 0.0);
}

DS_FN(F_DsMapDelete) {
    if (CDS_Map* m = LOOKUP(kMaps)) m->Delete(ArgAt(argc, args, 1));
}
DS_FN(F_DsMapExists) {
    if (CDS_Map* m = LOOKUP(kMaps)) Result_SetReal(result, m->Exists(ArgAt(argc, args, 1)) ? 1.0 : 0.0);
}
DS_FN(F_DsMapFindValue) {
    if (CDS_Map* m = LOOKUP(kMaps)) {
        const DS_MapEntry* e = m->Find(ArgAt(argc, args, 1));
        // A nested list or map reads back as its plain index while the entry keeps the mark, so
        // the map remains the owner. For a key that is not found, result is left untouched.
        SetUnmarked(result, e ? &e->value : nullptr);
    }
}
DS_FN(F_DsMapFindPrevious) {
    // The walk is driven by the key given, not by a stored cursor, so it keeps no state between
    // calls. When there is no neighbour to return, the null pointer leaves result as it came,
    // which is how a script's loop ends.
    if (CDS_Map* m = LOOKUP(kMaps)) SetUnmarked(result, m->FindPreviousKey(ArgAt(argc, args, 1)));
}
DS_FN(F_DsMapFindNext) {
    if (CDS_Map* m = LOOKUP(kMaps)) SetUnmarked(result, m->FindNextKey(ArgAt(argc, args, 1)));
}
DS_FN(F_DsMapFindFirst) {
    if (CDS_Map* m = LOOKUP(kMaps)) SetUnmarked(result, m->FindFirstKey());
}
DS_FN(F_DsMapFindLast) {
    if (CDS_Map* m = LOOKUP(kMaps)) SetUnmarked(result, m->FindLastKey());
}
// The map reader takes no legacy flag.
DS_FN(F_DsMapRead) {
    // The table lets a third argument through for this name, and it is not read here.
    if (CDS_Map* m = LOOKUP(kMaps)) m->ReadFromText(TextAt(argc, args, 1));
}

// ---- priority queue ----

constexpr PoolOf<CDS_Priority> kPriorities = &DS_State::priorities;

DS_FN(F_DsPriorityAdd) {
    // Argument 1 is the value and argument 2 its priority. Both are stored, so both lose their
    // marks.
    if (CDS_Priority* p = LOOKUP(kPriorities)) p->Add(ARG_IN(1), ARG_IN(2));
}
DS_FN(F_DsPriorityChangePriority) {
    // The value is just searched for and is passed as it stands; the new priority is stored, so
    // its marks are dropped.
    if (CDS_Priority* p = LOOKUP(kPriorities)) p->ChangePriority(ArgAt(argc, args, 1), ARG_IN(2));
}
DS_FN(F_DsPriorityFindPriority) {
    if (CDS_Priority* p = LOOKUP(kPriorities)) SetWhole(result, p->FindPriority(ArgAt(argc, args, 1)));
}
DS_FN(F_DsPriorityDeleteValue) {
    if (CDS_Priority* p = LOOKUP(kPriorities)) p->DeleteValue(ArgAt(argc, args, 1));
}
DS_FN(F_DsPriorityDeleteMin) {
    // Result is passed into the container, which fills it while removing the entry. The find
    // builtins instead copy from a pointer to an entry that stays in the queue.
    if (CDS_Priority* p = LOOKUP(kPriorities)) p->DeleteMin(result);
}
DS_FN(F_DsPriorityFindMin) {
    if (CDS_Priority* p = LOOKUP(kPriorities)) SetWhole(result, p->FindMin());
}
DS_FN(F_DsPriorityDeleteMax) {
    if (CDS_Priority* p = LOOKUP(kPriorities)) p->DeleteMax(result);
}
DS_FN(F_DsPriorityFindMax) {
    if (CDS_Priority* p = LOOKUP(kPriorities)) SetWhole(result, p->FindMax());
}

// ---- grid ----

constexpr PoolOf<CDS_Grid> kGrids = &DS_State::grids;

DS_FN(F_DsGridCreate) { Result_SetReal(result, DS_CreateGrid(ARG_INT(0), ARG_INT(1))); }

DS_FN(F_DsGridCopy) {
    CDS_Grid* destination = LOOKUP(kGrids);
    // Follows the lookup order of F_Copy, but without a DS_CopyScope, which exists for the marks
    // of lists and maps.
    CDS_Grid* source = destination ? Lookup(g_DS.grids, ARG_INT(1)) : nullptr;
    if (source) destination->CopyFrom(*source);
}
DS_FN(F_DsGridResize) {
    CDS_Grid* g = LOOKUP(kGrids);
    if (!g) return;
    const int32_t width = ARG_INT(1), height = ARG_INT(2);
    // Missing arguments read as 0, so a call without a size ends here too. Returning before
    // SetSize leaves the grid with its old size and contents for the rest of the frame.
    if (width <= 0 || height <= 0) {
        // A builtin's fatal error: the game ends after the frame, its game-end events run.
        Error_ReportRuntime("Error: Can not resize a grid with a dimension of <=0\n", true);
        return;
    }
    g->SetSize(width, height);
}
DS_FN(F_DsGridWidth) {
    // Set first, so a missing grid has the width 0 besides giving the message.
    Result_SetReal(result, 0.0);
    if (CDS_Grid* g = LOOKUP(kGrids)) Result_SetReal(result, g->Width());
}
DS_FN(F_DsGridHeight) {
    Result_SetReal(result, 0.0);
    if (CDS_Grid* g = LOOKUP(kGrids)) Result_SetReal(result, g->Height());
}
DS_FN(F_DsGridClear) {
    if (CDS_Grid* g = LOOKUP(kGrids)) g->Clear(ARG_IN(1));
}

// Checked single-cell operations: the cell test prints the out-of-bounds line.
template <int32_t kOp>
DS_FN(F_DsGridApplyAt) {
    // The index is passed along with the cell so that the out-of-bounds line can name the grid.
    // Arguments 1 and 2 are the cell, argument 3 the operand; one template serves set, add and
    // multiply.
    if (CDS_Grid* g = LOOKUP(kGrids)) g->ApplyAt(ARG_INT(0), kOp, ARG_INT(1), ARG_INT(2), ARG_IN(3));
}
DS_FN(F_DsGridSetPre) {
    CDS_Grid* g = LOOKUP(kGrids);
    // CheckCell prints its message and returns false for a cell outside the grid. The SetCell and
    // Cell calls below rely on that test having passed.
    if (!g || !g->CheckCell(ARG_INT(0), ARG_INT(1), ARG_INT(2))) return;
    g->SetCell(ARG_INT(1), ARG_INT(2), ARG_IN(3));
    result.Assign(ArgAt(argc, args, 3));
}
DS_FN(F_DsGridSetPost) {
    CDS_Grid* g = LOOKUP(kGrids);
    if (!g || !g->CheckCell(ARG_INT(0), ARG_INT(1), ARG_INT(2))) return;
    // The old value has to be copied out before SetCell overwrites the cell; in the other order
    // the script would get its own new value back.
    result.Assign(g->Cell(ARG_INT(1), ARG_INT(2)));
    g->SetCell(ARG_INT(1), ARG_INT(2), ARG_IN(3));
}
DS_FN(F_DsGridGet) {
    CDS_Grid* g = LOOKUP(kGrids);
    if (g && g->CheckCell(ARG_INT(0), ARG_INT(1), ARG_INT(2))) result.Assign(g->Cell(ARG_INT(1), ARG_INT(2)));
}

// The release-mode pair: no messages, but never a cell outside a live grid.
CDS_Grid* FastCell(int32_t argc, ScriptValue* args) {
    // Get is used instead of Lookup, so a dead index is silent. Null stands for both a missing
    // grid and a cell outside it, which lets the two callers use the cell without a further test.
    CDS_Grid* g = g_DS.grids.Get(ARG_INT(0));
    return g && g->Contains(ARG_INT(1), ARG_INT(2)) ? g : nullptr;
}
DS_FN(F_DsGridSetFast) {
    if (CDS_Grid* g = FastCell(argc, args)) g->SetCell(ARG_INT(1), ARG_INT(2), ARG_IN(3));
}
DS_FN(F_DsGridGetFast) {
    // When the cell cannot be reached, result is left as it arrived.
    if (CDS_Grid* g = FastCell(argc, args)) result.Assign(g->Cell(ARG_INT(1), ARG_INT(2)));
}

template <int32_t kOp>
DS_FN(F_DsGridApplyRegion) {
    if (CDS_Grid* g = LOOKUP(kGrids)) g->ApplyRegion(kOp, ARG_INT(1), ARG_INT(2), ARG_INT(3), ARG_INT(4), ARG_IN(5));
}
template <int32_t kOp>
DS_FN(F_DsGridApplyDisk) {
    // The disk's centre and radius are read as reals, so fractions reach the container unrounded.
    // The region builtins read whole cell positions as int32.
    if (CDS_Grid* g = LOOKUP(kGrids)) g->ApplyDisk(kOp, ARG_REAL(1), ARG_REAL(2), ARG_REAL(3), ARG_IN(4));
}
template <int32_t kOp>
DS_FN(F_DsGridApplyGridRegion) {
    CDS_Grid* g = LOOKUP(kGrids);
    // Argument 1 may name the same grid as argument 0, and then source and destination are one
    // object.
    CDS_Grid* source = g ? Lookup(g_DS.grids, ARG_INT(1)) : nullptr;
    if (source)
        g->ApplyGridRegion(kOp, *source, ARG_INT(2), ARG_INT(3), ARG_INT(4), ARG_INT(5), ARG_INT(6), ARG_INT(7));
}
template <DS_GridStat kStat>
DS_FN(F_DsGridRegionStat) {
    // The container writes the statistic into result itself, so what an empty or outside region
    // gives is decided in GetRegionStat.
    if (CDS_Grid* g = LOOKUP(kGrids)) g->GetRegionStat(kStat, ARG_INT(1), ARG_INT(2), ARG_INT(3), ARG_INT(4), result);
}
template <DS_GridStat kStat>
DS_FN(F_DsGridDiskStat) {
    if (CDS_Grid* g = LOOKUP(kGrids)) g->GetDiskStat(kStat, ARG_REAL(1), ARG_REAL(2), ARG_REAL(3), result);
}

// Search results: 0 exists, 1 column, 2 row.
enum SearchAnswer { kExists, kColumn, kRow };
// A match at column 3, row 5 answers 1, 3 or 5 depending on the question asked. Without a match
// the answer is 0 for exists and -1 for a column or row, because 0 is a valid position.
void SetSearchResult(ScriptValue& result, SearchAnswer answer, bool found, int32_t x, int32_t y) {
    if (answer == kExists) Result_SetReal(result, found ? 1.0 : 0.0);
    else Result_SetReal(result, !found ? -1.0 : answer == kColumn ? x : y);
}
template <SearchAnswer kAnswer>
DS_FN(F_DsGridValueRegion) {
    CDS_Grid* g = LOOKUP(kGrids);
    if (!g) return;
    // Both positions are filled by reference during the search. The found flag decides the answer,
    // so these starting values do not reach the script.
    int32_t x = -1, y = -1;
    const bool found = g->FindInRegion(ARG_INT(1), ARG_INT(2), ARG_INT(3), ARG_INT(4), ArgAt(argc, args, 5), x, y);
    SetSearchResult(result, kAnswer, found, x, y);
}
template <SearchAnswer kAnswer>
DS_FN(F_DsGridValueDisk) {
    CDS_Grid* g = LOOKUP(kGrids);
    if (!g) return;
    int32_t x = -1, y = -1;
    const bool found = g->FindInDisk(ARG_REAL(1), ARG_REAL(2), ARG_REAL(3), ArgAt(argc, args, 4), x, y);
    SetSearchResult(result, kAnswer, found, x, y);
}
DS_FN(F_DsGridShuffle) {
    if (CDS_Grid* g = LOOKUP(kGrids)) g->Shuffle();
}
DS_FN(F_DsGridSort) {
    // The container takes a direction instead of a flag: a true third argument becomes 1, and
    // false or a missing one becomes -1.
    if (CDS_Grid* g = LOOKUP(kGrids)) g->Sort(ARG_INT(1), ARG_BOOL(2) ? 1 : -1);
}

// ---- the registration table ----

constexpr int32_t kAny = BUILTIN_ARGS_ANY;

// Every ds builtin has flag 1. The secure map files take their place right after the text form
// reader, so the table is cut there.
const BuiltinRegistration kBeforeSecureMaps[] = {
    {"ds_set_precision", F_DsSetPrecision, 1, kFlag},
    {"ds_exists", F_DsExists, 2, kFlag},

    {"ds_stack_create", F_Create<CDS_Stack, kStacks>, 0, kFlag},
    {"ds_stack_destroy", F_Destroy<CDS_Stack, kStacks, false>, 1, kFlag},
    {"ds_stack_clear", F_Clear<CDS_Stack, kStacks>, 1, kFlag},
    {"ds_stack_copy", F_Copy<CDS_Stack, kStacks>, 2, kFlag},
    {"ds_stack_size", F_Size<CDS_Stack, kStacks>, 1, kFlag},
    {"ds_stack_empty", F_Empty<CDS_Stack, kStacks>, 1, kFlag},
    {"ds_stack_push", F_DsStackPush, kAny, kFlag},
    {"ds_stack_pop", F_DsStackPop, 1, kFlag},
    {"ds_stack_top", F_DsStackTop, 1, kFlag},
    {"ds_stack_write", F_Write<CDS_Stack, kStacks>, 1, kFlag},
    {"ds_stack_read", F_Read<CDS_Stack, kStacks, false>, 2, kFlag, Takes(2, 3)},

    {"ds_queue_create", F_Create<CDS_Queue, kQueues>, 0, kFlag},
    {"ds_queue_destroy", F_Destroy<CDS_Queue, kQueues, false>, 1, kFlag},
    {"ds_queue_clear", F_Clear<CDS_Queue, kQueues>, 1, kFlag},
    {"ds_queue_copy", F_Copy<CDS_Queue, kQueues>, 2, kFlag},
    {"ds_queue_size", F_Size<CDS_Queue, kQueues>, 1, kFlag},
    {"ds_queue_empty", F_Empty<CDS_Queue, kQueues>, 1, kFlag},
    {"ds_queue_enqueue", F_DsQueueEnqueue, kAny, kFlag},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1, kFlag},
    {"ds_queue_head", F_DsQueueHead, 1, kFlag},
    {"ds_queue_tail", F_DsQueueTail, 1, kFlag},
    {"ds_queue_write", F_Write<CDS_Queue, kQueues>, 1, kFlag},
    {"ds_queue_read", F_Read<CDS_Queue, kQueues, false>, 2, kFlag, Takes(2, 3)},

    {"ds_list_create", F_Create<CDS_List, kLists>, 0, kFlag},
    {"ds_list_destroy", F_Destroy<CDS_List, kLists, true>, 1, kFlag},
    {"ds_list_clear", F_Clear<CDS_List, kLists>, 1, kFlag},
    {"ds_list_copy", F_Copy<CDS_List, kLists>, 2, kFlag},
    {"ds_list_size", F_Size<CDS_List, kLists>, 1, kFlag},
    {"ds_list_empty", F_Empty<CDS_List, kLists>, 1, kFlag},
    {"ds_list_add", F_DsListAdd, kAny, kFlag},
    {"ds_list_insert", F_DsListInsert, 3, kFlag},
    {"ds_list_replace", F_DsListReplace, 3, kFlag},
    {"ds_list_delete", F_DsListDelete, 2, kFlag},
    {"ds_list_find_index", F_DsListFindIndex, 2, kFlag},
    {"ds_list_find_value", F_DsListFindValue, 2, kFlag},
    {"ds_list_mark_as_list", F_DsListMark<VALUE_MARK_LIST>, 2, kFlag},
    {"ds_list_mark_as_map", F_DsListMark<VALUE_MARK_MAP>, 2, kFlag},
    {"ds_list_sort", F_DsListSort, 2, kFlag},
    {"ds_list_shuffle", F_DsListShuffle, 1, kFlag},
    {"ds_list_write", F_Write<CDS_List, kLists>, 1, kFlag},
    {"ds_list_read", F_Read<CDS_List, kLists, false>, 2, kFlag, Takes(2, 3)},
    {"ds_list_set", F_DsListSet, 3, kFlag},
    {"ds_list_set_post", F_DsListSetPost, 3, kFlag},
    {"ds_list_set_pre", F_DsListSetPre, 3, kFlag},

    {"ds_map_create", F_DsMapCreate, 0, kFlag, Takes(0, 1)},
    {"ds_map_destroy", F_Destroy<CDS_Map, kMaps, true>, 1, kFlag},
    {"ds_map_clear", F_Clear<CDS_Map, kMaps>, 1, kFlag},
    {"ds_map_copy", F_Copy<CDS_Map, kMaps>, 2, kFlag},
    {"ds_map_size", F_Size<CDS_Map, kMaps>, 1, kFlag},
    {"ds_map_empty", F_Empty<CDS_Map, kMaps>, 1, kFlag},
    {"ds_map_add", F_DsMapAdd, 3, kFlag},
    {"ds_map_set", F_DsMapSet, 3, kFlag},
    {"ds_map_set_pre", F_DsMapSetPre, 3, kFlag},
    {"ds_map_set_post", F_DsMapSetPost, 3, kFlag},
    {"ds_map_add_list", F_DsMapNest<DS_TYPE_LIST, false>, 3, kFlag},
    {"ds_map_add_map", F_DsMapNest<DS_TYPE_MAP, false>, 3, kFlag},
    {"ds_map_replace", F_DsMapReplace, 3, kFlag},
    {"ds_map_replace_list", F_DsMapNest<DS_TYPE_LIST, true>, 3, kFlag},
    {"ds_map_replace_map", F_DsMapNest<DS_TYPE_MAP, true>, 3, kFlag},
    {"ds_map_delete", F_DsMapDelete, 2, kFlag},
    {"ds_map_exists", F_DsMapExists, 2, kFlag},
    {"ds_map_find_value", F_DsMapFindValue, 2, kFlag},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2, kFlag},
    {"ds_map_find_next", F_DsMapFindNext, 2, kFlag},
    {"ds_map_find_first", F_DsMapFindFirst, 1, kFlag},
    {"ds_map_find_last", F_DsMapFindLast, 1, kFlag},
    {"ds_map_write", F_Write<CDS_Map, kMaps>, 1, kFlag},
    {"ds_map_read", F_DsMapRead, 2, kFlag, Takes(2, 3)},
};

// Each row gives the script name, the routine, the argument count and the flag, with Takes
// widening the count to a range: 2 with Takes(2, 3) accepts an optional third argument. The rows
// for ds_grid_set and ds_grid_get hold the checked routines, which DS_SetGridAccessors can
// exchange later.
const BuiltinRegistration kAfterSecureMaps[] = {
    {"ds_priority_create", F_Create<CDS_Priority, kPriorities>, 0, kFlag},
    {"ds_priority_destroy", F_Destroy<CDS_Priority, kPriorities, false>, 1, kFlag},
    {"ds_priority_clear", F_Clear<CDS_Priority, kPriorities>, 1, kFlag},
    {"ds_priority_copy", F_Copy<CDS_Priority, kPriorities>, 2, kFlag},
    {"ds_priority_size", F_Size<CDS_Priority, kPriorities>, 1, kFlag},
    {"ds_priority_empty", F_Empty<CDS_Priority, kPriorities>, 1, kFlag},
    {"ds_priority_add", F_DsPriorityAdd, 3, kFlag},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3, kFlag},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2, kFlag},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2, kFlag},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1, kFlag},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1, kFlag},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1, kFlag},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1, kFlag},
    {"ds_priority_write", F_Write<CDS_Priority, kPriorities>, 1, kFlag},
    {"ds_priority_read", F_Read<CDS_Priority, kPriorities, true>, 2, kFlag, Takes(2, 3)},

    {"ds_grid_create", F_DsGridCreate, 2, kFlag},
    {"ds_grid_destroy", F_Destroy<CDS_Grid, kGrids, false>, 1, kFlag},
    {"ds_grid_copy", F_DsGridCopy, 2, kFlag},
    {"ds_grid_resize", F_DsGridResize, 3, kFlag},
    {"ds_grid_width", F_DsGridWidth, 1, kFlag},
    {"ds_grid_height", F_DsGridHeight, 1, kFlag},
    {"ds_grid_clear", F_DsGridClear, 2, kFlag},
    {"ds_grid_set", F_DsGridApplyAt<DS_GRID_SET>, 4, kFlag},
    {"ds_grid_set_pre", F_DsGridSetPre, 4, kFlag},
    {"ds_grid_set_post", F_DsGridSetPost, 4, kFlag},
    {"ds_grid_add", F_DsGridApplyAt<DS_GRID_ADD>, 4, kFlag},
    {"ds_grid_multiply", F_DsGridApplyAt<DS_GRID_MULTIPLY>, 4, kFlag},
    {"ds_grid_set_region", F_DsGridApplyRegion<DS_GRID_SET>, 6, kFlag},
    {"ds_grid_add_region", F_DsGridApplyRegion<DS_GRID_ADD>, 6, kFlag},
    {"ds_grid_multiply_region", F_DsGridApplyRegion<DS_GRID_MULTIPLY>, 6, kFlag},
    {"ds_grid_set_disk", F_DsGridApplyDisk<DS_GRID_SET>, 5, kFlag},
    {"ds_grid_add_disk", F_DsGridApplyDisk<DS_GRID_ADD>, 5, kFlag},
    {"ds_grid_multiply_disk", F_DsGridApplyDisk<DS_GRID_MULTIPLY>, 5, kFlag},
    {"ds_grid_set_grid_region", F_DsGridApplyGridRegion<DS_GRID_SET>, 8, kFlag},
    {"ds_grid_add_grid_region", F_DsGridApplyGridRegion<DS_GRID_ADD>, 8, kFlag},
    {"ds_grid_multiply_grid_region", F_DsGridApplyGridRegion<DS_GRID_MULTIPLY>, 8, kFlag},
    {"ds_grid_get", F_DsGridGet, 3, kFlag},
    {"ds_grid_get_sum", F_DsGridRegionStat<DS_STAT_SUM>, 5, kFlag},
    {"ds_grid_get_max", F_DsGridRegionStat<DS_STAT_MAX>, 5, kFlag},
    {"ds_grid_get_min", F_DsGridRegionStat<DS_STAT_MIN>, 5, kFlag},
    {"ds_grid_get_mean", F_DsGridRegionStat<DS_STAT_MEAN>, 5, kFlag},
    {"ds_grid_get_disk_sum", F_DsGridDiskStat<DS_STAT_SUM>, 4, kFlag},
    {"ds_grid_get_disk_max", F_DsGridDiskStat<DS_STAT_MAX>, 4, kFlag},
    {"ds_grid_get_disk_min", F_DsGridDiskStat<DS_STAT_MIN>, 4, kFlag},
    {"ds_grid_get_disk_mean", F_DsGridDiskStat<DS_STAT_MEAN>, 4, kFlag},
    {"ds_grid_value_exists", F_DsGridValueRegion<kExists>, 6, kFlag},
    {"ds_grid_value_x", F_DsGridValueRegion<kColumn>, 6, kFlag},
    {"ds_grid_value_y", F_DsGridValueRegion<kRow>, 6, kFlag},
    {"ds_grid_value_disk_exists", F_DsGridValueDisk<kExists>, 5, kFlag},
    {"ds_grid_value_disk_x", F_DsGridValueDisk<kColumn>, 5, kFlag},
    {"ds_grid_value_disk_y", F_DsGridValueDisk<kRow>, 5, kFlag},
    {"ds_grid_shuffle", F_DsGridShuffle, 1, kFlag},
    {"ds_grid_write", F_Write<CDS_Grid, kGrids>, 1, kFlag},
    {"ds_grid_read", F_Read<CDS_Grid, kGrids, false>, 2, kFlag, Takes(2, 3)},
    {"ds_grid_sort", F_DsGridSort, 3, kFlag},
};

// Calls a builtin routine from native code with values made here.
void CallDirect(BuiltinRoutine routine, std::initializer_list<ScriptValue> values) {
    // The routine's answer lands here and is released on return, so native callers of this helper
    // do not learn whether the operation succeeded.
    ScopedValue result(ScriptValue::OfKind(VALUE_UNDEFINED));
    // The elements of an initializer list are const, and the cast just fits the routine's
    // signature. Routines called this way must not write to their arguments. There is no calling
    // instance, so both instance pointers are null.
    routine(*result, nullptr, nullptr, int32_t(values.size()), const_cast<ScriptValue*>(values.begin()));
}

// A string value for a native call; released by the caller.
ScriptValue TextValue(const char* text) {
    // The value is given a defined kind before InitString turns it into text. Callers here wrap
    // the outcome in a ScopedValue, which does the releasing.
    ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
    v.InitString(text);
    return v;
}

void MapAdd(int32_t map, const char* key, const ScriptValue& value) {
    // The key text is held by this scope and released after the add has returned. The value
    // belongs to the caller, who releases it if needed.
    ScopedValue k(TextValue(key));
    CallDirect(F_DsMapAdd, {ScriptValue::FromReal(map), *k, value});
}
}  // namespace

void DS_RegisterFunctions() {
    // The three registrations run in this order to keep the secure map names between the map and
    // priority queue names. Swapping them changes the order in which the names are added.
    Code_Function_AddAll(kBeforeSecureMaps);
    DS_SecureMap_RegisterFunctions();
    Code_Function_AddAll(kAfterSecureMaps);
    // Values stored in the pools are reachable through g_DS and not through script variables
    // alone, so the collector needs this provider to find them.
    GC_AddRootProvider(DS_MarkForGC);
}

// The two names are replaced in the function table, so DS_RegisterFunctions has to have run first.
// The setting is also kept in g_DS, and passing true restores the checked pair.
void DS_SetGridAccessors(bool checked) {
    g_DS.gridDebugChecks = checked;
    Code_Function_Replace("ds_grid_set", checked ? F_DsGridApplyAt<DS_GRID_SET> : F_DsGridSetFast);
    Code_Function_Replace("ds_grid_get", checked ? F_DsGridGet : F_DsGridGetFast);
}

// The returned index is the same handle a script would hold, so a structure made here can be
// passed to scripts and destroyed by the matching builtin.
int32_t DS_CreateList() { return g_DS.lists.Put(new CDS_List()); }
int32_t DS_CreateStack() { return g_DS.stacks.Put(new CDS_Stack()); }
// ds_grid_create comes through here as well, so a change to how grids are made affects both
// scripts and native callers.
int32_t DS_CreateGrid(int32_t width, int32_t height) { return g_DS.grids.Put(new CDS_Grid(width, height)); }

void DS_ListAddMap(int32_t list, int32_t map) {
    CDS_List* l = Lookup(g_DS.lists, list);
    if (!l) return;
    ScriptValue marked = ScriptValue::FromReal(map);
    // Added directly to the list because F_DsListAdd would drop this mark. From here on the list
    // owns the map. The map index is not checked, so the caller has to pass a live map that no
    // other container owns.
    marked.kind = VALUE_MARK_MAP;
    l->Add(marked);
}

void DS_ListAddInt64(int32_t list, int64_t value) {
    // The value stays an int64 instead of becoming a real, which keeps large numbers exact:
    // 9007199254740993 would turn into 9007199254740992 as a double.
    CallDirect(F_DsListAdd, {ScriptValue::FromReal(list), ScriptValue::FromInt64(value)});
}

// Goes through the builtin, so a missing list is reported just as it is for a script.
void DS_ListClear(int32_t list) { CallDirect(F_Clear<CDS_List, kLists>, {ScriptValue::FromReal(list)}); }

// Stored as a real, the usual script number; a double holds every int32 exactly. The int64 variant
// below keeps its own kind because a double cannot do that for all 64-bit values.
void DS_MapAddInt(int32_t map, const char* key, int32_t value) { MapAdd(map, key, ScriptValue::FromReal(value)); }
void DS_MapAddDouble(int32_t map, const char* key, double value) { MapAdd(map, key, ScriptValue::FromReal(value)); }
void DS_MapAddInt64(int32_t map, const char* key, int64_t value) { MapAdd(map, key, ScriptValue::FromInt64(value)); }

void DS_MapAddString(int32_t map, const char* key, const char* text) {
    // The text value is held here and the key inside MapAdd, so each is released by the scope that
    // made it, after the add is done.
    ScopedValue v(TextValue(text));
    MapAdd(map, key, *v);
}

void DS_MapAddList(int32_t map, const char* key, int32_t list) {
    ScopedValue k(TextValue(key));
    // The list is passed as a plain real, which NestedArgument requires; the builtin itself checks
    // that the list is live and then adds the mark. On success the map owns the list, and a dead
    // index is reported with nothing added.
    CallDirect(F_DsMapNest<DS_TYPE_LIST, false>, {ScriptValue::FromReal(map), *k, ScriptValue::FromReal(list)});
}

void DS_QueueDequeue(int32_t queue, ScriptValue& out) {
    // Set before any test, so a negative index, a missing queue or a null from Dequeue all leave
    // out undefined.
    out = ScriptValue::OfKind(VALUE_UNDEFINED);
    // A negative index is taken as having no queue and passes silently; an index of 0 or above
    // that names no live queue is reported by Lookup.
    if (queue < 0) return;
    if (CDS_Queue* q = Lookup(g_DS.queues, queue)) SetWhole(out, q->Dequeue());
}

int32_t DS_QueueSize(int32_t queue) {
    // As in DS_QueueDequeue, a negative index is silent. A return of 0 can mean an empty queue or
    // no queue at all, so it does not prove that the queue exists.
    if (queue < 0) return 0;
    CDS_Queue* q = Lookup(g_DS.queues, queue);
    return q ? q->Size() : 0;
}
