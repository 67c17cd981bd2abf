// JSON text to and from ds maps and lists, for json_encode, json_decode and the secure map files.
//
// Nested maps and lists travel as reals carrying the nested marks: a marked value naming a live
// structure becomes a JSON object or array, and every object or array read becomes a new
// structure stored marked in its holder. Reading follows json-c's nesting limit; writing stops
// at a structure that is already being written (a map that holds itself) and below
// JSON_MAX_WRITE_DEPTH levels, writing null there instead. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Value_Script.h"

struct json_object;
struct ScriptArray;
class CDS_Map;
class CDS_List;

constexpr int32_t JSON_MAX_WRITE_DEPTH = 1000;

// New json-c values (the caller puts them); null, which json-c writes as null, for kinds without
// a JSON form.
json_object* Json_FromValue(const ScriptValue& value);
json_object* Json_FromArray(const ScriptArray* array);  // every element, row after row
json_object* Json_FromMap(const CDS_Map& map);
json_object* Json_FromList(const CDS_List& list);

// A scalar JSON value as a script value: booleans and numbers as reals, strings as strings, null
// as undefined. `out` holds nothing on entry.
void Json_ToValue(json_object* json, ScriptValue& out);

// Each member of `object` added to `map` (null members left out); a key already there keeps its
// first value.
void Json_ObjectToMap(json_object* object, CDS_Map& map);
// Each element of `array` appended to `list` (null elements as real 0).
void Json_ArrayToList(json_object* array, CDS_List& list);
// New structures from the pools, filled as above; their indices.
int32_t Json_CreateMapFromObject(json_object* object);
int32_t Json_ArrayToListNew(json_object* array);

// The JSON text of map `mapIndex` in json-c's spaced form ({ "a": 1.000000 }); false, and the
// text left alone, when the index names no map.
bool Json_EncodeMap(int32_t mapIndex, std::string& text);
// Parses `text`, which must hold an object. With index < 0 the members go into a new map whose
// index is returned; otherwise into the map of that index, and the result is -1. -1 when the
// text does not parse or the map does not exist.
int32_t Json_DecodeToMap(std::string_view text, int32_t index);

// json_decode of a text: an object text as it is, anything else wrapped as the member "default"
// of a new map (an array text as an array, any other text as a string). The wrapper is built as
// a JSON value, never by pasting text into JSON, so no text can add members of its own. The new
// map's index, or -1.
int32_t Json_DecodeText(const char* text);
// json_decode of a number: a map whose "default" holds its text with two decimals.
int32_t Json_DecodeNumber(double number);
