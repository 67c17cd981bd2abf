/*
 * Stores named values in two parallel arrays and finds them by walking back from the newest entry.
 * Additions made here end in Code_Constant_Add, which grows both arrays by one slot; macros first
 * pass through trimming and the name check. The two lookups share one walk and differ only in how
 * they compare names. They return pointers into the value array, so such a pointer must not be
 * kept across a later addition or a free.
 */
#include "core/Code_Constant.h"

#include <cstring>
#include <string>

#include "core/Code_Memory.h"
#include "core/MemoryManager.h"
#include "core/Options_Game.h"
#include "os/OS_MessageBox.h"

namespace {
// Entry i is names[i] with values[i]; both arrays are sized for exactly `count` entries, with no
// spare room.
struct ConstantTable {
    char** names = nullptr;
    ScriptValue* values = nullptr;
    int32_t count = 0;
};
ConstantTable g_constants;

// The message box's text fits the 1024-byte buffer it was made for.
constexpr size_t kMessageLimit = 1023;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// The cast makes 0xC3 come out as -61, hence blank. The terminating zero is blank too, so a
// forward walk must test for it separately.
bool IsBlank(char c) { return int8_t(c) <= 32; }

bool EqualsIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return false;
    // At least one text has ended here, so this is true only when both have: "c_red" against
    // "c_red2" compares 0 with '2'.
    return *a == *b;
}

// Walks from the last entry; the first entry that `matches` wins.
template <typename Match>
const ScriptValue* FindFromLast(Match&& matches) {
    for (int32_t i = g_constants.count - 1; i >= 0; --i)
        if (matches(g_constants.names[i])) return &g_constants.values[i];
    return nullptr;
}
}  // namespace

void Code_Constant_Init() {
    Code_Constant_Free();
    Code_Constant_RegisterBuiltins();
}

void Code_Constant_Add(const char* name, const ScriptValue& value) {
    const int32_t count = g_constants.count + 1;
    g_constants.names = static_cast<char**>(MM_Realloc(g_constants.names, uint32_t(sizeof(char*) * size_t(count))));
    g_constants.values =
        static_cast<ScriptValue*>(MM_Realloc(g_constants.values, uint32_t(sizeof(ScriptValue) * size_t(count))));
    const char* text = name ? name : "";
    g_constants.names[count - 1] = Code_CopyText(text);
    ScriptValue& slot = g_constants.values[count - 1];
    // The grown slot has not held a value yet, so it is made undefined before Assign works on it.
    slot = ScriptValue::OfKind(VALUE_UNDEFINED);
    slot.Assign(value);
    g_constants.count = count;
}

void Code_Constant_AddReal(const char* name, double value) { Code_Constant_Add(name, ScriptValue::FromReal(value)); }

const ScriptValue* Code_Constant_Find(const char* name) {
    if (!name) return nullptr;
    return FindFromLast([name](const char* entry) { return EqualsIgnoringAsciiCase(entry, name); });
}

int32_t Code_Constant_Count() { return g_constants.count; }

const char* Code_Constant_Entry(int32_t index, const ScriptValue*& value) {
    if (index < 0 || index >= g_constants.count) return nullptr;
    value = &g_constants.values[index];
    return g_constants.names[index];
}

bool Code_Constant_IsValidName(const char* text) {
    if (!text || !(IsAsciiLetter(*text) || *text == '_')) return false;
    for (const char* c = text + 1; *c; ++c)
        if (!(IsAsciiLetter(*c) || IsAsciiDigit(*c) || *c == '_')) return false;
    return true;
}

void String_TrimCopy(char*& slot, const char* text) {
    if (slot) MemoryManager_Free(slot);
    slot = nullptr;
    if (!text) return;
    const char* begin = text;
    while (*begin && IsBlank(*begin)) ++begin;
    // For "  MAX " the start skips 2 blanks and the end moves back 1, so 3 bytes are copied. A
    // text of blanks alone becomes an empty copy, not null.
    const char* end = begin + std::strlen(begin);
    while (end > begin && IsBlank(end[-1])) --end;
    slot = Code_CopyText(begin, size_t(end - begin));
}

bool Code_Constant_AddMacro(const char* text) {
    char* trimmed = nullptr;
    String_TrimCopy(trimmed, text);
    const bool valid = Code_Constant_IsValidName(trimmed);
    if (valid) {
        Code_Constant_AddReal(trimmed, 0.0);
    } else {
        std::string message = std::string("Constant name ") + (trimmed ? trimmed : "") + "  is not valid.";
        // The fixed words take 29 bytes, so a name longer than 994 bytes costs the message its
        // end.
        if (message.size() > kMessageLimit) message.resize(kMessageLimit);
        OS_ShowMessageBox("", message.c_str());
    }
    if (trimmed) MemoryManager_Free(trimmed);
    return valid;
}

bool Code_Constant_Prepare() {
    for (const std::string& name : Options().constantNames)
        if (!Code_Constant_AddMacro(name.c_str())) return false;
    return true;
}

const ScriptValue* Code_Constant_FindExact(const char* name) {
    if (!name) return nullptr;
    return FindFromLast([name](const char* entry) { return std::strcmp(entry, name) == 0; });
}

void Code_Constant_Free() {
    for (int32_t i = 0; i < g_constants.count; ++i) {
        MemoryManager_Free(g_constants.names[i]);
        g_constants.values[i].FreePayload();
    }
    if (g_constants.names) MemoryManager_Free(g_constants.names);
    if (g_constants.values) MemoryManager_Free(g_constants.values);
    // Null pointers and a zero count let the next addition start afresh and leave a second call
    // nothing to free.
    g_constants = ConstantTable{};
}
