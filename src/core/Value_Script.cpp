#include "core/Value_Script.h"

#include <algorithm>
#include <cstring>

#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "core/Value_Internal.h"

ArrayBoundsRecord g_ArrayBoundsRecord;
ValueTextVisit g_ValueTextVisit;

void Value_ResetState() {
    g_ArrayBoundsRecord = ArrayBoundsRecord{};
    g_ValueTextVisit.depth = 0;
}

// ---- strings ----

namespace {
// The string and its text in one block: one allocation per string made, one free per release.
ScriptString* NewString(size_t length) {
    auto* s = static_cast<ScriptString*>(MM_Alloc(uint32_t(sizeof(ScriptString) + length + 1), false));
    s->text = reinterpret_cast<char*>(s + 1);
    s->refCount = 1;
    s->length = int32_t(length);
    s->text[length] = '\0';
    return s;
}
}  // namespace

ScriptString* ScriptString::Create(const char* text) {
    if (!text) {
        auto* s = static_cast<ScriptString*>(MM_Alloc(sizeof(ScriptString), false));
        *s = ScriptString{nullptr, 1, 0};
        return s;
    }
    const size_t length = std::strlen(text);
    ScriptString* s = NewString(length);
    std::memcpy(s->text, text, length);
    return s;
}

ScriptString* ScriptString::Concat(const ScriptString* a, const ScriptString* b) {
    const char* x = a ? a->text : nullptr;
    const char* y = b ? b->text : nullptr;
    if (!x && !y) return Create(nullptr);
    const size_t lengthA = x ? size_t(a->length) : 0;
    const size_t lengthB = y ? size_t(b->length) : 0;
    ScriptString* s = NewString(lengthA + lengthB);
    if (lengthA) std::memcpy(s->text, x, lengthA);
    if (lengthB) std::memcpy(s->text + lengthA, y, lengthB);
    return s;
}

void ScriptString::Release() {
    if (--refCount > 0) return;
    // Adopted texts are blocks of their own.
    if (text != reinterpret_cast<char*>(this + 1)) MemoryManager_Free(text);
    MemoryManager_Free(this);
}

ScriptString* ScriptString_Release(ScriptString* string) {
    if (string) string->Release();
    return nullptr;
}

// ---- references ----

void Value_AddRef(const ScriptValue& v) {
    if (v.kind == VALUE_STRING) {
        if (v.str) ++v.str->refCount;
    } else if (v.kind == VALUE_ARRAY) {
        if (v.arr) ++v.arr->refCount;
    }
}

namespace {
void DestroyArray(ScriptArray* array) {
    for (int32_t r = 0; r < array->rowCount; ++r) {
        ScriptArrayRow& row = array->rows[r];
        for (int32_t k = 0; k < row.length; ++k) {
            ScriptValue& item = row.items[k];
            Value_Release(item, &item);
            item.flags = 0;
            item.kind = VALUE_UNDEFINED;
            item.i64 = 0;
        }
        MemoryManager_Free(row.items);
    }
    MemoryManager_Free(array->rows);
    MemoryManager_Free(array);
}
}  // namespace

void Value_Release(ScriptValue& v, const ScriptValue* self) {
    if (!v.NeedsRelease()) return;
    switch (v.kind) {
        case VALUE_STRING:
            v.str = ScriptString_Release(v.str);
            break;
        case VALUE_ARRAY:
            if (ScriptArray* array = v.arr) {
                if (array->owner == self) array->owner = nullptr;
                if (--array->refCount == 0) DestroyArray(array);
            }
            v.arr = nullptr;
            break;
        case VALUE_PTR:
            if ((v.flags & VALUE_FLAG_OWNS_POINTER) && v.ptr) delete static_cast<ScriptPointee*>(v.ptr);
            v.ptr = nullptr;
            break;
        default:
            break;
    }
}

void ScriptValue::ReleasePayload() { Value_Release(*this, this); }

ScriptValue& ScriptValue::AssignAny(const ScriptValue& source) {
    if (this == &source) return *this;
    // The new payload is referenced before the old one is released: the source may live inside
    // what the old payload keeps alive (v = v[0]).
    ScriptValue old = *this;
    kind = source.kind;
    flags = source.flags;
    switch (source.Kind()) {
        case VALUE_REAL:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_STRING:
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT32:
        case VALUE_ITERATOR:
            i64 = source.i64;
            break;
        default:
            i64 = 0;  // payloads of the other kinds are not copied
            break;
    }
    Value_AddRef(*this);
    Value_Release(old, this);
    if (kind == VALUE_ARRAY && arr && !arr->owner) arr->owner = this;
    return *this;
}

// ---- string payloads ----

void ScriptValue::SetString(const char* text) {
    FreePayload();
    flags = 0;
    InitString(text);
}

void ScriptValue::InitString(const char* text) {
    kind = VALUE_STRING;
    i64 = 0;
    str = ScriptString::Create(text);
}

void ScriptValue::AdoptString(const ScriptString& prepared) {
    FreePayload();
    flags = 0;
    auto* s = static_cast<ScriptString*>(MM_Alloc(sizeof(ScriptString), false));
    *s = prepared;
    kind = VALUE_STRING;
    i64 = 0;
    str = s;
}

const char* ScriptValue::GetText() const { return (Kind() == VALUE_STRING && str) ? str->text : nullptr; }

// ---- arrays ----

ScriptArray* ScriptArray_Create(const ScriptValue* owner) {
    auto* array = static_cast<ScriptArray*>(MM_Alloc(sizeof(ScriptArray), false));
    *array = ScriptArray{1, 0, nullptr, owner, 0, 0, 0};
    return array;
}

namespace {
// Room for `needed` entries of `entrySize` bytes where `capacity` are allocated: twice as many
// when that fits the memory manager's 32-bit request, else just what is needed. A first
// allocation is exact, so arrays made at their full size carry no slack.
int32_t GrownCapacity(int32_t capacity, int32_t needed, size_t entrySize) {
    const int64_t largest = int64_t(UINT32_MAX / entrySize);
    const int64_t doubled = std::min(int64_t(capacity) * 2, largest);
    return int32_t(std::max<int64_t>(doubled, needed));
}
}  // namespace

void Array_GrowRows(ScriptArray* array, int32_t count) {
    if (count > array->rowCapacity) {
        const int32_t capacity = GrownCapacity(array->rowCapacity, count, sizeof(ScriptArrayRow));
        array->rows =
            static_cast<ScriptArrayRow*>(MM_Realloc(array->rows, uint32_t(capacity) * sizeof(ScriptArrayRow)));
        array->rowCapacity = capacity;
    }
    for (int32_t r = array->rowCount; r < count; ++r) array->rows[r] = ScriptArrayRow{0, 0, nullptr};
    array->rowCount = count;
}

void Array_GrowRow(ScriptArrayRow& row, int32_t length) {
    if (length > row.capacity) {
        const int32_t capacity = GrownCapacity(row.capacity, length, sizeof(ScriptValue));
        row.items = static_cast<ScriptValue*>(MM_Realloc(row.items, uint32_t(capacity) * sizeof(ScriptValue)));
        row.capacity = capacity;
    }
    for (int32_t k = row.length; k < length; ++k) row.items[k] = ScriptValue{};
    row.length = length;
}

ScriptArray* ScriptArray_Duplicate(const ScriptArray* array, const ScriptValue* newOwner) {
    ScriptArray* copy = ScriptArray_Create(newOwner);
    if (array->rowCount > 0) Array_GrowRows(copy, array->rowCount);
    for (int32_t r = 0; r < array->rowCount; ++r) {
        const ScriptArrayRow& from = array->rows[r];
        if (from.length == 0) continue;
        ScriptArrayRow& to = copy->rows[r];
        Array_GrowRow(to, from.length);
        for (int32_t k = 0; k < from.length; ++k) to.items[k].Assign(from.items[k]);
    }
    return copy;
}

namespace {
struct PackedIndex {
    int32_t i;
    int32_t j;
};
PackedIndex Split(int32_t index) { return {index / ARRAY_ROW_STRIDE, index % ARRAY_ROW_STRIDE}; }

void SetBounds(int32_t i, int32_t j, int32_t rowCount, int32_t rowLength) {
    g_ArrayBoundsRecord = ArrayBoundsRecord{1, i, j, rowCount, rowLength};
}

// Grows to fit (i, j) and returns the element, or null for a negative i or j (after growing the
// row table only, as a store would).
ScriptValue* GrowToElement(ScriptArray* array, PackedIndex at) {
    if (at.i >= array->rowCount) Array_GrowRows(array, at.i + 1);
    if (at.i < 0 || at.j < 0) return nullptr;
    ScriptArrayRow& row = array->rows[at.i];
    if (at.j >= row.length) Array_GrowRow(row, at.j + 1);
    return &row.items[at.j];
}

void Store(ScriptArray* array, const ScriptValue& x, PackedIndex at) {
    ScriptValue* item = GrowToElement(array, at);
    if (!item) {
        SetBounds(at.i, at.j, array->rowCount, at.i < 0 ? -1 : array->rows[at.i].length);
        return;
    }
    item->Assign(x);
}

// Replaces the variable's reference to a shared array by a private copy that it owns.
void CopyOnWrite(ScriptValue& v) {
    ScriptArray* copy = ScriptArray_Duplicate(v.arr, &v);
    Value_Release(v, &v);
    v.arr = copy;
}

bool SharedWithOthers(const ScriptValue& v) { return v.arr->owner != &v && v.arr->refCount != 1; }

// A reference held on a value while storage that may contain it grows or is released: the
// growth can move it (a[5] = a[0]) and the release can free it (a[0] = a).
class PinnedValue {
public:
    explicit PinnedValue(const ScriptValue& v) : bits_(v) { Value_AddRef(bits_); }
    ~PinnedValue() { Value_Release(bits_, &bits_); }
    PinnedValue(const PinnedValue&) = delete;
    PinnedValue& operator=(const PinnedValue&) = delete;
    const ScriptValue& Get() const { return bits_; }

private:
    ScriptValue bits_;
};
}  // namespace

void ScriptArray::SetElement(const ScriptValue& x, int32_t index) {
    // Names the store's allocations in the memory trace.
    CallStack_Push("Array Set Value");
    PinnedValue pinned(x);
    Store(this, pinned.Get(), Split(index));
    CallStack_Pop();
}

ScriptValue* ScriptValue::ElementAt(int32_t index) {
    if (Kind() != VALUE_ARRAY || !arr) {
        Runtime_Error("trying to index variable that is not an array");
        return this;
    }
    PackedIndex at = Split(index);
    if (!arr->owner) arr->owner = this;
    if (at.i < 0 || at.i >= arr->rowCount) {
        Runtime_Error("first index out of bounds request %d maximum size is %d", at.i, arr->rowCount);
        return nullptr;
    }
    ScriptArrayRow& row = arr->rows[at.i];
    if (at.j < 0 || at.j >= row.length) {
        Runtime_Error("second index out of bounds request %d,%d maximum size is %d", at.i, at.j, row.length);
        return nullptr;
    }
    return &row.items[at.j];
}

ScriptValue* ScriptValue::ElementForWrite(int32_t index) {
    if (Kind() != VALUE_ARRAY || !arr) {
        FreePayload();
        kind = VALUE_ARRAY;
        flags = 0;
        arr = ScriptArray_Create(this);
    } else if (SharedWithOthers(*this)) {
        CopyOnWrite(*this);
    }
    return GrowToElement(arr, Split(index));
}

bool ScriptValue_GetElement(ScriptValue& dest, ScriptValue& source, int32_t index) {
    if (source.Kind() != VALUE_ARRAY) {
        if (index != ARRAY_INDEX_NONE) Runtime_Error("trying to index a variable which is not an array");
        dest.Assign(source);
        return true;
    }
    ScriptArray* array = source.arr;
    if (array && !array->owner) array->owner = &source;
    if (index == ARRAY_INDEX_NONE) {
        dest.Assign(source);
        return true;
    }
    PackedIndex at = Split(index);
    int32_t rowCount = array ? array->rowCount : 0;
    bool rowExists = at.i >= 0 && at.i < rowCount;
    int32_t rowLength = rowExists ? array->rows[at.i].length : -1;
    if (rowExists && at.j >= 0 && at.j < rowLength) {
        dest.Assign(array->rows[at.i].items[at.j]);
        return true;
    }
    SetBounds(at.i, at.j, rowCount, rowLength);
    dest.FreePayload();
    dest.kind = VALUE_REAL;
    dest.real = 0.0;
    return false;
}

namespace {
// A plain real into an element that already exists and holds nothing to release, of an array the
// variable owns: what the general store comes to then is a bit copy. False for anything else.
bool StoreRealInPlace(ScriptValue& variable, const ScriptValue& x, int32_t index) {
    if (x.kind != VALUE_REAL || variable.Kind() != VALUE_ARRAY || !variable.arr || variable.arr->owner != &variable)
        return false;
    const PackedIndex at = Split(index);
    ScriptArray& array = *variable.arr;
    if (at.i < 0 || at.i >= array.rowCount || at.j < 0 || at.j >= array.rows[at.i].length) return false;
    ScriptValue& item = array.rows[at.i].items[at.j];
    if (item.NeedsRelease()) return false;
    item.CopyFields(x);
    return true;
}
}  // namespace

void ScriptValue_SetElement(ScriptValue& variable, const ScriptValue& x, int32_t index) {
    if (index != ARRAY_INDEX_NONE && StoreRealInPlace(variable, x, index)) return;
    if (index == ARRAY_INDEX_NONE) {
        // The source keeps its ownerless array, so the variable copies before its first write.
        if (variable.Kind() == VALUE_ARRAY && x.Kind() == VALUE_ARRAY && x.arr && !x.arr->owner) x.arr->owner = &x;
        variable.Assign(x);
        return;
    }
    PinnedValue pinned(x);
    if (variable.Kind() != VALUE_ARRAY) {
        variable.FreePayload();
        variable.kind = VALUE_ARRAY;
        variable.arr = nullptr;
    }
    if (!variable.arr) {
        variable.arr = ScriptArray_Create(&variable);
    } else if (SharedWithOthers(variable)) {
        CopyOnWrite(variable);
    }
    if (!variable.arr->owner) variable.arr->owner = &variable;
    Store(variable.arr, pinned.Get(), Split(index));
}
