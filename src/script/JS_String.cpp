/*
 * Builds the String constructor and its prototype and implements their routines. Apart from
 * toString and valueOf, the prototype methods written here turn the receiver into text through
 * ThisText, convert their arguments, and work on the bytes or on a C_UTF16String copy. When a text
 * conversion fails they return early, with the exception propagating and the result not set.
 * String objects keep their text in "[[PrimitiveValue]]", from which JS_String_GetOwnProperty
 * makes the character for an index. JS_InstallString creates the objects and records the prototype
 * and constructor in JS_Standard().
 */
#include "script/JS_String.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Object_Base.h"
#include "script/JS_Convert.h"
#include "script/JS_Exception.h"
#include "script/JS_Function.h"
#include "script/JS_Global.h"
#include "script/JS_NumberText.h"
#include "script/JS_Object.h"
#include "script/JS_Standard.h"
#include "script/JS_Utf16.h"

namespace {

constexpr uint32_t kHidden = 0;
// The enumerable flag is left out, unlike in JS_String_GetOwnProperty, which gives characters that
// flag alone.
constexpr uint32_t kMethod = VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE;

// The value made here is not scoped: Replace and Split call FreePayload on theirs when done.
ScriptValue TextValue(const std::string& text) {
    ScriptValue v = ScriptValue::OfKind(VALUE_UNDEFINED);
    v.InitString(text.c_str());
    return v;
}

void SetText(ScriptValue& result, const std::string& text) { result.SetString(text.c_str()); }

// ToString of a value; false with an exception propagating (a failed conversion throws a
// TypeError with `failure` first).
bool TextOf(const ScriptValue& value, std::string& out, const char* failure = "NoMessage") {
    ScopedValue text;
    const int32_t rc = JS_ToString(*text, value);
    if (rc == JS_CONVERT_FAILED) JS_ThrowTypeError(failure);
    if (rc != JS_CONVERT_OK) return false;
    out = text->GetText() ? text->GetText() : "";
    return true;
}

// The receiver goes through ToString like an argument, so the methods also work when called on an
// object that is not a String.
bool ThisText(CInstance* self, std::string& out) { return TextOf(JS_ObjectValue(JS_Self(self)), out); }

// Argument k's text; an absent argument converts as undefined.
bool ArgText(int32_t argc, ScriptValue* args, int32_t k, std::string& out) {
    return TextOf(k < argc ? args[k] : ScriptValue::OfKind(VALUE_UNDEFINED), out);
}

double ArgInteger(int32_t argc, ScriptValue* args, int32_t k) {
    return k < argc ? JS_ToInteger(args[k]) : 0;
}

// An explicit undefined counts as absent here, which lets Slice and Substring take the end of the
// text for it.
bool Absent(int32_t argc, ScriptValue* args, int32_t k) { return k >= argc || args[k].Kind() == VALUE_UNDEFINED; }

// The comparison is done in double and the cast comes last, so infinities and values beyond 32
// bits land on a bound instead of overflowing the conversion.
int32_t Clamp(double value, int32_t low, int32_t high) {
    return int32_t(std::max(double(low), std::min(double(high), value)));
}

std::string UnitsText(const C_UTF16String& s, int32_t start, int32_t end) {
    if (end <= start) return "";
    ScopedValue out;
    JS_Utf16ToUtf8(*out, s, start, end - start);
    return out->GetText() ? out->GetText() : "";
}

// The range test is on the double, before the cast to an index. A position on one half of a
// surrogate pair gives that half alone, which JS_CodeUnitsToString writes out because it is the
// last unit.
std::string UnitAt(const C_UTF16String& s, double position) {
    if (position < 0 || position >= s.count) return "";
    const uint16_t unit = s.units[int32_t(position)];
    return JS_CodeUnitsToString(&unit, 1);
}

// ---- methods ----

void StringToString(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    static const JS_Name kPrimitiveValue("[[PrimitiveValue]]");
    QxObjectBase* object = JS_Self(self);
    // The receiver is not converted here: it must be an object of class "String" with a stored
    // primitive value, else a TypeError is thrown.
    const ScriptValue* stored = object && JS_HasClass(object, "String") ? JS_OwnNamed(object, kPrimitiveValue) : nullptr;
    if (!stored) return JS_ThrowTypeError("NoMessage");
    // The old payload is released and the kind reset, so that Assign starts from a value that
    // holds nothing.
    result.FreePayload();
    result = ScriptValue::OfKind(VALUE_UNDEFINED);
    result.Assign(*stored);
}

void CharAt(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    if (!ThisText(self, s)) return;
    SetText(result, UnitAt(C_UTF16String(s.c_str()), ArgInteger(argc, args, 0)));
}

void CharCodeAt(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    if (!ThisText(self, s)) return;
    const double position = ArgInteger(argc, args, 0);
    // The byte count is an upper bound for the unit count, so the test keeps the cast in range
    // without decoding the text. A position between the two counts is left to JS_CharCodeAtText:
    // "é" has 2 bytes and 1 unit, so position 1 passes the test and comes back as 0.
    JS_SetReal(result, position >= 0 && position < double(s.size()) ? JS_CharCodeAtText(s.c_str(), s.size(), int32_t(position)) : 0);
}

void Concat(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    if (!ThisText(self, s)) return;
    // Each argument goes through ToString: numbers and objects have no stored text to append.
    for (int32_t k = 0; k < argc; ++k) {
        std::string part;
        if (!TextOf(args[k], part)) return;
        s += part;
    }
    SetText(result, s);
}

void IndexOf(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s, t;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, t)) return;
    const C_UTF16String text(s.c_str()), needle(t.c_str());
    // Clamping to the unit count also settles the empty needle, which is found at the start
    // position itself: looking for "" in "abc" from 9 gives 3.
    const int32_t start = Clamp(argc < 2 ? 0 : JS_ToInteger(args[1]), 0, text.count);
    JS_SetReal(result, text.IndexOf(needle, start));
}

void LastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s, t;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, t)) return;
    const C_UTF16String text(s.c_str()), needle(t.c_str());
    int32_t found = -1;
    // A needle longer than the text is ruled out first; this keeps the upper bound below from
    // going negative and the comparison inside the buffer.
    if (needle.count <= text.count) {
        const double position = argc < 2 ? text.count : JS_ToInteger(args[1]);
        // The scan runs backwards from the last place where the needle still fits. For "bc" in
        // "abcabc" that is 4, which matches at once; with position 3 it tries 3 and 2 and finds 1.
        for (int32_t k = Clamp(position, 0, text.count - needle.count); k >= 0 && found < 0; --k) {
            if (std::equal(needle.units, needle.units + needle.count, text.units + k)) found = k;
        }
    }
    JS_SetReal(result, found);
}

void LocaleCompare(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s, that;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, that)) return;
    // For well-formed UTF-8 the byte order is also the code point order, so "Z" sorts before "a"
    // whatever the language.
    const int32_t order = std::strcmp(s.c_str(), that.c_str());  // compares unsigned bytes
    JS_SetReal(result, order < 0 ? -1 : order > 0 ? 1 : 0);
}

void Slice(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    if (!ThisText(self, s)) return;
    const C_UTF16String text(s.c_str());
    const double length = text.count;
    const double start = ArgInteger(argc, args, 0);
    const double end = Absent(argc, args, 1) ? length : JS_ToInteger(args[1]);
    // A negative bound counts from the end, and one still negative after that becomes 0. For
    // "hello" the bounds -3 and -1 become 2 and 4, giving "ll". Bounds that cross are not swapped:
    // UnitsText returns "" for them.
    const int32_t from = Clamp(start < 0 ? length + start : start, 0, text.count);
    const int32_t to = Clamp(end < 0 ? length + end : end, 0, text.count);
    SetText(result, UnitsText(text, from, to));
}

void Substring(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    if (!ThisText(self, s)) return;
    const C_UTF16String text(s.c_str());
    const int32_t start = Clamp(ArgInteger(argc, args, 0), 0, text.count);
    const int32_t end = Absent(argc, args, 1) ? text.count : Clamp(JS_ToInteger(args[1]), 0, text.count);
    // Unlike in Slice, negative bounds become 0 and crossed bounds are swapped: for "hello", 4 and
    // -1 become 4 and 0, which gives "hell".
    SetText(result, UnitsText(text, std::min(start, end), std::max(start, end)));
}

bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// Maps each code point one to one; code points beyond Unicode stay as they are. ASCII maps within
// ASCII, letters only, so an all-ASCII text is mapped byte by byte.
std::string MapCase(const std::string& s, bool upper) {
    if (IsAscii(s)) {
        std::string out = s;
        const char from = upper ? 'a' : 'A', to = upper ? 'A' : 'a';
        for (char& c : out)
            if (c >= from && c <= from + 25) c = char(c - from + to);
        return out;
    }
    // The result is built by appending, since a mapped character can take a different number of
    // bytes: U+0131 has two, its upper case "I" one.
    std::string out;
    Utf8Reader reader;
    reader.Init(s.c_str());
    for (uint32_t cp; (cp = reader.Next()) != 0;) {
        // The four-byte form can decode to values up to 0x1FFFFF, so the range is checked before
        // utf8proc is asked.
        if (cp <= 0x10FFFF) cp = uint32_t(upper ? utf8proc_toupper(utf8proc_int32_t(cp)) : utf8proc_tolower(utf8proc_int32_t(cp)));
        char bytes[4];
        out.append(bytes, size_t(JS_EncodeUtf8(cp, bytes)));
    }
    return out;
}

void ToLowerCase(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    std::string s;
    if (ThisText(self, s)) SetText(result, MapCase(s, false));
}

void ToUpperCase(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    std::string s;
    if (ThisText(self, s)) SetText(result, MapCase(s, true));
}

// These are code points, not bytes: 160, 8232 and 8233 take several bytes in UTF-8, which is why
// Trim decodes the text before testing it.
bool IsTrimmed(uint32_t cp) {
    return cp == 9 || cp == 10 || cp == 12 || cp == 13 || cp == 32 || cp == 160 || cp == 8232 || cp == 8233;
}

void Trim(ScriptValue& result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    std::string s;
    if (!ThisText(self, s)) return;
    // The start values describe an empty range the wrong way round, so a text with nothing to keep
    // ends with begin >= end and gives "". Otherwise begin stays at the first kept character and
    // end moves past the latest one: " a b " gives 1 and 4, hence "a b", with the inner space
    // kept.
    size_t begin = s.size(), end = 0;
    Utf8Reader reader;
    reader.Init(s.c_str());
    for (;;) {
        const size_t at = size_t(reader.position - s.c_str());
        const uint32_t cp = reader.Next();
        if (cp == 0) break;
        if (IsTrimmed(cp)) continue;
        begin = std::min(begin, at);
        end = size_t(reader.position - s.c_str());
    }
    SetText(result, begin < end ? s.substr(begin, end - begin) : "");
}

// The replacement template expanded for a match at `m` of `matched` in `s`.
std::string Expand(const std::string& pattern, const std::string& s, size_t m, const std::string& matched) {
    std::string out;
    for (size_t k = 0; k < pattern.size(); ++k) {
        // A "$" at the very end has no partner and is copied as it is.
        if (pattern[k] != '$' || k + 1 == pattern.size()) {
            out += pattern[k];
            continue;
        }
        const char next = pattern[++k];
        // With "b" matched at 1 in "abc", the template "[$`|$'|$$]" becomes "[a|c|$]". A "$"
        // before some other character is kept together with it, so "$1" stays "$1".
        if (next == '$') out += '$';
        else if (next == '&') out += matched;
        else if (next == '`') out += s.substr(0, m);
        else if (next == '\'') out += s.substr(m + matched.size());
        else out += std::string{'$', next};
    }
    return out;
}

void Replace(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s, t;
    if (!ThisText(self, s) || !ArgText(argc, args, 0, t)) return;
    // Finds the first occurrence, the one that gets replaced. An empty search text matches at 0,
    // so the replacement then goes in front. The result is a byte offset, which the substr calls
    // below cut with directly.
    const size_t m = s.find(t);
    // Without an occurrence there is nothing to replace: the string comes back as it is.
    if (m == std::string::npos) return SetText(result, s);
    std::string replacement;
    QxObjectBase* replacer = argc > 1 ? JS_ObjectOf(args[1]) : nullptr;
    if (replacer && JS_IsFunctionObject(replacer)) {
        ScriptValue callArgs[3] = {TextValue(t), ScriptValue::FromReal(double(m)), TextValue(s)};
        // Starts as undefined, which is what gets converted to text if the call stores nothing.
        ScopedValue returned(ScriptValue::OfKind(VALUE_UNDEFINED));
        const int32_t rc = JS_Call(JS_Self(self), *returned, replacer, 3, callArgs);
        // Freed before the outcome is looked at, so that a call that throws releases them too.
        for (ScriptValue& a : callArgs) a.FreePayload();
        // The returned text is used as it is: Expand is not run on it, so a "$&" in it stays
        // literal.
        if (rc != 0 || !TextOf(*returned, replacement)) return;
    } else {
        std::string pattern;
        if (!ArgText(argc, args, 1, pattern)) return;
        replacement = Expand(pattern, s, m, t);
    }
    SetText(result, s.substr(0, m) + replacement + s.substr(m + t.size()));
}

void Split(ScriptValue& result, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s, r;
    if (!ThisText(self, s)) return;
    uint32_t limit = 0xFFFFFFFFu;
    if (argc >= 2) {
        ScopedValue l;
        // The limit is converted before the separator, an order scripts can observe when both are
        // objects with conversion code of their own. A conversion that fails without an exception
        // counts as limit 0, which gives an empty array.
        const int32_t rc = JS_ToUint32(*l, args[1]);
        if (rc == JS_CONVERT_EXCEPTION) return;
        limit = rc == JS_CONVERT_OK ? JS_Uint32Of(l->real) : 0;
    }
    if (!ArgText(argc, args, 0, r)) return;
    // Taken as signed: from 2^31 up the limit acts as none.
    const int64_t lim = int32_t(limit) < 0 ? INT64_MAX : int32_t(limit);
    std::vector<std::string> parts;
    // Leaves the list empty. The test stands after the separator's conversion, so an exception
    // thrown there still propagates.
    if (lim == 0) {
    } else if (argc == 0) {
        parts.push_back(s);
    } else if (s.empty()) {
        // An empty text contains the empty separator, which leaves no parts; with another
        // separator it is itself the single, empty part.
        if (!r.empty()) parts.push_back(s);
    } else {
        // p is where the current part starts and q is where the separator is tried. Splitting
        // "a,b," at "," cuts at 1 and 3, and the rest after the last cut is added below, giving
        // "a", "b" and "".
        size_t p = 0, q = 0;
        bool full = false;
        while (q != s.size() && !full) {
            const size_t e = q + r.size();
            // The test e == p refuses an empty separator right at the start of a part. It would
            // cut off an empty part and leave q where it was, so the loop would not advance past
            // it.
            if (e > s.size() || s.compare(q, r.size(), r) != 0 || e == p) {
                ++q;
                continue;
            }
            parts.push_back(s.substr(p, q - p));
            full = int64_t(parts.size()) >= lim;
            p = q = e;
        }
        // When the limit has been reached the rest is left out: "a,b" with limit 1 gives just "a".
        if (!full) parts.push_back(s.substr(p));
    }
    std::vector<ScriptValue> values;
    for (const std::string& part : parts) values.push_back(TextValue(part));
    // The values remain owned here, so they are freed after the array has been built from them.
    JS_NewArrayLiteral(result, nullptr, nullptr, int32_t(values.size()), values.data());
    for (ScriptValue& v : values) v.FreePayload();
}

void FromCharCode(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    std::vector<uint16_t> units;
    // The units are gathered before they are encoded, so that a surrogate pair passed as two
    // arguments becomes one character. A 0 among them ends the text: 65, 0, 66 gives "A".
    for (int32_t k = 0; k < argc; ++k) units.push_back(JS_ToUint16(args[k]));
    SetText(result, JS_CodeUnitsToString(units.data(), int32_t(units.size())));
}

void PutFunction(QxObjectBase* on, const char* name, BuiltinRoutine routine, int32_t length, uint32_t flags) {
    JS_PutValue(on, name, JS_ObjectValue(JS_MakeBuiltinFunction(routine, length, false)), flags);
}

// The index a name stands for when it is exactly the decimal text that index prints as: digits
// only, no leading zero, and none beyond the precision of a number ("1.0", "1e0", "01" and
// "9007199254740993" name nothing). Else -1.
double IndexOfName(const char* name) {
    // Finding the first character that is not a digit rejects signs, points, exponents and spaces,
    // which strtod would otherwise accept.
    if (!name || !*name || name[std::strspn(name, "0123456789")] != 0) return -1;
    if (name[0] == '0') return name[1] ? -1 : 0;
    const double index = std::strtod(name, nullptr);  // the process stays in "C"
    // Some hundreds of digits overflow to infinity and name no index.
    if (!std::isfinite(index)) return -1;
    char text[JS_NUMBER_TEXT_SIZE];
    JS_NumberToText(text, index);
    return std::strcmp(text, name) == 0 ? index : -1;
}

}  // namespace

uint16_t JS_ToUint16(const ScriptValue& value) {
    ScopedValue number(ScriptValue::FromReal(0));
    if (JS_ToNumber(*number, value) != JS_CONVERT_OK) return 0;
    const double d = JS_NumberOf(*number);
    if (!std::isfinite(d) || d == 0) return 0;
    const double truncated = std::trunc(d);
    if (std::fabs(truncated) >= 9.2e18) return 0;  // beyond 64 bits the low bits are all zero
    // The bound above is just under 2^63, so the cast to int64_t is in range. Going on through
    // uint64_t makes negative numbers wrap: -1 gives 0xFFFF, and 65601 gives 65.
    return uint16_t(uint64_t(int64_t(truncated)) & 0xFFFF);
}

std::string JS_CodeUnitsToString(const uint16_t* units, int32_t count) {
    std::string out;
    char bytes[4];
    for (int32_t k = 0; k < count && units[k] != 0; ++k) {
        uint32_t cp = units[k];
        if (cp >= 0xD800 && cp <= 0xDBFF && k + 1 < count) {
            const uint32_t low = units[k + 1];
            if (low < 0xDC00 || low > 0xDFFF) continue;  // dropped; the next unit stands alone
            // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0x3D * 1024 + 0x200 =
            // 0x1F600. The low half is then skipped so that it is not written again.
            cp = 0x10000 + (cp - 0xD800) * 1024 + (low - 0xDC00);
            ++k;
        }
        out.append(bytes, size_t(JS_EncodeUtf8(cp, bytes)));
    }
    return out;
}

void JS_String_Call(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    // An argument of kind VALUE_UNSET is treated like a missing one and gives "", whereas
    // undefined is converted.
    if (argc > 0 && args[0].Kind() != VALUE_UNSET && !TextOf(args[0], s)) return;
    SetText(result, s);
}

void JS_String_Construct(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    std::string s;
    if (argc > 0 && !TextOf(args[0], s, "Could not convert argument to a string in new String")) return;
    QxObjectBase* object = JS_NewObject();
    JS_SetPrototype(object, JS_Standard().stringPrototype);
    object->AddStringProperty("[[Class]]", "String", kHidden);
    // Stores the function that answers own-property lookups for this object, which is how an index
    // comes to read as a character.
    object->AddPointerProperty("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_String_GetOwnProperty), kHidden);
    object->AddStringProperty("[[PrimitiveValue]]", s.c_str(), kHidden);
    const C_UTF16String units(s.c_str());
    // Each code unit gets a placeholder holding undefined, so the index names exist as own
    // properties. Their text is not stored: JS_String_GetOwnProperty makes it when asked.
    for (int32_t k = 0; k < units.count; ++k)
        JS_PutValue(object, std::to_string(k).c_str(), ScriptValue::OfKind(VALUE_UNDEFINED), JS_FLAGS_ALL);
    object->AddRealProperty("length", units.count, kHidden);
    result.FreePayload();
    result = JS_ObjectValue(object);
}

void JS_String_GetOwnProperty(QxObjectBase* object, ScriptValue& out, const char* name) {
    JS_GetOwnPropertyDefault(object, out, name);
    // A real stored value, such as "length", wins. Undefined goes on, because the index
    // placeholders hold it: for "abc", the name "1" is found as undefined and then answered with
    // "b".
    if (out.Kind() != VALUE_UNSET && out.Kind() != VALUE_UNDEFINED) return;
    const double index = IndexOfName(name);
    if (index < 0) return JS_SetKind(out, VALUE_UNSET);
    const ScriptValue* stored = JS_OwnNamed(object, "[[PrimitiveValue]]");
    const C_UTF16String units(stored && stored->GetText() ? stored->GetText() : "");
    // An index past the end answers undefined, while a name that is no index answers unset above.
    if (index >= units.count) return JS_SetKind(out, VALUE_UNDEFINED);
    SetText(out, UnitAt(units, index));
    out.flags = VALUE_FLAG_ENUMERABLE;
}

void JS_InstallString(QxObjectBase* global) {
    JS_StandardObjects& standard = JS_Standard();
    QxObjectBase* prototype = JS_NewObject();
    prototype->AddStringProperty("[[Class]]", "[[String]]", kHidden);
    prototype->AddStringProperty("[[PrimitiveValue]]", "", kHidden);
    prototype->AddRealProperty("length", 0, kHidden);
    // Recorded here so that JS_String_Construct can link new objects to it and the garbage
    // collector's marker can reach it.
    standard.stringPrototype = prototype;
    standard.stringConstructor = JS_String_Construct;
    const struct {
        const char* name;
        BuiltinRoutine routine;
        int32_t length;
    } methods[] = {
        {"toString", StringToString, 0},   {"valueOf", StringToString, 0},
        {"charAt", CharAt, 1},             {"charCodeAt", CharCodeAt, 1},
        {"concat", Concat, 1},             {"indexOf", IndexOf, 1},
        {"lastIndexOf", LastIndexOf, 1},   {"localeCompare", LocaleCompare, 1},
        {"match", JS_Unimplemented, 1},    {"replace", Replace, 1},
        {"search", JS_Unimplemented, 1},   {"slice", Slice, 2},
        {"split", Split, 2},               {"substring", Substring, 2},
        {"toLowerCase", ToLowerCase, 0},   {"toLocaleLowerCase", JS_Unimplemented, 0},
        {"toUpperCase", ToUpperCase, 0},   {"toLocaleUpperCase", JS_Unimplemented, 0},
        {"trim", Trim, 0},
    };
    // The number in each row is passed on as the function's length; toString and valueOf share one
    // routine.
    for (const auto& m : methods) PutFunction(prototype, m.name, m.routine, m.length, kMethod);
    QxObjectBase* constructor = JS_MakeConstructor(JS_String_Call, JS_String_Construct, 1, prototype);
    PutFunction(constructor, "fromCharCode", FromCharCode, 1, kHidden);
    JS_PutValue(global, "String", JS_ObjectValue(constructor), kHidden);
}
