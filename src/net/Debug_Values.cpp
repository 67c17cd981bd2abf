#include "net/Debug_Values.h"

#include <unordered_map>

#include "core/Object_Base.h"
#include "core/Value_Script.h"
#include "net/Debug_Wire.h"

namespace {

// Enough for every value a debugger can have on screen; a table that fills starts again.
constexpr size_t kMaxHandles = size_t(1) << 16;

struct HandleEntry {
    uint32_t kind = VALUE_UNSET;  // VALUE_ARRAY, VALUE_PTR or VALUE_OBJECT
    void* item = nullptr;
    int32_t gcIndex = -1;  // an object's entry in the object table when it was handed out
};

struct HandleTable {
    std::unordered_map<uint64_t, HandleEntry> byHandle;
    std::unordered_map<const void*, uint64_t> byItem;
    uint64_t next = 1;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

void LetGo(const HandleEntry& entry) {
    if (entry.kind != VALUE_ARRAY) return;
    // A value of our own drops the reference: it is never the owner, so the game's value keeps
    // writing in place.
    ScriptValue held = ScriptValue::OfKind(VALUE_ARRAY);
    held.arr = static_cast<ScriptArray*>(entry.item);
    held.FreePayload();
}

void Forget(std::unordered_map<uint64_t, HandleEntry>::iterator it) {
    HandleTable& t = Table();
    t.byItem.erase(it->second.item);
    LetGo(it->second);
    t.byHandle.erase(it);
}

bool Alive(const HandleEntry& entry) {
    switch (entry.kind) {
    case VALUE_ARRAY: return static_cast<ScriptArray*>(entry.item)->refCount > 1;
    case VALUE_OBJECT: return entry.gcIndex >= 0 && GCObjectTable::Get(entry.gcIndex) == entry.item;
    default: return true;
    }
}

// The entry of a handle when it is of `kind` and its item still lives; a dead one is forgotten.
const HandleEntry* Live(uint64_t handle, uint32_t kind) {
    HandleTable& t = Table();
    auto it = t.byHandle.find(handle);
    if (it == t.byHandle.end() || it->second.kind != kind) return nullptr;
    if (Alive(it->second)) return &it->second;
    Forget(it);
    return nullptr;
}

HandleEntry EntryOf(const ScriptValue& value) {
    HandleEntry entry{value.Kind(), value.ptr, -1};
    if (entry.kind == VALUE_OBJECT && value.obj) entry.gcIndex = value.obj->m_gcIndex;
    return entry;
}

// The same item keeps its handle; an address that now holds another item gets a new one.
uint64_t HandleOf(const ScriptValue& value) {
    const HandleEntry entry = EntryOf(value);
    if (!entry.item) return 0;
    HandleTable& t = Table();
    if (auto found = t.byItem.find(entry.item); found != t.byItem.end()) {
        auto it = t.byHandle.find(found->second);
        if (it->second.kind == entry.kind && it->second.gcIndex == entry.gcIndex) return it->first;
        Forget(it);
    }
    if (t.byHandle.size() >= kMaxHandles) Debug_SweepHandles();
    if (t.byHandle.size() >= kMaxHandles) Debug_ResetHandles();
    const uint64_t handle = t.next++;
    if (entry.kind == VALUE_ARRAY) ++value.arr->refCount;
    t.byHandle.emplace(handle, entry);
    t.byItem.emplace(entry.item, handle);
    return handle;
}

}  // namespace

void Debug_WriteValue(DebugReply& reply, const ScriptValue& value) {
    reply.U32(value.kind);
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: reply.F64(value.real); return;
    case VALUE_STRING: reply.Text(value.GetText()); return;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT: reply.U64(HandleOf(value)); return;
    case VALUE_INT32: reply.S32(value.i32); return;
    case VALUE_INT64: reply.U64(uint64_t(value.i64)); return;
    default: return;
    }
}

ScriptArray* Debug_FindArray(uint64_t handle) {
    const HandleEntry* entry = Live(handle, VALUE_ARRAY);
    return entry ? static_cast<ScriptArray*>(entry->item) : nullptr;
}

QxObjectBase* Debug_FindObject(uint64_t handle) {
    const HandleEntry* entry = Live(handle, VALUE_OBJECT);
    return entry ? static_cast<QxObjectBase*>(entry->item) : nullptr;
}

void Debug_SweepHandles() {
    auto& handles = Table().byHandle;
    for (auto it = handles.begin(); it != handles.end();) {
        auto next = std::next(it);
        if (!Alive(it->second)) Forget(it);
        it = next;
    }
}

int32_t Debug_HandleCount() { return int32_t(Table().byHandle.size()); }

void Debug_ResetHandles() {
    HandleTable& t = Table();
    for (const auto& [handle, entry] : t.byHandle) LetGo(entry);
    // Numbers are never given out twice, so a handle kept from before reads as null.
    const uint64_t next = t.next;
    t = HandleTable{};
    t.next = next;
}
