// The value encoding of the ds text forms and the pieces every kind's form is built from.
//
// A form is a little-endian byte stream (header number, counts, values) written out as upper-case
// hexadecimal digits. Texts come from scripts and therefore from outside: every count is checked
// against the bytes that follow it and against one budget for the whole text, array nesting is
// bounded, and marks (which would give the structure ownership of whatever holds that index) are
// never taken from a text.
#pragma once
#include <cstdint>
#include <string>

#include "core/Stream_Memory.h"
#include "core/Value_Script.h"
#include "data/DS_Pool.h"

// Header numbers: the current one of each kind; the older one is one less.
enum : int32_t {
    DS_HEADER_STACK = 102,
    DS_HEADER_QUEUE = 202,
    DS_HEADER_LIST = 302,
    DS_HEADER_MAP = 402,
    DS_HEADER_PRIORITY = 502,
    DS_HEADER_GRID = 602,
};

enum DS_ReadMode : int32_t {
    DS_READ_CURRENT = 0,
    DS_READ_LEGACY = 1,  // a double and a string for every value
    DS_READ_OLD = 2,     // the older headers
};

// Arrays nest at most this deep in a text; deeper ones are written as undefined.
constexpr int32_t DS_TEXT_MAX_DEPTH = 64;
// The least bytes any value takes in a text (its kind word): the bound for every count.
constexpr int64_t DS_TEXT_MIN_VALUE_BYTES = 4;

void DS_WriteValue(CStream& out, const ScriptValue& value);

// The stream's bytes as the text form.
std::string DS_StreamText(const CStream& out);

// One text being read: its bytes, the reading mode its header and the legacy flag select, and
// the bytes that counts may still claim. Every item a count claims takes at least its share of
// the text (its kind or length word), so the claims of one whole read, nested arrays included,
// never exceed the text's length; what a read allocates stays proportional to the text.
struct DS_TextReader {
    CStream in;
    DS_ReadMode mode = DS_READ_CURRENT;
    int64_t unclaimed = 0;
};

// Opens a text form: the bytes of its hex digits, position after the header, the whole rest as
// the budget. False when the header is neither `currentHeader` nor the one before it.
bool DS_OpenText(DS_TextReader& text, const char* hex, int32_t currentHeader, bool legacy);

// Claims `count` items of at least `bytesEach` bytes: they must fit in what is left of the text
// and in its budget, and their block within DS_MAX_SLOTS.
bool DS_ClaimItems(DS_TextReader& text, int64_t count, int64_t bytesEach = DS_TEXT_MIN_VALUE_BYTES);
// An int32 count read from the text and claimed as above.
bool DS_ReadCount(DS_TextReader& text, int32_t& count, int64_t bytesEach = DS_TEXT_MIN_VALUE_BYTES);
// Reads one value into `value`, which holds nothing. False when the text ends inside the value or
// a count inside it cannot be claimed; `value` is then undefined.
bool DS_ReadValue(ScriptValue& value, DS_TextReader& text);
// Reads `count` values into `items` (count slots holding nothing); on failure every slot read so
// far is released and all of them are undefined.
bool DS_ReadValues(ScriptValue* items, int32_t count, DS_TextReader& text);
// Releases `count` values and frees the block (the failure path of the readers).
void DS_FreeValues(ScriptValue* items, int32_t count);
// A block for `count` values, each real 0 (null for 0).
ScriptValue* DS_AllocValues(int32_t count);

// Moves `from` bitwise into `to` (which holds nothing), handing over an array's ownership.
void DS_MoveValue(ScriptValue& to, ScriptValue& from);
