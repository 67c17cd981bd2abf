/*
 * Implements script arrays: an object of class "Array" whose elements live in a storage object
 * held in its slot 1, where m_slotCount is the length and m_slotCapacity the room reserved. Names
 * and number keys are turned into indexes; element stores on arrays pass through
 * JS_ArrayStoreElement, which grows the storage, and other keys end up as ordinary properties.
 * Length is one accessor pair shared between arrays, so its two routines find the storage through
 * the calling object. The sort routines work in place on a bare range of values and hand
 * comparison failures back as codes.
 */
#include "script/JS_Array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Code_Args.h"
#include "core/MemoryManager.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "script/JS_Arguments.h"
#include "script/JS_Convert.h"
#include "script/JS_Equality.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"

namespace {

constexpr uint32_t kElementFlags = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;
constexpr uint32_t kLengthFlags = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// The shared accessor pair of "length".
QxObjectBase* LengthPair() {
    // A reference into the shared standard objects, so the pair built by the first call is found
    // there by later ones.
    QxObjectBase*& pair = JS_Standard().arrayLength;
    if (pair) return pair;
    pair = JS_NewAccessorPairObject();
    const BuiltinRoutine halves[2] = {JS_Array_GetLength, JS_Array_SetLength};
    for (int32_t half = 0; half < 2; ++half) {
        ScriptValue* slot = pair->GetSlot(half);
        *slot = JS_ObjectValue(JS_MakeBuiltinFunction(halves[half], half, false));
        // Set after the assignment, which would otherwise overwrite it with the object kind. Slot
        // 0 holds the getter and slot 1 the setter.
        slot->kind = VALUE_ACCESSOR;
    }
    return pair;
}

// The most slots a storage can hold: the memory manager gives no block whose size and its
// 16-byte header do not fit in 32 bits.
constexpr int64_t kMostSlots = (int64_t(UINT32_MAX) - 16) / int64_t(sizeof(ScriptValue));

// False, the slot array kept as it was, when the memory manager or the system cannot give
// `capacity` slots.
bool GrowSlots(QxObjectBase* storage, int64_t capacity) {
    // Must precede the multiplication below, which is done in 32 bits and would wrap for a larger
    // capacity, leaving a block far smaller than the one recorded.
    if (capacity > kMostSlots) return false;
    void* grown = MemoryManager_TryRealloc(storage->m_slots, uint32_t(capacity) * uint32_t(sizeof(ScriptValue)),
                                           __FILE__, __LINE__);
    // The old pointer is replaced only on success; after a refusal it still owns the elements.
    if (grown) storage->m_slots = static_cast<ScriptValue*>(grown);
    return grown != nullptr;
}

// Resizes the storage's slot array to `capacity` slots; the added ones are missing (unset).
// Slots at or beyond the new capacity must have been released. A size that cannot be had is
// refused with a RangeError, the storage left as it was.
bool ResizeStorage(QxObjectBase* storage, int64_t capacity) {
    // Without a slot array the recorded capacity does not count, and growth starts from zero.
    const int32_t old = storage->m_slots ? storage->m_slotCapacity : 0;
    // A capacity at or below the old one never reaches the allocator: shrinking just lowers the
    // recorded number, and the block keeps its size.
    if (capacity < 0 || (capacity > old && !GrowSlots(storage, capacity))) {
        JS_ThrowRangeError("Unable to resize array");
        return false;
    }
    // Fresh memory holds arbitrary bits, which a later Assign could mistake for a payload to
    // release, so each added slot is given a kind first.
    for (int32_t k = old; k < capacity; ++k) storage->m_slots[k] = ScriptValue::OfKind(VALUE_UNSET);
    storage->m_slotCapacity = int32_t(capacity);
    return true;
}

// Sets the length: elements from the new length on are released (and dropped from the capacity
// when `fit`), added ones are undefined.
bool SetStorageLength(QxObjectBase* storage, int64_t length) {
    // Elements are counted by m_slotCount, not by capacity. With 3 elements in 6 slots, a new
    // length of 4 lowers the capacity to 4 and makes slot 3 undefined; a new length of 1 releases
    // slots 1 and 2 and sets the capacity to 1.
    const int32_t old = storage->m_slotCount;
    if (length < old) {
        for (int32_t k = int32_t(length); k < old; ++k) {
            storage->m_slots[k].FreePayload();
            storage->m_slots[k] = ScriptValue::OfKind(VALUE_UNSET);
        }
        storage->m_slotCapacity = int32_t(length);
    } else if (!ResizeStorage(storage, length)) {
        return false;
    }
    // Does nothing when the array shrinks. On growth the added slots change from missing to
    // undefined, unlike the gap left by a store beyond the end.
    for (int32_t k = old; k < length; ++k) storage->m_slots[k] = ScriptValue::OfKind(VALUE_UNDEFINED);
    storage->m_slotCount = int32_t(length);
    return true;
}

// The gate for the array routines: an object of another class gives null, even if its slot 1 holds
// a storage object, as it does for Arguments objects.
QxObjectBase* ArrayStorage(QxObjectBase* object) {
    return object && JS_HasClass(object, "Array") ? JS_ElementStorage(object) : nullptr;
}

// A number key as an element index: reals truncated, integers as they are; -1 for other kinds.
bool NumericIndex(const ScriptValue& key, int64_t& index) {
    switch (key.Kind()) {
        case VALUE_REAL:
            // NaN gives no index at all, so the caller reports the key as not found instead of
            // reading an undefined element.
            if (std::isnan(key.real)) return false;
            // The bound keeps the conversion inside the 64-bit range, beyond which it is undefined
            // in C++. 2.9 gives 2, -0.5 gives 0, and 1e300 gives -1, which a read answers with
            // undefined.
            index = std::fabs(key.real) < 9.0e18 ? int64_t(key.real) : -1;
            return true;
        case VALUE_INT32: index = key.i32; return true;
        case VALUE_INT64: index = key.i64; return true;
        default: return false;
    }
}

void CopyElement(ScriptValue& out, const ScriptValue& element) {
    out.Assign(element);
}

int32_t Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Missing and undefined elements count as the same thing when sorting.
bool IsUndefinedElement(const ScriptValue& v) { return v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET; }

}  // namespace

// ---- storage ----

QxObjectBase* JS_ElementStorage(QxObjectBase* object) { return object ? JS_ObjectOf(*object->GetSlot(1)) : nullptr; }

// Makes an array of `count` missing elements; a negative count is taken as 0. The storage is sized
// before the array object exists, so on failure the storage is all there is to give back, and the
// result is left untouched.
bool JS_NewArrayObject(ScriptValue& result, int32_t count) {
    if (count < 0) count = 0;
    QxObjectBase* storage = QxObjectBase_Create(0, VALUE_UNSET, false);
    if (!ResizeStorage(storage, count)) {
        QxObjectBase_Release(storage);
        return false;
    }
    // The slots stay unset rather than undefined. ResizeStorage changes the capacity alone, so the
    // length has to be set here.
    storage->m_slotCount = count;
    QxObjectBase* array = JS_NewBareObject();
    JS_SetPrototype(array, JS_Standard().arrayPrototype);
    array->AddStringProperty("[[Class]]", "Array", 0);
    array->AddBoolProperty("[[Extensible]]", true, 0);
    // These pointers are the object's own handlers: reads and definitions of element names reach
    // the storage through them instead of the property list.
    array->AddPointerProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_Array_GetOwnProperty), 0);
    array->AddPointerProperty("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), 0);
    array->AddPointerProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_Array_DefineOwnProperty), 0);
    *array->GetSlot(1) = JS_ObjectValue(storage);
    ScriptValue length = JS_ObjectValue(LengthPair());
    length.flags = kLengthFlags;
    *array->FindOrCreateProperty("length") = length;
    result.FreePayload();
    result = JS_ObjectValue(array);
    return true;
}

// Stores one element and lengthens the array if needed. False means a negative index, or a size
// that was refused with a RangeError already thrown; the elements are then unchanged.
bool JS_ArrayStoreElement(QxObjectBase* storage, int64_t index, const ScriptValue& value) {
    if (index < 0) return false;
    const int64_t capacity = storage->m_slots ? storage->m_slotCapacity : 0;
    // A full storage of 4 slots grows to 6 for index 4, which keeps repeated appends cheap; for
    // index 100 it grows to exactly 101. With 1 slot, half again is still 1, and index + 1
    // provides the needed 2.
    if (index >= capacity) {
        // Half again, as far as the storage reaches; an index beyond its reach is refused.
        const int64_t grown = std::max(std::min(capacity * 3 / 2, kMostSlots), index + 1);
        if (!ResizeStorage(storage, grown)) return false;
    }
    // Raised only after the resize has succeeded, so the length never exceeds the slots that
    // exist.
    if (index >= storage->m_slotCount) storage->m_slotCount = int32_t(index + 1);  // the gap stays missing
    ScriptValue& slot = storage->m_slots[index];
    slot.Assign(value);
    // Set after Assign so that the element ends with these flags, whatever the source value
    // carried.
    slot.flags = kElementFlags;
    return true;
}

// Only a whole, non-negative real up to 2147483647 counts as an element key. Keys such as 2.5 or
// -1, and keys of another kind, are kept in the property list under their value, as are keys on
// objects that are not arrays.
void JS_ArrayPutByValue(const ScriptValue& objectValue, const ScriptValue& key, const ScriptValue& value) {
    QxObjectBase* object = JS_ObjectOf(objectValue);
    if (!object) return;
    if (QxObjectBase* storage = ArrayStorage(object)) {
        const bool whole = key.Kind() == VALUE_REAL && key.real >= 0 && key.real <= 2147483647.0 &&
                           key.real == std::floor(key.real);
        if (whole && JS_ArrayStoreElement(storage, int64_t(key.real), value)) return;
        // A refused element must not fall through, or it would turn up as a property stored under
        // the number.
        if (whole) return;  // the RangeError is thrown
    }
    // An object without a property list drops the write silently.
    if (!object->m_pProperties) return;
    VariableListNode* node = object->m_pProperties->FindByValue(key);
    // An existing node is reused, so writing the same key twice replaces the value and adds no
    // second node.
    if (!node) {
        node = VariableList_NewValueNode(key);
        object->m_pProperties->Link(node);
    }
    node->value.Assign(value);
}

// An element name is passed on as a real because JS_ArrayPutByValue sends just that kind to the
// storage. The descriptor value itself becomes the element, and throwFlag plays no part on this
// path.
int32_t JS_Array_DefineOwnProperty(QxObjectBase* array, const char* name, const ScriptValue& desc, bool throwFlag) {
    const int64_t index = JS_ElementIndex(name);
    if (index < 0) return JS_DefineOwnPropertyDefault(array, name, desc, throwFlag);
    JS_ArrayPutByValue(JS_ObjectValue(array), ScriptValue::FromReal(double(index)), desc);
    return JS_DEFINE_DONE;
}

void JS_Array_Put(QxObjectBase* array, const ScriptValue& value, const char* name) {
    const int64_t index = JS_ElementIndex(name);
    QxObjectBase* storage = ArrayStorage(array);
    // An element name on an object that is not an array is defined as a named property like other
    // names.
    if (index >= 0 && storage) {
        JS_ArrayStoreElement(storage, index, value);
        return;
    }
    JS_DefineOwnProperty(array, name, value, false);
}

// ---- element reads ----

void JS_Array_GetOwnProperty(QxObjectBase* array, ScriptValue& out, const char* name) {
    const int64_t index = JS_ElementIndex(name);
    if (index < 0) return JS_GetOwnPropertyDefault(array, out, name);
    // Goes through the read by key, so "5" on an array of three elements gives undefined rather
    // than a search of the named properties.
    JS_ArrayObjectAccess(JS_ObjectValue(array), ScriptValue::FromReal(double(index)), out);
}

// The result tells whether the key was answered. For an array, an index outside the length still
// counts: it returns true with undefined in `out`. False leaves `out` alone and means there was no
// object, no usable number key, or no matching node on another kind of object.
bool JS_ArrayObjectAccess(const ScriptValue& objectValue, const ScriptValue& key, ScriptValue& out) {
    QxObjectBase* object = objectValue.Kind() == VALUE_OBJECT ? objectValue.obj : nullptr;
    if (!object) return false;
    if (JS_HasClass(object, "Array")) {
        int64_t index;
        if (!NumericIndex(key, index)) return false;
        QxObjectBase* storage = JS_ElementStorage(object);
        // Checked against the length, not the capacity, so the spare slots kept for growth cannot
        // be seen.
        if (!storage || index < 0 || index >= storage->m_slotCount) {
            JS_SetKind(out, VALUE_UNDEFINED);
            return true;
        }
        CopyElement(out, storage->m_slots[index]);
        return true;
    }
    const VariableListNode* node = object->m_pProperties ? object->m_pProperties->FindByValue(key) : nullptr;
    if (!node) return false;
    CopyElement(out, node->value);
    return true;
}

// Unlike an array, the storage does not grow here; its size was fixed when the Arguments object
// was made.
void JS_Arguments_PutElement(QxObjectBase* object, const ScriptValue& value, const char* name) {
    const int64_t index = JS_ElementIndex(name);
    QxObjectBase* storage = JS_ElementStorage(object);
    // Beyond the storage a write has no slot: it becomes a named property, which reads find
    // because they fall back to the named lookup there.
    if (index < 0 || !storage || index >= storage->m_slotCount) {
        JS_DefineOwnProperty(object, name, value, false);
        return;
    }
    storage->GetSlot(int32_t(index))->Assign(value);
}

// ---- Array routines ----

void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    // A receiver that is not an array reads as length 0.
    QxObjectBase* storage = ArrayStorage(JS_Self(self));
    JS_SetReal(result, storage ? storage->m_slotCount : 0);
}

void JS_Array_SetLength(ScriptValue&, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* storage = ArrayStorage(JS_Self(self));
    if (!storage || argc < 1) return;
    // The value arrives as an unsigned 32-bit number, so the length is never negative; one beyond
    // what a storage can hold ends in the RangeError with the elements kept.
    SetStorageLength(storage, Arg_GetUInt32(args, 0));
}

void JS_Array_IsArray(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetBool(result, argc > 0 && args[0].kind == VALUE_OBJECT && args[0].obj && JS_HasClass(args[0].obj, "Array"));
}

void JS_Array_IndexOf(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    // Set before anything else, so each early return and a search without a match report -1.
    JS_SetReal(result, -1);
    QxObjectBase* storage = ArrayStorage(JS_Self(self));
    if (!storage || storage->m_slotCount == 0) return;
    // A call without arguments searches for undefined. The copy is a plain view of the argument
    // and is not released here.
    const ScriptValue search = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED);
    const int32_t from = argc > 1 ? Arg_GetInt32(args, 1) : 0;
    if (from < 0) return;
    for (int32_t k = from; k < storage->m_slotCount; ++k) {
        if (JS_StrictEquals(search, storage->m_slots[k])) return JS_SetReal(result, k);
    }
}

void JS_Array_LastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    JS_SetReal(result, -1);
    QxObjectBase* storage = ArrayStorage(JS_Self(self));
    if (!storage || storage->m_slotCount == 0) return;
    const ScriptValue search = argc > 0 ? args[0] : ScriptValue::OfKind(VALUE_UNDEFINED);
    // The search starts at the last element by default, and a start beyond the end is pulled back
    // to it: with 3 elements, a start of 10 becomes 2.
    int32_t from = argc > 1 ? Arg_GetInt32(args, 1) : storage->m_slotCount - 1;
    if (from < 0) return;
    if (from >= storage->m_slotCount) from = storage->m_slotCount - 1;
    for (int32_t k = from; k >= 0; --k) {
        if (JS_StrictEquals(search, storage->m_slots[k])) return JS_SetReal(result, k);
    }
}

// Puts the arguments before the existing elements in their given order and returns the new length.
// Without arguments nothing moves and the current length is returned.
void JS_Array_Unshift(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* storage = ArrayStorage(JS_Self(self));
    if (!storage) return JS_SetReal(result, argc > 0 ? argc : 0);
    const int32_t length = storage->m_slotCount;
    const int32_t k = argc > 0 ? argc : 0;
    if (k > 0) {
        // Room is made before anything moves, so a refusal leaves the array as it was. The length
        // is still the old one afterwards and is raised at the end.
        if (!ResizeStorage(storage, int64_t(k) + length)) return;
        // The ranges can overlap, hence memmove: with 3 elements and 2 arguments, slots 0 to 2
        // move to 2 to 4. The bits move without touching references, so each value still has one
        // owner.
        memmove(static_cast<void*>(storage->m_slots + k), storage->m_slots, size_t(length) * sizeof(ScriptValue));
        for (int32_t i = 0; i < k; ++i) {
            // Assigning over the stale bits could release a payload that now belongs to the moved
            // element.
            storage->m_slots[i] = ScriptValue::OfKind(VALUE_UNSET);  // its old bits moved up
            storage->m_slots[i].Assign(args[i]);
            storage->m_slots[i].flags = kElementFlags;
        }
        storage->m_slotCount = k + length;
    }
    JS_SetReal(result, double(k) + length);
}

// Uses the object's own "join" if it is a function, so a script that replaces join changes this
// text too. Otherwise the general object text is given.
void JS_Array_ToString(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = JS_Self(self);
    ScopedValue join;
    if (object) JS_GetValue(object, *join, "join");
    QxObjectBase* function = JS_ObjectOf(*join);
    if (function && JS_IsFunctionObject(function)) {
        JS_Call(object, result, function, 0, nullptr);
        return;
    }
    JS_Object_ToString(result, self, other, argc, args);
}

// ---- sorting ----

int32_t JS_SortRange(ScriptValue* values, int32_t first, int32_t last, const ScriptValue& context,
                     JS_SortCompare compare) {
    // A quicksort over an inclusive range, so an empty or single-element range ends at once. For
    // 3, 1, 2 the middle value 1 becomes the pivot and stays first; the loop continues with 3, 2,
    // picks 2's neighbour order through pivot 3, and ends with 1, 2, 3. Equal elements may change
    // their relative order.
    while (first < last) {
        // The middle element is the pivot, which splits an already sorted range evenly. It is
        // parked at the front while the others are compared with it.
        std::swap(values[first], values[first + (last - first) / 2]);
        int32_t j = first;
        for (int32_t i = first + 1; i <= last; ++i) {
            const int32_t rc = compare(context, values[i], values[first]);
            // Stopping midway loses nothing: values are only ever swapped, so the range still
            // holds the same elements in some order.
            if (rc == JS_SORT_EXCEPTION || rc == JS_SORT_FAILED) return rc;
            // Slots first + 1 to j hold the values found smaller than the pivot.
            if (rc < 0) std::swap(values[i], values[++j]);
        }
        // Puts the pivot between the two sides, at its final place, so neither side needs to
        // include it again.
        std::swap(values[first], values[j]);
        // The smaller side recursively, the larger by looping: the depth stays logarithmic.
        if (j - first < last - j) {
            // A finished range returns 0, so a non-zero code is a failure and is passed straight
            // up.
            if (const int32_t rc = JS_SortRange(values, first, j - 1, context, compare)) return rc;
            first = j + 1;
        } else {
            if (const int32_t rc = JS_SortRange(values, j + 1, last, context, compare)) return rc;
            last = j - 1;
        }
    }
    return 0;
}

int32_t JS_SortCompareWithFunction(const ScriptValue& comparefn, const ScriptValue& x, const ScriptValue& y) {
    // Checks that there is an object to call, not that it is a function.
    if (comparefn.Kind() != VALUE_OBJECT || !comparefn.obj) return JS_SORT_FAILED;
    ScriptValue args[2] = {x, y};  // views: the call takes its own references
    ScopedValue r(ScriptValue::OfKind(VALUE_UNDEFINED));
    // A result of 2 from the call marks a thrown exception, which must end the sort instead of
    // being read as an order.
    if (JS_Call(nullptr, *r, comparefn.obj, 2, args) == 2) return JS_SORT_EXCEPTION;
    const double d = JS_NumberOf(*r);
    // A result that is not a number counts as equal. The fraction is dropped before the sign is
    // taken, so 0.5 means equal and -1.7 gives -1.
    return std::isnan(d) ? 0 : Sign(std::trunc(d));
}

int32_t JS_SortCompareDefault(const ScriptValue&, const ScriptValue& x, const ScriptValue& y) {
    // Handled before the text conversion, so undefined and missing elements go to the end instead
    // of sorting as text.
    if (IsUndefinedElement(x)) return 1;
    if (IsUndefinedElement(y)) return -1;
    ScopedValue tx;
    ScopedValue ty;
    // A failed conversion is returned in place of an order, and the sort stops on it.
    if (const int32_t rc = JS_SortResultCode(JS_ToString(*tx, x))) return rc;
    if (const int32_t rc = JS_SortResultCode(JS_ToString(*ty, y))) return rc;
    const char* a = tx->GetText();
    const char* b = ty->GetText();
    // Numbers are compared as text, so 10 comes before 9. strcmp promises just the sign of its
    // result, so it is reduced to -1, 0 or 1 and cannot be mistaken for one of the failure codes.
    const int c = strcmp(a ? a : "", b ? b : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Translates a text conversion's result for the sort: failures get the sort's own codes, and other
// results become 0, so callers can test for non-zero.
int32_t JS_SortResultCode(int32_t code) {
    if (code == JS_CONVERT_FAILED) return JS_SORT_FAILED;
    if (code == JS_CONVERT_EXCEPTION) return JS_SORT_EXCEPTION;
    return 0;
}
