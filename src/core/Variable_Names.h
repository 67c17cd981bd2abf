// The names of user variables and the ids the loader gives them.
//
// Ids: below 10000 a builtin variable (its table position); from 100000 a user variable whose slot
// is id - 100000. Data images with scope information fill a global-name and an instance-name
// table by slot and per code unit a list of local names; older images use one growing name list
// whose position gives the id. Code_Variable_AllocTables switches to the scoped form.
#pragma once
#include <cstdint>
#include <vector>

class QxObjectBase;

constexpr int32_t VARIABLE_ID_BUILTIN_LIMIT = 10000;
constexpr int32_t VARIABLE_ID_USER = 100000;
// The largest id: ids are written into the low 28 bits of an instruction's operand word.
constexpr int32_t VARIABLE_ID_USER_MAX = 0x0FFFFFFF;

// Scopes of the data image's variable records and of name look-ups. These are name scopes, not
// instance selectors: -6 here means "a builtin variable".
constexpr int32_t VARIABLE_SCOPE_INSTANCE = -1;
constexpr int32_t VARIABLE_SCOPE_GLOBAL = -5;
constexpr int32_t VARIABLE_SCOPE_BUILTIN = -6;
constexpr int32_t VARIABLE_SCOPE_LOCAL = -7;

// A builtin variable's id, else the name's id in the older name list (appended when missing).
int32_t Code_Variable_FindOrAdd(const char* name);
int32_t Code_Variable_AddGlobalName(const char* name);
// The id of the name in the older name list, or -1.
int32_t Code_Variable_FindGlobalName(const char* name);

// Sizes the global-name and instance-name tables (negative counts count as 0), all entries empty,
// and switches to the scoped tables.
void Code_Variable_AllocTables(int32_t globalCount, int32_t instanceCount);
// Scope -6: the builtin id of the name, -1 when none. Scope -5 or -1: a copy of the name becomes
// that global or instance slot. Other scopes store nothing. The result is 100000 + slot, or -1
// for a negative slot, a slot whose id would pass VARIABLE_ID_USER_MAX, or a global or instance
// slot outside its table (a damaged record).
int32_t Code_Variable_Define(const char* name, int32_t scope, int32_t slot);
// Builds the local-name lists from the "FUNC" chunk's tail: a u32 count, then per code unit an
// 8-byte record {n, code name} and n 8-byte records whose second word is a local name. Names are
// offsets of NUL-terminated texts in `image`. False, changing nothing, when the record or a name
// lies outside what was given.
bool Code_Variable_LoadScopes(const uint8_t* record, uint32_t length, const uint8_t* image, uint32_t imageSize);

// The size of the instance-name table: the slot count instances are built with.
int32_t Code_Variable_InstanceNameCount();
// The slot of the name in that table (empty entries skipped), or -1.
int32_t Code_Variable_FindInstanceSlot(const char* name);
int32_t Code_Variable_FindGlobalSlot(const char* name);
// The global slot for the global object while the object model is off, else the instance slot.
int32_t Code_Variable_FindSlotFor(const QxObjectBase* object, const char* name);

// The name of a user id in a scope: -5 the global names, -7 and -12 the local names of the code
// unit named `codeName`, -1, -9, -11 and scopes above 100000 the instance names; anything else or
// an id outside the table gives "<unknown variable>". Without the scoped tables the older name
// list answers by position.
const char* Code_Variable_GetUserName(const char* codeName, int32_t scope, int32_t id);
// As Code_Variable_GetUserName, with ids below 100000 named from the builtin-variable table.
const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id);

// The names the debugger lists. Global (-5) or instance (-1) names with their slots, empty slots
// left out; without the scoped tables the older list answers for both, as it answers any scope by
// position. The texts stay the tables' own until they change.
struct VariableSlotName {
    int32_t slot;
    const char* name;
};
std::vector<VariableSlotName> Code_Variable_ListNames(int32_t scope);
// Each code unit's local names, by slot.
struct VariableLocalScope {
    const char* codeName;
    std::vector<const char*> names;
};
std::vector<VariableLocalScope> Code_Variable_ListLocalScopes();

// Empties every name table and returns to the older form: the module's reset.
void Code_Variable_FreeTables();
