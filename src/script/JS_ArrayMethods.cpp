/*
 * Implements the Array constructor and a large part of Array.prototype on top of the element
 * storage. The methods reach elements in two ways. Join, pop, push, reverse, shift, slice and
 * splice work on any object, through its "length" and decimal property names, while sort, the
 * callback walks and the reductions need a real Array and read its storage slots directly. Script
 * may run in the middle of a method (conversions, callbacks, comparisons), so code that continues
 * afterwards fetches the storage again instead of trusting an earlier pointer or count. After a
 * throw a routine simply returns, leaving the exception to its caller.
 */
#include "script/JS_ArrayMethods.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/Code_Args.h"
#include "core/Object_Base.h"
#include "core/Value_ObjectModel.h"
#include "script/JS_Array.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_Object.h"
#include "script/JS_Put.h"

namespace {

// Built-in methods are writable and configurable but not enumerable, so a for-in loop over an
// array does not list them.
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// The generic operations address elements by decimal name, so index 12 is property "12"; the Array
// routines turn such names back into storage elements.
std::string IndexName(int64_t k) { return std::to_string(k); }

// Plain assignment does not release what the destination held, so the old payload is freed first.
void SetObjectResult(ScriptValue& result, QxObjectBase* object) {
    result.FreePayload();
    result = JS_ObjectValue(object);
}

// ---- the generic operations: any this object, elements by name ----

int64_t LengthOf(QxObjectBase* object) {
    // The property is converted to an unsigned 32-bit number but carried as int64_t, so length - 1
    // at zero and additions past 2^32 - 1 do not wrap in the callers.
    ScopedValue length;
    JS_GetValue(object, *length, "length");
    return Arg_GetUInt32(&*length, 0);
}

// Looks for the property itself rather than its value, which lets callers tell a hole from an
// element that holds undefined.
bool Exists(QxObjectBase* object, int64_t k) {
    ScopedValue value;
    JS_GetProperty(object, *value, IndexName(k).c_str());
    return value->Kind() != VALUE_UNSET;
}

void GetAt(QxObjectBase* object, int64_t k, ScriptValue& out) { JS_GetValue(object, out, IndexName(k).c_str()); }
void PutAt(QxObjectBase* object, int64_t k, const ScriptValue& value) {
    JS_Put(object, value, IndexName(k).c_str(), false);
}
void DeleteAt(QxObjectBase* object, int64_t k) {
    ScopedValue out;
    JS_Delete(object, *out, IndexName(k).c_str(), true);
}
void PutLength(QxObjectBase* object, int64_t length) {
    JS_Put(object, ScriptValue::FromReal(double(length)), "length", false);
}

// Element `from` moved to `to`: copied when it exists, else `to` deleted.
void MoveElement(QxObjectBase* object, int64_t from, int64_t to) {
    // Deleting the target when the source is missing makes a hole travel as a hole; otherwise the
    // old element would remain at `to`.
    if (!Exists(object, from)) return DeleteAt(object, to);
    ScopedValue value;
    GetAt(object, from, *value);
    PutAt(object, to, *value);
}

// A relative position of slice and splice: negative counts from the end; clamped to 0..len.
int64_t RelativeIndex(int64_t position, int64_t length) {
    // With length 5, position -2 gives 3, -9 gives 0 and 8 gives 5. Callers rely on the 0..length
    // range when they subtract the result from the length.
    return position < 0 ? std::max<int64_t>(length + position, 0) : std::min(position, length);
}

// Defines element n of a result array as a copy of `value` with flags 7.
void DefineResultElement(QxObjectBase* array, int64_t n, ScriptValue& value) {
    // Changes the caller's value in place, so pass a local copy, never an argument or a storage
    // slot.
    value.flags = JS_FLAGS_ALL;
    JS_DefineOwnProperty(array, IndexName(n).c_str(), value, false);
}

bool NewArray(ScopedValue& array) { return JS_NewArrayObject(*array, 0); }

// ---- join and toLocaleString ----

// The text an element adds: nothing for missing, undefined and null; false after a throw.
bool ElementText(const ScriptValue& element, bool locale, std::string& text) {
    // True with `text` unchanged means the element adds nothing; false means that an exception is
    // pending and the join must stop.
    const uint32_t kind = element.Kind();
    if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL) return true;
    ScopedValue converted;
    if (locale) {
        ScopedValue object, method;
        // Primitives are turned into objects first, so that toLocaleString can be looked up on
        // them and called with that object as this.
        if (F_JS_ToObject(*object, element) != 0 || object->Kind() != VALUE_OBJECT) {
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return false;
        }
        JS_GetValue(object->obj, *method, "toLocaleString");
        if (method->Kind() != VALUE_OBJECT || !JS_IsCallable(*method)) return true;
        ScopedValue called;
        // A result of 2 means the callee threw; that exception is already pending, so no new one
        // is raised over it.
        if (JS_Call(object->obj, *called, method->obj, 0, nullptr) == 2) return false;
        if (JS_ToString(*converted, *called) != JS_CONVERT_OK) return false;
    } else {
        const int32_t rc = JS_ToString(*converted, element);
        // Only a failed conversion needs a TypeError raised here; any other code that is not OK
        // returns with the exception left as it is.
        if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError("Array.join : toString on element caused exception");
        if (rc != JS_CONVERT_OK) return false;
    }
    if (const char* t = converted->GetText()) text += t;
    return true;
}

void Join(ScriptValue& result, QxObjectBase* object, const std::string& separator, bool locale) {
    const int64_t length = LengthOf(object);
    std::string text;
    bool previousPresent = true;
    for (int64_t k = 0; k < length; ++k) {
        // The separator depends on the element before it: one read as unset suppresses the
        // separator that would follow. Elements 1, unset, 3 give "1,3", while 1, undefined, 3 give
        // "1,,3", because undefined counts as present and merely adds no text.
        if (k > 0 && previousPresent) text += separator;
        ScopedValue element;
        GetAt(object, k, *element);
        previousPresent = element->Kind() != VALUE_UNSET;
        if (!ElementText(*element, locale, text)) return;
        // A script string's length is a 32-bit count.
        if (text.size() > size_t(INT32_MAX)) return JS_ThrowRangeError("Unable to resize string");
    }
    // Reached only when every element converted, so a throw part way leaves `result` untouched.
    result.SetString(text.c_str());
}

// ---- the storage methods: Arrays only ----

// The element storage of this when it is an Array; slot 1 of any other object is not storage.
QxObjectBase* StorageOfThis(CInstance* self, const char* method) {
    // Returns null after throwing a TypeError, so callers just return. The class test has to come
    // before the slot is used as storage.
    QxObjectBase* object = JS_Self(self);
    QxObjectBase* storage = object && JS_HasClass(object, "Array") ? JS_ElementStorage(object) : nullptr;
    if (!storage) JS_ThrowTypeError((std::string("Array.prototype.") + method + " called on an object that is not an Array").c_str());
    return storage;
}

QxObjectBase* CallbackOf(int32_t argc, ScriptValue* args, const char* method) {
    // The count is tested before args[0] is read. Null means the TypeError has been thrown, and
    // callers must not go on.
    if (argc < 1 || args[0].Kind() != VALUE_OBJECT || !args[0].obj || !JS_IsFunctionObject(args[0].obj)) {
        JS_ThrowTypeError((std::string("Could not call comparison function from Array.prototype.") + method).c_str());
        return nullptr;
    }
    return args[0].obj;
}

// A copy of element i when it is present; the storage is read afresh, as callbacks may resize it.
bool StoredElement(QxObjectBase* array, int64_t i, ScriptValue& out) {
    QxObjectBase* storage = JS_ElementStorage(array);
    if (!storage || i >= storage->m_slotCount || storage->m_slots[i].Kind() == VALUE_UNSET) return false;
    out.Assign(storage->m_slots[i]);
    return true;
}

// Selects what WalkElements does with each callback answer: stop early (EVERY, SOME), ignore it
// (FOR_EACH) or build a new array (MAP, FILTER).
enum class Walk { EVERY, SOME, FOR_EACH, MAP, FILTER };

struct WalkName {
    Walk walk;
    const char* name;
};

// Shared body of every, some, forEach, map and filter. It calls the callback with element, index
// and array for each present element, in ascending order, and holes never reach the callback.
void WalkElements(ScriptValue& result, CInstance* self, int32_t argc, ScriptValue* args, WalkName how) {
    QxObjectBase* storage = StorageOfThis(self, how.name);
    // The callback is checked only once the storage is known to exist, so a bad this value does
    // not raise a second exception.
    QxObjectBase* callback = storage ? CallbackOf(argc, args, how.name) : nullptr;
    if (!callback) return;
    QxObjectBase* array = JS_Self(self);
    QxObjectBase* thisObject = argc > 1 && args[1].Kind() == VALUE_OBJECT ? args[1].obj : nullptr;
    // The length is fixed before the first call: elements the callback appends are not visited,
    // and those it removes fail the StoredElement test and are skipped.
    const int64_t length = storage->m_slotCount;
    const bool building = how.walk == Walk::MAP || how.walk == Walk::FILTER;
    ScopedValue built;
    if (building && !NewArray(built)) return;
    for (int64_t i = 0; i < length; ++i) {
        ScopedValue element;
        if (!StoredElement(array, i, *element)) {
            // A hole stays a hole in map's result, which is as long as the array.
            if (how.walk == Walk::MAP &&
                !JS_ArrayStoreElement(JS_ElementStorage(built->obj), i, ScriptValue::OfKind(VALUE_UNSET)))
                return;
            continue;
        }
        // `element` holds its own reference for the duration of the call, so the argument stays
        // valid even if the callback overwrites or removes that slot.
        ScriptValue callArgs[3] = {*element, ScriptValue::FromReal(double(i)), JS_ObjectValue(array)};
        ScopedValue answer;
        if (JS_Call(thisObject, *answer, callback, 3, callArgs) == 2) return;
        const bool truth = JS_ToBoolean(*answer);
        // every stops at the first false answer and some at the first true one; if the loop runs
        // out, as it does for an empty array, every gives true and some gives false.
        if (how.walk == Walk::EVERY && !truth) return JS_SetBool(result, false);
        if (how.walk == Walk::SOME && truth) return JS_SetBool(result, true);
        if (how.walk == Walk::MAP) JS_Array_Put(built->obj, *answer, IndexName(i).c_str());
        // The result's current slot count is its next free index, so kept elements are packed:
        // keeping the first and third of 5, 6, 7 stores 5 at 0 and 7 at 1.
        if (how.walk == Walk::FILTER && truth)
            JS_Array_Put(built->obj, *element, IndexName(JS_ElementStorage(built->obj)->m_slotCount).c_str());
    }
    switch (how.walk) {
        case Walk::EVERY: return JS_SetBool(result, true);
        case Walk::SOME: return JS_SetBool(result, false);
        case Walk::FOR_EACH: return JS_SetKind(result, VALUE_UNDEFINED);
        // Hands the new array over without counting a reference. `built` is then set to undefined
        // so that its destructor does not release what `result` now owns.
        default: result.FreePayload(); result = *built; *built = ScriptValue::OfKind(VALUE_UNDEFINED);
    }
}

// Shared body of reduce and reduceRight, which differ only in the starting end and the step. For
// 1, 2, 3 from the right with no initial value, the accumulator starts as 3 and the callback sees
// element 2 at index 1, then element 1 at index 0.
void ReduceElements(ScriptValue& result, CInstance* self, int32_t argc, ScriptValue* args, bool fromRight) {
    const char* name = fromRight ? "reduceRight" : "reduce";
    QxObjectBase* storage = StorageOfThis(self, name);
    QxObjectBase* callback = storage ? CallbackOf(argc, args, name) : nullptr;
    if (!callback) return;
    QxObjectBase* array = JS_Self(self);
    const int64_t length = storage->m_slotCount;
    const int64_t step = fromRight ? -1 : 1;
    int64_t k = fromRight ? length - 1 : 0;
    ScopedValue accumulator;
    if (argc >= 2) {
        accumulator->Assign(args[1]);
    } else {
        // Must precede the slot read below, since k would be 0 or -1 with no slot there. An empty
        // array with an initial value skips the loop and returns that value.
        if (length == 0) return JS_ThrowTypeError("Reduce of empty array with no initial value");
        accumulator->Assign(storage->m_slots[k]);
        // A hole taken as the starting value is handed to the callback as undefined, so the
        // internal unset kind does not reach script.
        if (accumulator->Kind() == VALUE_UNSET) JS_SetKind(*accumulator, VALUE_UNDEFINED);
        k += step;
    }
    // Both bounds are tested because k may run in either direction; the length is the one from
    // before the first callback.
    for (; k >= 0 && k < length; k += step) {
        ScopedValue element;
        if (!StoredElement(array, k, *element)) continue;
        ScriptValue callArgs[4] = {*accumulator, *element, ScriptValue::FromReal(double(k)), JS_ObjectValue(array)};
        ScopedValue answer;
        if (JS_Call(nullptr, *answer, callback, 4, callArgs) == 2) return;
        // Takes its own reference before `answer` is released at the end of the iteration.
        accumulator->Assign(*answer);
    }
    result.Assign(*accumulator);
}

}  // namespace

// Installs the methods on the prototype. The number in each row is the function's declared
// parameter count, not a limit: the routines check argc themselves, and push, for one, accepts any
// number of arguments. The routines declared in JS_Array.h, such as indexOf and unshift, are not
// in this table.
void JS_AddArrayMethods(QxObjectBase* arrayPrototype) {
    static constexpr struct {
        const char* name;
        BuiltinRoutine routine;
        int32_t length;
    } kMethods[] = {
        {"toLocaleString", JS_Array_ToLocaleString, 0}, {"concat", JS_Array_Concat, 1},
        {"join", JS_Array_Join, 0},                     {"pop", JS_Array_Pop, 0},
        {"push", JS_Array_Push, 1},                     {"reverse", JS_Array_Reverse, 0},
        {"shift", JS_Array_Shift, 0},                   {"slice", JS_Array_Slice, 2},
        {"sort", JS_Array_Sort, 1},                     {"splice", JS_Array_Splice, 2},
        {"every", JS_Array_Every, 1},                   {"some", JS_Array_Some, 1},
        {"forEach", JS_Array_ForEach, 1},               {"map", JS_Array_Map, 1},
        {"filter", JS_Array_Filter, 1},                 {"reduce", JS_Array_Reduce, 1},
        {"reduceRight", JS_Array_ReduceRight, 1},
    };
    for (const auto& m : kMethods)
        JS_PutValue(arrayPrototype, m.name, JS_ObjectValue(JS_MakeBuiltinFunction(m.routine, m.length, false)),
                    kMethod);
}

void JS_Array_Construct(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Only a single numeric argument is a length. Any other count is given the undefined kind,
    // which leads to the element path: Array(3) has three holes, while Array(3, 4) holds 3 and 4.
    const uint32_t kind = argc == 1 ? args[0].Kind() : VALUE_UNDEFINED;
    if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64) {
        const double n = kind == VALUE_INT64 ? double(args[0].i64) : JS_NumberOf(args[0]);
        // Written as a negated range test so that NaN fails too; -1, 1.5 and 4294967296 are
        // refused the same way.
        if (!(n >= 0 && n <= 4294967295.0 && n == std::floor(n))) return JS_ThrowRangeError("NoMessage");
        // Beyond what the storage can address the RangeError "Unable to resize array" is thrown.
        JS_NewArrayObject(result, int32_t(std::min(n, double(INT32_MAX))));
        return;
    }
    ScopedValue array;
    // The array starts with argc slots, so the stores below fill existing elements instead of
    // growing the storage.
    if (!JS_NewArrayObject(*array, argc)) return;
    QxObjectBase* storage = JS_ElementStorage(array->obj);
    for (int32_t k = 0; k < argc; ++k) JS_ArrayStoreElement(storage, k, args[k]);
    result.FreePayload();
    result = *array;
    *array = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void JS_Array_Join(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    std::string separator = ",";
    if (argc > 0) {
        ScopedValue text;
        // The separator is converted before the length or any element is read, so script run by
        // this conversion can still affect what is joined.
        const int32_t rc = JS_ToString(*text, args[0]);
        if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError("Array.join : toString on seperator caused exception");
        if (rc != JS_CONVERT_OK) return;
        separator = text->GetText() ? text->GetText() : "";
    }
    Join(result, object, separator, false);
}

void JS_Array_ToLocaleString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    Join(result, object, ",", true);
}

void JS_Array_Pop(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    const int64_t length = LengthOf(object);
    if (length == 0) return JS_SetKind(result, VALUE_UNDEFINED);
    // The element is copied into `result` before the deletion, after which it could no longer be
    // read.
    GetAt(object, length - 1, result);
    if (result.Kind() == VALUE_UNSET) JS_SetKind(result, VALUE_UNDEFINED);
    DeleteAt(object, length - 1);
    PutLength(object, length - 1);
}

void JS_Array_Push(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    int64_t n = LengthOf(object);
    for (int32_t k = 0; k < argc; ++k) PutAt(object, n++, args[k]);
    // Written explicitly because storing elements on an object that is not an Array need not
    // update its "length". With no arguments this still stores the converted length.
    PutLength(object, n);
    JS_SetReal(result, double(n));
}

void JS_Array_Reverse(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    const int64_t length = LengthOf(object);
    // Swaps pairs from both ends inwards. For length 5 it swaps 0 with 4 and 1 with 3, and the
    // middle element 2 stays where it is.
    for (int64_t lower = 0; lower < length / 2; ++lower) {
        const int64_t upper = length - lower - 1;
        // Both presence tests and both reads come before the first write; a write to `lower` would
        // otherwise destroy the value meant for `upper`. If only one side exists, the element and
        // the hole change places.
        const bool lowerExists = Exists(object, lower), upperExists = Exists(object, upper);
        ScopedValue lowerValue, upperValue;
        GetAt(object, lower, *lowerValue);
        GetAt(object, upper, *upperValue);
        if (upperExists) PutAt(object, lower, *upperValue);
        else DeleteAt(object, lower);
        if (lowerExists) PutAt(object, upper, *lowerValue);
        else DeleteAt(object, upper);
    }
    SetObjectResult(result, object);
}

void JS_Array_Shift(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    const int64_t length = LengthOf(object);
    if (length == 0) {
        // Even an empty object gets its "length" written, so one that had none ends up with 0.
        PutLength(object, 0);
        return JS_SetKind(result, VALUE_UNDEFINED);
    }
    ScopedValue first;
    GetAt(object, 0, *first);
    // Ascending order matters, as each target has already been moved or saved. For a, b, c: b goes
    // to 0, c to 1, then index 2 is deleted and the length becomes 2.
    for (int64_t k = 1; k < length; ++k) MoveElement(object, k, k - 1);
    DeleteAt(object, length - 1);
    PutLength(object, length - 1);
    result.Assign(*first);
    if (result.Kind() == VALUE_UNSET) JS_SetKind(result, VALUE_UNDEFINED);
}

void JS_Array_Slice(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    const int64_t length = LengthOf(object);
    // For length 5, slice(-3, -1) gives start 2 and end 4, so elements 2 and 3 become 0 and 1 of
    // the result. A start at or past the end gives an empty array.
    const int64_t start = RelativeIndex(argc > 0 ? Arg_GetInt32(args, 0) : 0, length);
    const int64_t end = argc > 1 ? RelativeIndex(Arg_GetInt32(args, 1), length) : length;
    ScopedValue sliced;
    if (!NewArray(sliced)) return;
    // n advances with k even over a hole, so later elements keep their distance from the start.
    for (int64_t k = start, n = 0; k < end; ++k, ++n) {
        if (!Exists(object, k)) continue;
        ScopedValue value;
        GetAt(object, k, *value);
        DefineResultElement(sliced->obj, n, *value);
    }
    result.FreePayload();
    result = *sliced;
    *sliced = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void JS_Array_Splice(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* object = JS_Self(self);
    if (!object) return JS_ThrowTypeError("NoMessage");
    const int64_t length = LengthOf(object);
    const int64_t start = RelativeIndex(argc > 0 ? Arg_GetInt32(args, 0) : 0, length);
    // The start already lies in 0..length, so the upper bound cannot be negative, which std::clamp
    // requires. With only a start given, the delete count is 0.
    const int64_t deleteCount = std::clamp<int64_t>(argc > 1 ? Arg_GetInt32(args, 1) : 0, 0, length - start);
    const int64_t itemCount = std::max(argc - 2, 0);
    ScopedValue removed;
    if (!NewArray(removed)) return;
    for (int64_t k = 0; k < deleteCount; ++k) {
        if (!Exists(object, start + k)) continue;
        ScopedValue value;
        GetAt(object, start + k, *value);
        DefineResultElement(removed->obj, k, *value);
    }
    if (itemCount < deleteCount) {
        // Closing a gap copies upwards from the start so that no source is overwritten before it
        // is read. Length 5, start 1, 2 deleted, 1 inserted: 3 moves to 2 and 4 to 3, then the
        // loop below deletes index 4.
        for (int64_t k = start; k < length - deleteCount; ++k) MoveElement(object, k + deleteCount, k + itemCount);
        for (int64_t k = length; k > length - deleteCount + itemCount; --k) DeleteAt(object, k - 1);
    } else if (itemCount > deleteCount) {
        // Opening a gap must run from the end downwards for the same reason. Length 4, start 1, 1
        // deleted, 3 inserted: 3 moves to 5, then 2 to 4, which frees 1 to 3 for the new items.
        for (int64_t k = length - deleteCount; k > start; --k)
            MoveElement(object, k + deleteCount - 1, k + itemCount - 1);
    }
    // Items go in only after the tail has moved, since they may land on elements that had to be
    // kept. They begin at args[2], after start and delete count.
    for (int64_t k = 0; k < itemCount; ++k) PutAt(object, start + k, args[k + 2]);
    PutLength(object, length - deleteCount + itemCount);
    result.FreePayload();
    result = *removed;
    *removed = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void JS_Array_Concat(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    ScopedValue joined;
    if (!NewArray(joined)) return;
    QxObjectBase* target = JS_ElementStorage(joined->obj);
    int64_t n = 0;
    // Pass -1 stands for this, so the object itself is joined first by the same code as the
    // arguments.
    for (int32_t k = -1; k < argc; ++k) {
        const ScriptValue item = k < 0 ? JS_ObjectValue(JS_Self(self)) : args[k];
        QxObjectBase* source = item.Kind() == VALUE_OBJECT && item.obj && JS_HasClass(item.obj, "Array")
                                   ? JS_ElementStorage(item.obj)
                                   : nullptr;
        if (source) {
            for (int32_t i = 0; i < source->m_slotCount; ++i) {
                // n does not advance for a hole, so the elements after it close up in the result.
                if (source->m_slots[i].Kind() == VALUE_UNSET) continue;
                if (!JS_ArrayStoreElement(target, n++, source->m_slots[i])) return;
            }
            continue;
        }
        ScopedValue text;
        // Anything that is not an Array is added as a single element holding its text, so the
        // number 5 is stored as "5".
        const int32_t rc = JS_ToString(*text, item);
        if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError("Array.concat : toString on element caused exception");
        if (rc != JS_CONVERT_OK || !JS_ArrayStoreElement(target, n++, *text)) return;
    }
    result.FreePayload();
    result = *joined;
    *joined = ScriptValue::OfKind(VALUE_UNDEFINED);
}

void JS_Array_Sort(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    QxObjectBase* storage = StorageOfThis(self, "sort");
    if (!storage) return;
    // Without arguments the default text order is used; with one, the argument must be a function
    // or CallbackOf has already thrown.
    QxObjectBase* comparefn = argc > 0 ? CallbackOf(argc, args, "sort") : nullptr;
    if (argc > 0 && !comparefn) return;
    // The comparison may run script that resizes the array: the values are sorted apart from the
    // storage and written back afterwards.
    std::vector<ScriptValue> values(size_t(storage->m_slotCount));
    // Assign gives each copy its own reference. The sort then only moves raw values, so each
    // reference is still held exactly once and is released by the loop after the write-back.
    for (size_t k = 0; k < values.size(); ++k) values[k].Assign(storage->m_slots[k]);
    const int32_t rc = values.empty()
                           ? 0
                           : comparefn ? JS_SortRange(values.data(), 0, int32_t(values.size()) - 1,
                                                      JS_ObjectValue(comparefn), JS_SortCompareWithFunction)
                                       : JS_SortRange(values.data(), 0, int32_t(values.size()) - 1,
                                                      ScriptValue::OfKind(VALUE_UNDEFINED), JS_SortCompareDefault);
    if (rc == 0) {
        // The comparison may have resized the array, so the storage is fetched again and only
        // slots that still exist are written. If 5 values were sorted and 3 slots remain, the
        // first 3 are stored.
        storage = JS_ElementStorage(JS_Self(self));
        const size_t count = std::min(values.size(), size_t(storage ? storage->m_slotCount : 0));
        for (size_t k = 0; k < count; ++k) storage->m_slots[k].Assign(values[k]);
    }
    // Runs for every outcome, before any return, because a vector of plain values does not release
    // their references.
    for (ScriptValue& v : values) v.FreePayload();
    // Only a failed conversion or call needs an exception raised here; for JS_SORT_EXCEPTION one
    // is already propagating and `result` stays unset by this routine.
    if (rc == JS_SORT_FAILED) return JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
    if (rc == 0) SetObjectResult(result, JS_Self(self));
}

void JS_Array_Every(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    WalkElements(result, self, argc, args, {Walk::EVERY, "every"});
}
void JS_Array_Some(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    WalkElements(result, self, argc, args, {Walk::SOME, "some"});
}
void JS_Array_ForEach(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    WalkElements(result, self, argc, args, {Walk::FOR_EACH, "forEach"});
}
void JS_Array_Map(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    WalkElements(result, self, argc, args, {Walk::MAP, "map"});
}
void JS_Array_Filter(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    WalkElements(result, self, argc, args, {Walk::FILTER, "filter"});
}
void JS_Array_Reduce(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    ReduceElements(result, self, argc, args, false);
}
void JS_Array_ReduceRight(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    ReduceElements(result, self, argc, args, true);
}
