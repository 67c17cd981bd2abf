/*
 * Supplies built-in routines and puts them on the prototypes and the global object. The error
 * toString reads name and message through the ordinary property lookup, so script code may run and
 * throw in between. JSON.parse turns its argument into text, has json-c build a tree from it, and
 * converts that tree into script values. The RegExp and JSON installers build their objects first
 * and attach them to the global object last.
 */
#include "script/JS_ErrorFamily.h"

#include <json-c/json.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Global.h"
#include "script/JS_JsonBridge.h"
#include "script/JS_Object.h"

namespace {

// With no flag set, scripts can neither overwrite nor reconfigure the property; kMethod permits
// both.
constexpr uint32_t kHidden = 0;
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

void PutFunction(QxObjectBase* on, const char* name, BuiltinRoutine routine, int32_t length, uint32_t flags) {
    JS_PutValue(on, name, JS_ObjectValue(JS_MakeBuiltinFunction(routine, length, false)), flags);
}

// The text of a property read by [[Get]]; false with an exception propagating.
bool PropertyText(QxObjectBase* object, const char* name, std::string& out) {
    ScopedValue value(ScriptValue::OfKind(VALUE_UNDEFINED));
    JS_GetValue(object, *value, name);
    // A getter may have thrown during the lookup, and the pending flag is the only sign of it
    // checked here.
    if (JS_ExceptionPending()) return false;
    ScopedValue text;
    const int32_t rc = JS_ToString(*text, *value);
    // A plain failure has thrown nothing yet, so the TypeError is raised here. That way false
    // tells the caller an exception was raised and it need only return.
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError("NoMessage");
    if (rc != JS_CONVERT_OK) return false;
    out = text->GetText() ? text->GetText() : "";
    return true;
}

}  // namespace

void JS_Error_ToString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    QxObjectBase* object = JS_Self(self);
    if (!object || !JS_HasClass(object, "Error")) return JS_ThrowTypeError("NoMessage");
    std::string name, message;
    // The name is read first, and if that throws the message is not read.
    if (!PropertyText(object, "name", name) || !PropertyText(object, "message", message)) return;
    // "TypeError" with "bad" gives "TypeError: bad"; with an empty message it gives "TypeError"
    // alone, without the colon.
    const std::string text = name.empty() ? message : message.empty() ? name : name + ": " + message;
    result.SetString(text.c_str());
}

void JS_InstallErrorToString(QxObjectBase* prototype) {
    PutFunction(prototype, "toString", JS_Error_ToString, 0, kHidden);
}

void JS_InstallRegExp(QxObjectBase* global) {
    QxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "RegExp", kHidden);
    for (const char* name : {"toString", "exec", "test"}) PutFunction(prototype, name, JS_Unimplemented, 0, kMethod);
    QxObjectBase* constructor = JS_MakeConstructor(JS_Unimplemented, JS_Unimplemented, 0, prototype);
    JS_PutValue(global, "RegExp", JS_ObjectValue(constructor), kHidden);
}

namespace {

bool OnlyWhiteSpace(const char* text) {
    // The loop must stop before the NUL, because strchr would find the terminator in the set. An
    // empty rest counts as white space.
    for (; *text; ++text)
        if (!std::strchr(" \t\r\n", *text)) return false;
    return true;
}

}  // namespace

void JS_JSON_Parse(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScopedValue text;
    const ScriptValue undefined = ScriptValue::OfKind(VALUE_UNDEFINED);
    // A call without arguments parses the text of undefined, which is not JSON and ends in a
    // SyntaxError.
    const int32_t rc = JS_ToString(*text, argc > 0 ? args[0] : undefined);
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
    if (rc != JS_CONVERT_OK) return;
    const char* source = text->GetText() ? text->GetText() : "";
    const size_t length = std::strlen(source);
    // The parser takes an int length and one more byte for the NUL, so the length must stay below
    // INT_MAX. A longer text and a failed allocation both leave the tokener null.
    json_tokener* tokener = length < size_t(INT_MAX) ? json_tokener_new() : nullptr;
    if (!tokener) return JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    // The terminating NUL goes in too: it ends a number or literal that closes the text ("3",
    // "true"), which the tokener would otherwise wait to see continued.
    json_object* parsed = json_tokener_parse_ex(tokener, source, int(length) + 1);
    const size_t end = json_tokener_get_parse_end(tokener);
    // The tokener's error decides, not a null tree: the text "null" parses well and also gives a
    // null pointer. Both facts must be read before the tokener is freed.
    const bool failed = json_tokener_get_error(tokener) != json_tokener_success;
    json_tokener_free(tokener);
    // Trailing white space after a whole value is no error.
    if (end < length && (failed || !OnlyWhiteSpace(source + end))) {
        json_object_put(parsed);
        char message[96];
        std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                      int(end));
        return JS_ThrowSyntaxError(message);
    }
    // Reached when the parser used up the text without completing a value, as with "[1"; there is
    // no odd character to point at.
    if (failed) {
        json_object_put(parsed);
        return JS_ThrowSyntaxError("JSON.parse - error parsing input data");
    }
    // The tree is released right after this, so the conversion has to come first.
    JS_ValueFromJson(parsed, result);
    json_object_put(parsed);
}

void JS_InstallJson(QxObjectBase* global) {
    QxObjectBase* json = JS_NewObject();
    PutFunction(json, "parse", JS_JSON_Parse, 0, kMethod);
    PutFunction(json, "stringify", JS_JSON_Stringify, 0, kMethod);
    JS_PutValue(global, "JSON", JS_ObjectValue(json), kHidden);
}
