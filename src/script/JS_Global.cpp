/*
 * Fills the game's global object with the script language's standard objects and implements some
 * of their routines, such as parseInt, parseFloat, the Object constructor and array literals.
 * JS_InitBuiltinObjects runs the steps in a fixed order, and each one stores its prototype in the
 * shared JS_Standard() table, where later steps and later calls read it. Function.prototype comes
 * first because every builtin function links to it; Object.prototype comes after the global object
 * and is then linked into the objects made before it. The engine's own functions, constants and
 * global variables go into a separate names object attached to the global one.
 */
#include "script/JS_Global.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/Code_Constant.h"
#include "core/Object_Base.h"
#include "core/Object_VariableList.h"
#include "core/Variable_BuiltIn.h"
#include "script/JS_Array.h"
#include "script/JS_ArrayMethods.h"
#include "script/JS_CompilerSupport.h"
#include "script/JS_Convert.h"
#include "script/JS_Date.h"
#include "script/JS_ErrorFamily.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_MathNumber.h"
#include "script/JS_NumberText.h"
#include "script/JS_Object.h"
#include "script/JS_ObjectMethods.h"
#include "script/JS_Standard.h"
#include "script/JS_String.h"
#include "script/JS_Utf16.h"

namespace {

// The three flag sets used below: kHidden sets no flag at all, kEnumerable lists a property
// without making it writable or configurable, and kMethod lets scripts replace or delete a
// property without listing it.
constexpr uint32_t kHidden = 0;
constexpr uint32_t kEnumerable = VALUE_FLAG_ENUMERABLE;
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void PutObject(QxObjectBase* on, const char* name, QxObjectBase* value, uint32_t flags) {
    JS_PutValue(on, name, JS_ObjectValue(value), flags);
}

void PutMethod(QxObjectBase* on, const char* name, BuiltinRoutine routine, int32_t length, uint32_t flags) {
    // Made non-constructible, so methods carry no "[[Construct]]" property.
    PutObject(on, name, JS_MakeBuiltinFunction(routine, length, false), flags);
}

// A constructor: its prototype in slot 0 and the prototype's "constructor".
QxObjectBase* MakeConstructor(BuiltinRoutine routine, BuiltinRoutine construct, int32_t length,
                              QxObjectBase* prototype) {
    // `routine` serves a plain call and `construct` serves `new`.
    QxObjectBase* constructor = JS_MakeBuiltinFunction(routine, length, true);
    // JS_MakeBuiltinFunction has just stored JS_CreateObject under this name; a null `construct`
    // keeps that default.
    if (construct) constructor->AddPointerProperty("[[Construct]]", reinterpret_cast<void*>(construct), kHidden);
    // The prototype has to sit in slot 0, where JS_HasInstance looks for it. Here it is a
    // ready-made object, unlike the fresh one JS_MakePrototypeSlot creates.
    ScriptValue* slot = constructor->GetSlot(0);
    slot->FreePayload();
    *slot = JS_ObjectValue(prototype);
    PutObject(prototype, "constructor", constructor, kMethod);
    return constructor;
}

// ---- number text ----

bool IsParseSpace(uint32_t cp) {
    // 160, 8232 and 8233 lie outside ASCII, which is why the skipping goes by code point rather
    // than by char.
    return cp == 9 || cp == 10 || cp == 12 || cp == 13 || cp == 32 || cp == 160 || cp == 8232 || cp == 8233;
}

const char* SkipParseSpace(const char* p) { return JS_SkipCodePoints(p, IsParseSpace); }

// The argument's text, or false after the TypeError (or with an exception propagating).
bool ArgumentText(ScriptValue& text, int32_t argc, ScriptValue* args, const char* failure) {
    // Reads args[0] unchecked, so callers test argc first. Any result other than OK or FAILED
    // means an exception is already propagating, and no second one is thrown over it.
    const int32_t rc = JS_ToString(text, args[0]);
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError(failure);
    return rc == JS_CONVERT_OK;
}

// The cast keeps chars above 127 from turning into negative values. A negative result means the
// char is no digit in this radix.
int32_t DigitValue(char c, int32_t radix) { return JS_RadixDigitValue(uint8_t(c), radix); }

// p[1] is read only after p[0] matched, so an empty string is not read past its terminator.
bool HexPrefix(const char* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

// Parses as far as the digits go and ignores the rest. "-0x1F" with radix 0 gives sign -1, radix
// 16, then 1 * 16 + 15 = 31, so -31; "12px" gives 12.
double ParseIntText(const char* p, int32_t radix) {
    int32_t sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    if (radix != 0 && (radix < 2 || radix > 36)) return kNaN;
    // Radix 0 means choose by prefix. A leading zero alone does not select octal: "010" is 10.
    if (radix == 0) radix = HexPrefix(p) ? 16 : 10;
    // An explicit 16 skips the prefix too. With radix 10, "0x1F" stops at the x and gives 0.
    if (radix == 16 && HexPrefix(p)) p += 2;
    // At least one digit is required after sign and prefix, so "-" and "0x" give NaN rather than
    // 0.
    if (DigitValue(*p, radix) < 0) return kNaN;
    uint32_t value = 0;  // wraps as the 32-bit accumulator does
    for (int32_t digit; (digit = DigitValue(*p, radix)) >= 0; ++p) value = value * uint32_t(radix) + uint32_t(digit);
    // Unsigned arithmetic keeps overflow well defined, modulo 2^32: "4294967297" gives 1 and
    // "2147483648" gives -2147483648.
    return double(int32_t(uint32_t(sign) * value));
}

// The length of the longest decimal number at p: sign, digits, point and fraction, exponent.
size_t DecimalPrefix(const char* p) {
    // `n` is the length accepted so far, while `m` below looks ahead and is copied into `n` only
    // once its part proves valid. For "-.5e3x" n goes 1, 3, 5.
    size_t n = (*p == '+' || *p == '-') ? 1 : 0;
    size_t digits = 0;
    while (p[n] >= '0' && p[n] <= '9') ++n, ++digits;
    if (p[n] == '.') {
        size_t m = n + 1;
        while (p[m] >= '0' && p[m] <= '9') ++m, ++digits;
        // The point counts only with a digit on at least one side: "5." and ".5" both have length
        // 2, a lone "." has 0.
        if (digits) n = m;
    }
    if (!digits) return 0;
    if (p[n] == 'e' || p[n] == 'E') {
        size_t m = n + 1;
        // An exponent without digits is left out, so "1e+" has length 1 and still parses as 1.
        if (p[m] == '+' || p[m] == '-') ++m;
        if (p[m] >= '0' && p[m] <= '9') {
            while (p[m] >= '0' && p[m] <= '9') ++m;
            n = m;
        }
    }
    return n;
}

// ---- the builtin-names object ----

void AddBuiltinFunctions(QxObjectBase* names) {
    const int32_t count = Code_Function_Table().count;
    for (int32_t k = 0; k < count; ++k) {
        // Reset for each entry, so a lookup that fills in nothing is skipped below instead of
        // repeating the previous entry.
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t argCount = 0;
        uint8_t flag = 0;
        Code_Function_GetInfo(k, name, routine, argCount, flag);
        if (!name || !routine) continue;
        QxObjectBase* function = JS_MakeBuiltinFunction(routine, argCount, false);
        PutObject(names, name, function, kEnumerable);
    }
}

void AddConstants(QxObjectBase* names) {
    for (int32_t k = 0; k < Code_Constant_Count(); ++k) {
        const ScriptValue* value = nullptr;
        const char* name = Code_Constant_Entry(k, value);
        // "global" is left out because InitGlobalObject gives that name to the global object
        // itself.
        if (name && value && std::strcmp(name, "global") != 0) JS_PutValue(names, name, *value, kEnumerable);
    }
}

}  // namespace

// Accessor pairs for the builtin variables that are (or are not) global names.
void JS_AddBuiltinAccessors(QxObjectBase* names, bool globals) {
    for (int32_t k = 0; k < Variable_BuiltIn_Count(); ++k) {
        const BuiltinVariable* entry = Variable_BuiltIn_Entry(k);
        // `globals` picks which of the two groups of variables to add; entries without a name are
        // skipped.
        if (!entry || !entry->name || Variable_IsBuiltinGlobalName(entry->name) != globals) continue;
        // A pair rather than a copied value, so each access runs the variable's getter or setter.
        // A null setter leaves that half unset, and JS_CallSetter then ignores writes.
        QxObjectBase* pair =
            JS_NewAccessorPair(reinterpret_cast<void*>(entry->getter), reinterpret_cast<void*>(entry->setter));
        PutObject(names, entry->name, pair, kEnumerable);
    }
}

namespace {

// ---- the steps ----

void InitFunction(QxObjectBase* global) {
    // Function.prototype is itself a callable function returning undefined. It is made before the
    // table entry exists, so it cannot link to itself.
    QxObjectBase* prototype = JS_MakeBuiltinFunction(JS_ReturnUndefined, 0, false);
    // Stored before any method is added, because JS_MakeBuiltinFunction links each new function to
    // this entry.
    JS_Standard().functionPrototype = prototype;
    JS_AddFunctionMethods(prototype);
    // This runner compiles no source text at run time: calling or constructing Function yields
    // undefined.
    PutObject(global, "Function", MakeConstructor(JS_NoOperation, JS_NoOperation, 0, prototype), kHidden);
}

QxObjectBase* InitGlobalObject(QxObjectBase* global) {
    JS_PutValue(global, "undefined", ScriptValue::OfKind(VALUE_UNDEFINED), kHidden);
    JS_PutValue(global, "NaN", ScriptValue::FromReal(kNaN), kHidden);
    JS_PutValue(global, "Infinity", ScriptValue::FromReal(std::numeric_limits<double>::infinity()), kHidden);
    const struct {
        const char* name;
        BuiltinRoutine routine;
    } functions[] = {
        {"isNaN", JS_IsNaN},
        {"isFinite", JS_IsFinite},
        {"parseInt", JS_ParseInt},
        {"parseFloat", JS_ParseFloat},
        {"decodeURI", JS_Unimplemented},
        {"decodeURIComponent", JS_Unimplemented},
        {"encodeURI", JS_Unimplemented},
        {"encodeURIComponent", JS_Unimplemented},
    };
    // The four URI names exist, so scripts can find them, but calling one throws a ReferenceError
    // through JS_Unimplemented.
    for (const auto& f : functions) PutMethod(global, f.name, f.routine, 0, kMethod);
    // On the first run Object.prototype does not exist yet; InitObject sets this link again once
    // it does.
    JS_SetPrototype(global, JS_Standard().objectPrototype);
    global->AddStringProperty("[[Class]]", "Object", kHidden);
    global->AddBoolProperty("[[Extensible]]", true, kHidden);
    // These hooks are stored as untyped pointers, so code that calls them must cast back to the
    // exact signatures.
    global->AddPointerProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_GetOwnPropertyDefault), kHidden);
    global->AddPointerProperty("[[Delete]]", reinterpret_cast<void*>(&JS_Delete), kHidden);
    global->AddPointerProperty("[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault),
                               kHidden);
    QxObjectBase* names = JS_NewObject();
    AddBuiltinFunctions(names);
    AddConstants(names);
    // Only variables with global names are added here.
    JS_AddBuiltinAccessors(names, true);
    PutObject(global, "vn", names, kEnumerable);
    PutObject(global, "global", global, kEnumerable);
    // Written straight to the link field: global leads to names, and names ends the chain with
    // null.
    global->m_pPrototype = names;
    names->m_pPrototype = nullptr;
    return names;
}

void ObjectConstructor(ScriptValue& result, CInstance* function, CInstance* self, int32_t argc, ScriptValue* args) {
    // Undefined and null are treated like a missing argument and give a new plain object.
    if (argc > 0 && args[0].Kind() != VALUE_UNDEFINED && args[0].Kind() != VALUE_NULL) {
        ScriptValue object = ScriptValue::OfKind(VALUE_UNDEFINED);
        // Throws its own error only when the conversion left none pending, so an exception from
        // the conversion is not replaced.
        if (JS_ToObjectForConstructor(object, JS_Self(function), self, argc, args[0]) != 0)
            return JS_ExceptionPending() ? void() : JS_ThrowTypeError("NoMessage");
        result.FreePayload();
        // `object` is a plain value, not a ScopedValue, so its reference passes to the result
        // without a release here.
        result = object;
        return;
    }
    JS_CreateObject(result, function, self, argc, args);
}

// new Object(value): a primitive becomes its wrapper object, an object is the result itself, and
// anything else (no argument too) gives a new plain object.
void ObjectConstruct(ScriptValue& result, CInstance* function, CInstance* self, int32_t argc, ScriptValue* args) {
    switch (argc > 0 ? args[0].Kind() : VALUE_UNDEFINED) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_OBJECT: {
            ScopedValue object;
            if (F_JS_ToObject(*object, args[0]) != JS_CONVERT_OK)
                return JS_ThrowTypeError("Could not convert argument to new Object");
            // Assign rather than a plain copy, because the ScopedValue still releases its own
            // reference on leaving the block.
            result.Assign(*object);
            return;
        }
        default:
            return JS_CreateObject(result, function, self, argc, args);
    }
}

void InitObject(QxObjectBase* global, QxObjectBase* names) {
    JS_StandardObjects& standard = JS_Standard();
    QxObjectBase* prototype = JS_NewObject();  // no Object.prototype yet: its own prototype is null
    // Stored at once, so that objects created from here on can link to it. The methods below
    // already need Function.prototype from InitFunction.
    standard.objectPrototype = prototype;
    PutMethod(prototype, "toString", JS_Object_ToString, 0, kMethod);
    PutMethod(prototype, "valueOf", JS_Object_ValueOf, 0, kMethod);
    PutMethod(prototype, "hasOwnProperty", JS_Object_HasOwnProperty, 0, kMethod);
    PutMethod(prototype, "isPrototypeOf", JS_Object_IsPrototypeOf, 0, kMethod);
    PutMethod(prototype, "propertyIsEnumerable", JS_Object_PropertyIsEnumerable, 0, kMethod);
    QxObjectBase* constructor = MakeConstructor(ObjectConstructor, ObjectConstruct, 1, prototype);
    JS_AddObjectMethods(constructor, prototype);
    PutObject(global, "Object", constructor, kHidden);
    // Made before Object.prototype existed.
    for (QxObjectBase* early : {standard.functionPrototype, global, names}) JS_SetPrototype(early, prototype);
}

void InitArray(QxObjectBase* global) {
    QxObjectBase* prototype = JS_NewObject();
    JS_Standard().arrayPrototype = prototype;
    // Not an array: no element storage, so nothing may take it for one.
    prototype->AddStringProperty("[[Class]]", "[[Array]]", 0);
    JS_AddArrayMethods(prototype);
    PutMethod(prototype, "toString", JS_Array_ToString, 0, kMethod);
    PutMethod(prototype, "unshift", JS_Array_Unshift, 1, kMethod);
    PutMethod(prototype, "indexOf", JS_Array_IndexOf, 1, kMethod);
    PutMethod(prototype, "lastIndexOf", JS_Array_LastIndexOf, 1, kMethod);
    // One routine serves both forms, so Array(3) and new Array(3) do the same thing.
    QxObjectBase* constructor = MakeConstructor(JS_Array_Construct, JS_Array_Construct, 0, prototype);
    PutMethod(constructor, "isArray", JS_Array_IsArray, 0, kHidden);
    PutObject(global, "Array", constructor, kHidden);
}

void InitMath(QxObjectBase* global) {
    // Not made with MakeConstructor: Math is a plain object with neither a call nor a construct
    // routine.
    QxObjectBase* math = JS_NewObject();
    math->AddStringProperty("[[Class]]", "Math", kHidden);
    PutMethod(math, "random", JS_Math_Random, 0, kHidden);
    JS_InstallMath(math);
    PutObject(global, "Math", math, kHidden);
}

void InitBoolean(QxObjectBase* global) {
    QxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "Boolean", kHidden);
    // The prototype is itself a Boolean object with the value false, so it has a primitive value
    // of its own.
    prototype->AddBoolProperty("[[PrimitiveValue]]", false, kHidden);
    JS_Standard().booleanPrototype = prototype;
    JS_InstallBooleanMethods(prototype);
    // Boolean(x) returns a bare boolean, while new Boolean(x) returns a wrapper object.
    PutObject(global, "Boolean", MakeConstructor(JS_Boolean_Call, JS_CreateBooleanObject, 0, prototype), kHidden);
}

void InitErrors(QxObjectBase* global) {
    // Names and routines are indexed by JS_ErrorKind, so both lists must stay in the order of that
    // enum.
    static constexpr const char* kNames[JS_ERROR_KIND_COUNT] = {
        "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"};
    static constexpr BuiltinRoutine kRoutines[JS_ERROR_KIND_COUNT] = {
        JS_ErrorConstructor<JS_ERROR>,           JS_ErrorConstructor<JS_EVAL_ERROR>,
        JS_ErrorConstructor<JS_RANGE_ERROR>,     JS_ErrorConstructor<JS_REFERENCE_ERROR>,
        JS_ErrorConstructor<JS_SYNTAX_ERROR>,    JS_ErrorConstructor<JS_TYPE_ERROR>,
        JS_ErrorConstructor<JS_URI_ERROR>};
    QxObjectBase** prototypes = JS_Standard().errorPrototypes;
    for (int32_t kind = 0; kind < JS_ERROR_KIND_COUNT; ++kind) {
        QxObjectBase* prototype = JS_NewObject();
        // JS_ERROR has to be handled first, since the other kinds link to its prototype. Through
        // that link a TypeError also counts as an instance of Error: JS_HasInstance passes
        // TypeError.prototype and reaches Error.prototype.
        if (kind != JS_ERROR) JS_SetPrototype(prototype, prototypes[JS_ERROR]);
        prototype->AddStringProperty("[[Class]]", "Error", kHidden);
        prototype->AddStringProperty("name", kNames[kind], kMethod);
        prototype->AddStringProperty("message", "", kMethod);
        prototypes[kind] = prototype;
        JS_InstallErrorToString(prototype);
        // Calling an error constructor without `new` runs the same routine, so it builds an error
        // object too.
        PutObject(global, kNames[kind], MakeConstructor(kRoutines[kind], kRoutines[kind], 0, prototype), kHidden);
    }
}

}  // namespace

// Stores the routine under "[[Call_Cpp]]", which JS_Call can run, unlike the accessor functions of
// JS_CreateBuiltinFunction. No prototype object is put in slot 0; MakeConstructor does that for
// constructors.
QxObjectBase* JS_MakeBuiltinFunction(BuiltinRoutine routine, int32_t length, bool constructible) {
    QxObjectBase* function = JS_NewBareObject();
    JS_SetPrototype(function, JS_Standard().functionPrototype);
    function->AddStringProperty("[[Class]]", "Function", kHidden);
    function->AddBoolProperty("[[Extensible]]", true, kHidden);
    function->AddPointerProperty("[[Call_Cpp]]", reinterpret_cast<void*>(routine), kHidden);
    function->AddPointerProperty("[[HasInstance]]", reinterpret_cast<void*>(&JS_HasInstance), kHidden);
    if (constructible)
        function->AddPointerProperty("[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject), kHidden);
    function->AddRealProperty("length", length, kHidden);
    return function;
}

QxObjectBase* JS_MakeConstructor(BuiltinRoutine routine, BuiltinRoutine construct, int32_t length,
                                 QxObjectBase* prototype) {
    return MakeConstructor(routine, construct, length, prototype);
}

void JS_InitBuiltinObjects() {
    QxObjectBase* global = GlobalVariableObject;
    if (!global) return;
    // The steps below add properties to the global object, so it needs a list to hold them.
    if (!global->m_pProperties) global->m_pProperties = new CVariableList;
    JS_Standard().global = global;
    // Has to precede every other step: functions made earlier would miss their Function.prototype
    // link. InitObject in turn needs the names object returned by InitGlobalObject.
    InitFunction(global);
    QxObjectBase* names = InitGlobalObject(global);
    InitObject(global, names);
    InitArray(global);
    JS_InstallString(global);
    InitMath(global);
    InitBoolean(global);
    InitErrors(global);
    JS_InstallNumber(global);
    JS_Date_Install(global);
    JS_InstallRegExp(global);
    JS_InstallJson(global);
}

void JS_Unimplemented(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

void JS_ParseInt(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return JS_SetReal(result, kNaN);
    ScopedValue text;
    if (!ArgumentText(*text, argc, args, "parseInt expects a string as the first argument")) return;
    int32_t radix = 0;
    if (argc > 1) {
        ScopedValue r;
        const int32_t rc = JS_ToInt32(*r, args[1]);
        // The exception is already propagating, so the result is left alone.
        if (rc == JS_CONVERT_EXCEPTION) return;
        // A radix that cannot be converted counts as 0, which chooses by prefix. The converted
        // integer arrives in the value's `real` field.
        radix = rc == JS_CONVERT_OK ? int32_t(r->real) : 0;
    }
    const char* p = text->GetText();
    // Null text is read as empty, which gives NaN.
    JS_SetReal(result, ParseIntText(SkipParseSpace(p ? p : ""), radix));
}

void JS_ParseFloat(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 1) return JS_SetReal(result, kNaN);
    ScopedValue text;
    if (!ArgumentText(*text, argc, args, "parseFloat expects a string as the first argument")) return;
    const char* p = text->GetText();
    p = SkipParseSpace(p ? p : "");
    // Trailing text is ignored: "3.14abc" has a prefix of 4 chars and gives 3.14.
    const size_t n = DecimalPrefix(p);
    if (n == 0) return JS_SetReal(result, kNaN);
    // Only the accepted prefix is copied, because strtod by itself would also take hexadecimal and
    // "inf". "0x10" is cut to "0" and gives 0.
    const double value = std::strtod(std::string(p, n).c_str(), nullptr);  // the process stays in "C"
    // A number too large for a double, such as "1e999", becomes infinity in strtod and is returned
    // as NaN.
    JS_SetReal(result, std::isinf(value) ? kNaN : value);
}

// The arguments are the elements in order; none gives an empty array. If the array cannot be made,
// nothing is stored.
void JS_NewArrayLiteral(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc < 0 || !JS_NewArrayObject(result, argc)) return;
    QxObjectBase* storage = JS_ElementStorage(result.obj);
    for (int32_t k = 0; k < argc; ++k) {
        JS_ArrayStoreElement(storage, k, args[k]);
        // Set after the store, so that the flags are not overwritten by it. Element k lives in
        // slot k of the storage.
        storage->m_slots[k].flags = JS_FLAGS_ALL;
    }
}
