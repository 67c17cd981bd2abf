/*
 * Keeps the tables that turn variable names into numeric ids and back. The public functions work
 * on g_names, which has two forms: a growing list whose position gives the id, or, once
 * Code_Variable_AllocTables has run, global and instance tables addressed by slot. In the scoped
 * form the tables are sized first and Code_Variable_Define then fills their slots, while
 * Code_Variable_LoadScopes supplies the local names per code unit. Look-ups hand out pointers into
 * these tables, so a text lasts only until its entry is replaced or the tables are freed.
 */
#include "core/Variable_Names.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/Object_Base.h"
#include "core/Variable_BuiltIn.h"

namespace {
struct LocalNames {
    std::string codeName;
    std::vector<std::string> names;
};

struct NameTables {
    bool scoped = false;
    std::vector<std::string> globals;    // by slot; "" is an empty entry
    std::vector<std::string> instances;  // by slot
    std::vector<LocalNames> locals;      // per code unit
    std::deque<std::string> older;       // a deque keeps earlier texts in place as it grows
};
NameTables g_names;

const char* const kUnknown = "<unknown variable>";

// A linear search that returns the lowest slot when a name occurs twice. Empty entries are passed
// over, so looking up "" gives -1 instead of the first unfilled slot.
int32_t FindSlot(const std::vector<std::string>& table, const char* name) {
    if (!name) return -1;
    for (size_t k = 0; k < table.size(); ++k) {
        if (!table[k].empty() && table[k] == name) return int32_t(k);
    }
    return -1;
}

// An unfilled slot inside the table gives ""; only a slot outside it gives the unknown text. The
// pointer belongs to the table.
const char* NameAt(const std::vector<std::string>& table, int32_t slot) {
    return (slot >= 0 && size_t(slot) < table.size()) ? table[slot].c_str() : kUnknown;
}

bool IsLocalScope(int32_t scope) { return scope == VARIABLE_SCOPE_LOCAL || scope == -12; }
// -9 and -11 are the interpreter's other instance scopes; scopes above 100000 are instance ids.
bool IsInstanceScope(int32_t scope) {
    // The last comparison is strict: 100001 counts as an instance id, while 100000 ends up with
    // the unknown text.
    return scope == VARIABLE_SCOPE_INSTANCE || scope == -9 || scope == -11 || scope > VARIABLE_ID_USER;
}

const std::vector<std::string>* LocalNamesOf(const char* codeName) {
    if (!codeName) return nullptr;
    for (const LocalNames& unit : g_names.locals) {
        if (unit.codeName == codeName) return &unit.names;
    }
    return nullptr;
}

// Little-endian reads inside the record, and texts inside the image.
class ScopeRecordReader {
public:
    ScopeRecordReader(const uint8_t* record, uint32_t length, const uint8_t* image, uint32_t imageSize)
        : record_(record), length_(length), image_(image), imageSize_(imageSize) {}

    bool U32(uint32_t& value) {
        // pos_ never passes length_, because it moves by 4 only after this test, so the unsigned
        // subtraction cannot wrap. With a length of 10, two reads succeed and the third is refused
        // with 2 bytes left.
        if (!record_ || length_ - pos_ < 4) return false;
        value = uint32_t(record_[pos_]) | uint32_t(record_[pos_ + 1]) << 8 | uint32_t(record_[pos_ + 2]) << 16 |
                uint32_t(record_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }

    bool Text(std::string& text) {
        uint32_t offset;
        if (!U32(offset) || !image_ || offset >= imageSize_) return false;
        // The search stops at the end of the image, so a text without a terminator is refused
        // instead of being read past it.
        const void* end = std::memchr(image_ + offset, '\0', imageSize_ - offset);
        if (!end) return false;
        text.assign(reinterpret_cast<const char*>(image_ + offset), static_cast<const uint8_t*>(end) - (image_ + offset));
        return true;
    }

    uint32_t Remaining() const { return length_ - pos_; }

private:
    const uint8_t* record_;
    uint32_t length_;
    const uint8_t* image_;
    uint32_t imageSize_;
    uint32_t pos_ = 0;
};
}  // namespace

int32_t Code_Variable_FindOrAdd(const char* name) {
    const int32_t builtin = Variable_BuiltIn_Find(name);
    return builtin >= 0 ? builtin : Code_Variable_AddGlobalName(name);
}

int32_t Code_Variable_AddGlobalName(const char* name) {
    const int32_t id = Code_Variable_FindGlobalName(name);
    if (id >= 0) return id;
    // The new entry's position becomes its id: the first name gets 100000, the next 100001. A null
    // name is never found by the search above, so each such call appends another empty entry.
    g_names.older.emplace_back(name ? name : "");
    return VARIABLE_ID_USER + int32_t(g_names.older.size() - 1);
}

int32_t Code_Variable_FindGlobalName(const char* name) {
    if (!name) return -1;
    for (size_t k = 0; k < g_names.older.size(); ++k) {
        if (g_names.older[k] == name) return VARIABLE_ID_USER + int32_t(k);
    }
    return -1;
}

void Code_Variable_AllocTables(int32_t globalCount, int32_t instanceCount) {
    // Assigning replaces earlier contents, so names have to be defined after this call, and
    // pointers into the old tables are stale.
    g_names.globals.assign(size_t(globalCount > 0 ? globalCount : 0), std::string());
    g_names.instances.assign(size_t(instanceCount > 0 ? instanceCount : 0), std::string());
    g_names.scoped = true;
}

int32_t Code_Variable_Define(const char* name, int32_t scope, int32_t slot) {
    if (scope == VARIABLE_SCOPE_BUILTIN) return Variable_BuiltIn_Find(name);
    // This keeps the sum at the end within the 28-bit limit: the last accepted slot is 268335455,
    // whose id is 268435455.
    if (slot < 0 || slot > VARIABLE_ID_USER_MAX - VARIABLE_ID_USER) return -1;
    std::vector<std::string>* table = scope == VARIABLE_SCOPE_GLOBAL     ? &g_names.globals
                                      : scope == VARIABLE_SCOPE_INSTANCE ? &g_names.instances
                                                                         : nullptr;
    if (table) {
        if (size_t(slot) >= table->size()) return -1;
        (*table)[slot] = name ? name : "";
    }
    return VARIABLE_ID_USER + slot;
}

bool Code_Variable_LoadScopes(const uint8_t* record, uint32_t length, const uint8_t* image, uint32_t imageSize) {
    ScopeRecordReader in(record, length, image, imageSize);
    uint32_t units;
    if (!in.U32(units)) return false;
    // The lists are built aside and moved in at the end, so a refusal on the way leaves the
    // current ones in place.
    std::vector<LocalNames> locals;
    for (uint32_t u = 0; u < units; ++u) {
        uint32_t count;
        LocalNames unit;
        // Every local takes 8 bytes, so a count the record cannot hold is damage.
        if (!in.U32(count) || !in.Text(unit.codeName) || count > in.Remaining() / 8) return false;
        unit.names.resize(count);
        for (std::string& name : unit.names) {
            // Read only to step over it to the offset of the name.
            uint32_t first;
            if (!in.U32(first) || !in.Text(name)) return false;
        }
        locals.push_back(std::move(unit));
    }
    g_names.locals = std::move(locals);
    return true;
}

int32_t Code_Variable_InstanceNameCount() { return int32_t(g_names.instances.size()); }

int32_t Code_Variable_FindInstanceSlot(const char* name) { return FindSlot(g_names.instances, name); }
int32_t Code_Variable_FindGlobalSlot(const char* name) { return FindSlot(g_names.globals, name); }

int32_t Code_Variable_FindSlotFor(const QxObjectBase* object, const char* name) {
    // With the object model on, even the global object is searched by the instance names; a null
    // object takes that path in either case.
    const bool global = object && object == GlobalVariableObject && !ObjectModel_IsOn();
    return global ? Code_Variable_FindGlobalSlot(name) : Code_Variable_FindInstanceSlot(name);
}

const char* Code_Variable_GetUserName(const char* codeName, int32_t scope, int32_t id) {
    const int32_t slot = id - VARIABLE_ID_USER;
    if (!g_names.scoped) {
        return (slot >= 0 && size_t(slot) < g_names.older.size()) ? g_names.older[slot].c_str() : kUnknown;
    }
    if (scope == VARIABLE_SCOPE_GLOBAL) return NameAt(g_names.globals, slot);
    if (IsInstanceScope(scope)) return NameAt(g_names.instances, slot);
    if (IsLocalScope(scope)) {
        const std::vector<std::string>* names = LocalNamesOf(codeName);
        return names ? NameAt(*names, slot) : kUnknown;
    }
    return kUnknown;
}

const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
    return id < VARIABLE_ID_USER ? Variable_BuiltIn_GetName(id) : Code_Variable_GetUserName(codeName, scope, id);
}

std::vector<VariableSlotName> Code_Variable_ListNames(int32_t scope) {
    std::vector<VariableSlotName> list;
    auto add = [&list](const auto& table) {
        for (size_t k = 0; k < table.size(); ++k)
            if (!table[k].empty()) list.push_back({int32_t(k), table[k].c_str()});
    };
    if (!g_names.scoped)
        add(g_names.older);
    else if (scope == VARIABLE_SCOPE_GLOBAL)
        add(g_names.globals);
    else if (scope == VARIABLE_SCOPE_INSTANCE)
        add(g_names.instances);
    return list;
}

std::vector<VariableLocalScope> Code_Variable_ListLocalScopes() {
    std::vector<VariableLocalScope> scopes;
    for (const LocalNames& unit : g_names.locals) {
        VariableLocalScope& scope = scopes.emplace_back(VariableLocalScope{unit.codeName.c_str(), {}});
        // Empty names are kept, unlike in Code_Variable_ListNames, since the position in this list
        // is the slot.
        for (const std::string& name : unit.names) scope.names.push_back(name.c_str());
    }
    return scopes;
}

// The fresh object also clears the scoped flag, so the older list answers again and its ids
// restart at 100000.
void Code_Variable_FreeTables() { g_names = NameTables{}; }
