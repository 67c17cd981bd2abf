/*
 * Translates between script values and json-c trees, and between those trees and text. Writing
 * starts with a fresh JsonWriter and goes through FromValue, which hands maps, lists and arrays to
 * functions that call it again for their contents. Reading goes through Json_ObjectToMap and
 * Json_ArrayToList, where ToStored builds a new pool structure for a nested object or array and
 * fills it by the same two functions. The encode and decode calls hold the tree's root in a
 * JsonPtr, so the tree is released when they return.
 */
#include "data/Json_Convert.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Format_Number.h"
#include "core/Value_Convert.h"
#include "data/DS_List.h"
#include "data/DS_Map.h"
#include "data/DS_Pool.h"

namespace {
// The structures being written, outermost first: reaching one of them again would never end.
struct JsonWriter {
    std::vector<const void*> path;
};

// Marks a structure as being written for the life of the guard; `entered` is false (and nothing
// is marked) for a structure already on the path or one too deep.
class WriteGuard {
public:
    WriteGuard(JsonWriter& writer, const void* structure) : writer_(writer) {
        bool onPath = std::find(writer.path.begin(), writer.path.end(), structure) != writer.path.end();
        // The path has one entry for each structure around this one, so at 1000 entries the next
        // is refused. Only ancestors count: a list held twice by the same map is written twice,
        // because its first guard has gone by then.
        entered = !onPath && int32_t(writer.path.size()) < JSON_MAX_WRITE_DEPTH;
        if (entered) writer.path.push_back(structure);
    }
    ~WriteGuard() {
        // A refused guard added nothing, so popping here would remove the entry of a structure
        // still being written.
        if (entered) writer_.path.pop_back();
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;
    bool entered;

private:
    JsonWriter& writer_;
};

struct JsonPut {
    // Drops one reference; json-c frees the value, and the children it holds, when the last one is
    // gone.
    void operator()(json_object* j) const { json_object_put(j); }
};
using JsonPtr = std::unique_ptr<json_object, JsonPut>;

json_object* FromValue(const ScriptValue& value, JsonWriter& writer);

// Finite doubles keep the six-decimal text of "%lf"; the others are written as json-c writes
// them (NaN, Infinity, -Infinity), which its reader takes back.
json_object* Double(double d) {
    if (!std::isfinite(d)) return json_object_new_double(d);
    // json-c keeps its own copy of the text, so the temporary may go. Digits past the sixth
    // decimal are lost: 0.1234567 is written as 0.123457.
    return json_object_new_double_s(d, Format_Fixed(d, 6).c_str());
}

json_object* FromMap(const CDS_Map& map, JsonWriter& writer) {
    WriteGuard guard(writer, &map);
    if (!guard.entered) return nullptr;
    json_object* object = json_object_new_object();
    for (const DS_MapNode* node = map.First(); node; node = map.Next(node)) {
        const ScriptValue& key = node->value.key;
        std::string name;
        if (key.Kind() == VALUE_STRING) {
            const char* text = key.GetText();
            name = text ? text : "";
        } else if (key.Kind() == VALUE_REAL) {
            name = std::to_string(Value_RealToInt32(key.real));
        } else {
            continue;  // no member name fits other kinds of key
        }
        // The object takes over the reference to the new value, and a null pointer is stored as
        // JSON null. Adding a name again replaces its value, so when a map holds both the real 1
        // and the string "1", the one visited later is kept.
        json_object_object_add(object, name.c_str(), FromValue(node->value.value, writer));
    }
    return object;
}

json_object* FromList(const CDS_List& list, JsonWriter& writer) {
    WriteGuard guard(writer, &list);
    if (!guard.entered) return nullptr;
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < list.Size(); ++i) json_object_array_add(array, FromValue(*list.GetItem(i), writer));
    return array;
}

json_object* FromArray(const ScriptArray* array, JsonWriter& writer) {
    WriteGuard guard(writer, array);
    if (!guard.entered) return nullptr;
    json_object* out = json_object_new_array();
    // Rows are joined without a trace of where each ended: {1, 2} and {3} become [1, 2, 3]. A null
    // array skips the loop and gives an empty JSON array.
    for (int32_t r = 0; array && r < array->rowCount; ++r) {
        const ScriptArrayRow& row = array->rows[r];
        for (int32_t i = 0; i < row.length; ++i) json_object_array_add(out, FromValue(row.items[i], writer));
    }
    return out;
}

json_object* FromNested(int32_t kind, int32_t index, JsonWriter& writer) {
    // Any kind other than DS_TYPE_MAP is looked up as a list; an index without a structure becomes
    // null.
    if (kind == DS_TYPE_MAP) {
        const CDS_Map* map = g_DS.maps.Get(index);
        return map ? FromMap(*map, writer) : nullptr;
    }
    const CDS_List* list = g_DS.lists.Get(index);
    return list ? FromList(*list, writer) : nullptr;
}

json_object* FromValue(const ScriptValue& value, JsonWriter& writer) {
    int32_t index = -1;
    // This has to come before the switch, which has no case for the nested marks and would write
    // null for them.
    if (int32_t kind = DS_NestedKind(value, index)) return FromNested(kind, index, writer);
    switch (value.kind) {
        case VALUE_REAL: return Double(value.real);
        case VALUE_STRING: {
            const char* text = value.GetText();
            return json_object_new_string(text ? text : "");
        }
        case VALUE_ARRAY: return FromArray(value.arr, writer);
        case VALUE_PTR: return json_object_new_string(Format_Printf("%p", value.ptr).c_str());
        // Undefined does not survive a round trip: it is written as {}, which reads back as an
        // empty map.
        case VALUE_UNDEFINED: return json_object_new_object();
        case VALUE_INT32: return json_object_new_int(value.i32);
        // Only the low 32 bits are kept, so 4294967301 is written as 5.
        case VALUE_INT64: return json_object_new_int(int32_t(uint32_t(uint64_t(value.i64))));
        case VALUE_BOOL: return json_object_new_boolean(value.real != 0.0);
        default: return nullptr;
    }
}

// A member or element as it is stored in its holder: objects and arrays become new structures,
// held as marked reals.
ScriptValue ToStored(json_object* json) {
    ScriptValue value;
    switch (json_object_get_type(json)) {
        case json_type_object:
            value = ScriptValue::FromReal(Json_CreateMapFromObject(json));
            // The real holds the pool index; changing the kind afterwards is what lets the writer
            // tell it from a plain number.
            value.kind = VALUE_MARK_MAP;
            break;
        case json_type_array:
            value = ScriptValue::FromReal(Json_ArrayToListNew(json));
            value.kind = VALUE_MARK_LIST;
            break;
        default: Json_ToValue(json, value); break;
    }
    return value;
}

// Parses a whole text as exactly one JSON value (white space around it allowed); null otherwise.
JsonPtr ParseWhole(std::string_view text) {
    json_tokener* tokener = json_tokener_new();
    if (!tokener) return nullptr;
    JsonPtr parsed(json_tokener_parse_ex(tokener, text.data(), int(text.size())));
    // The parser may stop after the first complete value and still report success, so the end
    // position is compared as well. For "[1] [2]" it stops at 4 of 7 characters and the text is
    // refused. Both values must be read before the tokener is freed.
    bool whole = parsed && json_tokener_get_error(tokener) == json_tokener_success &&
                 json_tokener_get_parse_end(tokener) == text.size();
    json_tokener_free(tokener);
    return whole ? std::move(parsed) : nullptr;
}

// The text read as the body of a JSON string, escapes and all, as it would read between the
// quotes of { "default" : "<text>" }; null when it is not exactly one string body.
JsonPtr StringBody(std::string_view text) {
    // The parser takes its length as an int, and two quotes are about to be added.
    if (text.size() > size_t(INT32_MAX) - 2) return nullptr;
    // A bare quote in the text ends the string early, so a"b leaves characters over and gives
    // null, while a backslash followed by n becomes a line feed.
    JsonPtr parsed = ParseWhole("\"" + std::string(text) + "\"");
    return (parsed && json_object_is_type(parsed.get(), json_type_string)) ? std::move(parsed) : nullptr;
}

int32_t WrapAsDefault(JsonPtr value) {
    // Callers pass parse results straight in, so a failed parse turns into -1 here.
    if (!value) return -1;
    JsonPtr object(json_object_new_object());
    // release() hands the only reference to the wrapper, which then frees the value along with
    // itself.
    json_object_object_add(object.get(), "default", value.release());
    return Json_CreateMapFromObject(object.get());
}

// The cast matters for bytes above 127: where char is signed they are negative, and std::isspace
// is undefined for those.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

json_object* Json_FromValue(const ScriptValue& value) {
    JsonWriter writer;
    return FromValue(value, writer);
}

json_object* Json_FromArray(const ScriptArray* array) {
    JsonWriter writer;
    return FromArray(array, writer);
}

json_object* Json_FromMap(const CDS_Map& map) {
    JsonWriter writer;
    return FromMap(map, writer);
}

json_object* Json_FromList(const CDS_List& list) {
    JsonWriter writer;
    return FromList(list, writer);
}

void Json_ToValue(json_object* json, ScriptValue& out) {
    switch (json_object_get_type(json)) {
        case json_type_boolean: out = ScriptValue::FromReal(json_object_get_boolean(json) ? 1.0 : 0.0); break;
        case json_type_double:
        // Integers become doubles, so those beyond 2^53 may be rounded: 9007199254740993 reads as
        // 9007199254740992.
        case json_type_int: out = ScriptValue::FromReal(json_object_get_double(json)); break;
        case json_type_string: out.InitString(json_object_get_string(json)); break;
        default: out = ScriptValue::OfKind(VALUE_UNDEFINED); break;
    }
}

void Json_ObjectToMap(json_object* object, CDS_Map& map) {
    json_object_object_foreach(object, key, member) {
        if (!member) continue;
        ScopedValue name;
        name->InitString(key);
        // Nested structures are built before it is known whether the key is free, hence the sweep
        // when Add refuses. json-c keeps one member per name, so clashes arise when the map
        // already had entries, as it can in Json_DecodeToMap.
        ScopedValue value(ToStored(member));
        // A key already present keeps its first value; a structure made for the second is dropped.
        if (!map.Add(*name, *value)) DS_SweepScope(nullptr).Sweep(*value);
    }
}

void Json_ArrayToList(json_object* array, CDS_List& list) {
    size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        // Putting 0 for null keeps later elements at their index: [5, null, 7] still has 7 at
        // position 2.
        ScopedValue value(element ? ToStored(element) : ScriptValue::FromReal(0));
        list.Add(*value);
    }
}

int32_t Json_CreateMapFromObject(json_object* object) {
    auto* map = new CDS_Map();
    // The map takes its pool slot before it is filled, and so before the structures nested in it
    // take theirs.
    int32_t index = g_DS.maps.Put(map);
    Json_ObjectToMap(object, *map);
    return index;
}

int32_t Json_ArrayToListNew(json_object* array) {
    auto* list = new CDS_List();
    int32_t index = g_DS.lists.Put(list);
    Json_ArrayToList(array, *list);
    return index;
}

bool Json_EncodeMap(int32_t mapIndex, std::string& text) {
    const CDS_Map* map = DS_GetMap(mapIndex);
    if (!map) return false;
    JsonPtr object(Json_FromMap(*map));
    // The returned text belongs to the JSON object, so it is copied into the string while the
    // object is still alive.
    text = json_object_to_json_string_ext(object.get(), JSON_C_TO_STRING_SPACED);
    return true;
}

int32_t Json_DecodeToMap(std::string_view text, int32_t index) {
    CDS_Map* existing = index >= 0 ? DS_GetMap(index) : nullptr;
    if (index >= 0 && !existing) return -1;
    JsonPtr parsed(json_tokener_parse(std::string(text).c_str()));
    if (!parsed || !json_object_is_type(parsed.get(), json_type_object)) return -1;
    if (!existing) return Json_CreateMapFromObject(parsed.get());
    Json_ObjectToMap(parsed.get(), *existing);
    // Success also gives -1 here, so the result alone does not tell a filled map from a failure.
    return -1;
}

int32_t Json_DecodeText(const char* text) {
    std::string_view all = text ? text : "";
    auto first = std::find_if_not(all.begin(), all.end(), IsSpace);
    auto last = std::find_if_not(all.rbegin(), all.rend(), IsSpace);
    // The trimmed ends only choose the branch; the parsers get the untrimmed text, so a plain " hi
    // " keeps its spaces.
    char head = first == all.end() ? '\0' : *first;
    char tail = last == all.rend() ? '\0' : *last;
    if (head == '{' && tail == '}') {
        JsonPtr parsed(json_tokener_parse(all.data()));
        if (parsed && json_object_is_type(parsed.get(), json_type_object)) return Json_CreateMapFromObject(parsed.get());
        // Braces alone do not make an object: {abc} fails to parse and is kept as the string
        // "{abc}". With a bare quote inside, as in {"a":}, the string reading fails too and the
        // result is -1.
        return WrapAsDefault(StringBody(all));
    }
    // A bracketed text that does not parse gives -1; it has no fallback to a string.
    if (head == '[' && tail == ']') return WrapAsDefault(ParseWhole(all));
    return WrapAsDefault(StringBody(all));
}

int32_t Json_DecodeNumber(double number) {
    // The member is a string, not a number: 2.5 is stored as "2.50".
    return WrapAsDefault(JsonPtr(json_object_new_string(Format_Fixed(number, 2).c_str())));
}
