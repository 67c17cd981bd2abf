/*
 * Builds the tables that tie the game's routines to the engine and hands them over in one
 * structure. The lists of names expand through macros into one SymbolRef per variable and builtin,
 * each with id 0, and into a table of functions. GameCode_GetLinkInfo gives out pointers to these
 * static tables, and the id lookups read the same SymbolRefs, so they return whatever id a ref
 * holds at that moment.
 */
#include "game/Game_Link.h"

#include <iterator>

#include "core/Code_LinkInfo.h"
#include "core/Code_Support.h"
#include "game/Game_Code.h"
#include "game/Game_Image.h"
#include "game/Game_Routines.h"

namespace game {

namespace {

#define GAME_NOTHING(name)
#define GAME_VARIABLE(name) SymbolRef g_variable_##name{#name, 0};
#define GAME_VARIABLE_POINTER(name) &g_variable_##name,
#define GAME_FUNCTION(name) SymbolRef g_function_##name{#name, 0};
#define GAME_FUNCTION_POINTER(name) &g_function_##name,

GAME_VARIABLES(GAME_VARIABLE, GAME_VARIABLE)
SymbolRef* const g_variableRefs[] = {GAME_VARIABLES(GAME_VARIABLE_POINTER, GAME_VARIABLE_POINTER) nullptr};
// Own variables expand to nothing here, so a BuiltinVar indexes this table directly; unlike the
// two ref tables it has no closing null.
SymbolRef* const g_builtinVariables[] = {GAME_VARIABLES(GAME_NOTHING, GAME_VARIABLE_POINTER)};
GAME_BUILTINS(GAME_FUNCTION)
SymbolRef* const g_builtinRefs[] = {GAME_BUILTINS(GAME_FUNCTION_POINTER) nullptr};

#undef GAME_NOTHING
#undef GAME_VARIABLE
#undef GAME_VARIABLE_POINTER
#undef GAME_FUNCTION
#undef GAME_FUNCTION_POINTER

// The extra one is the closing null.
static_assert(std::size(g_variableRefs) == 137 + 1, "the game names 137 variables");
static_assert(kOwnVariableCount == 130 && kBuiltinVarCount == 7, "130 own and 7 builtin variables");
static_assert(std::size(g_builtinRefs) == 33 + 1 && kBuiltinCount == 33, "the game calls 33 builtins");

#define GAME_SCRIPT_ENTRY(name) {"vsl_Script_" #name, vsl_Script_##name, nullptr},
#define GAME_EVENT_ENTRY(name) {"vsl_Object_" #name, nullptr, vsl_Object_##name},
// An entry's position is its code index, and just one of its two function pointers is set.
const CompiledFunctionEntry kFunctions[] = {GAME_ROUTINES(GAME_SCRIPT_ENTRY, GAME_EVENT_ENTRY)};
#undef GAME_SCRIPT_ENTRY
#undef GAME_EVENT_ENTRY
static_assert(std::size(kFunctions) == kFunctionCount, "code indices 0-34");

}  // namespace

int32_t BuiltinVariableId(BuiltinVar variable) { return g_builtinVariables[variable]->id; }
int32_t BuiltinId(Builtin builtin) { return g_builtinRefs[builtin]->id; }

}  // namespace game

void GameCode_GetLinkInfo(GameCodeLinkInfo& link) {
    const std::span<const uint8_t> image = Game_ImageBytes();
    link.image = image.data();
    link.imageSize = uint32_t(image.size());
    link.globalVariableCount = 0;
    // Only the 130 own variables count here, not the 7 builtin ones.
    link.instanceVariableCount = game::kOwnVariableCount;
    link.functionCount = game::kFunctionCount;
    link.variableRefs = game::g_variableRefs;
    link.builtinRefs = game::g_builtinRefs;
    link.functions = game::kFunctions;
    link.chainHead = &game::g_chainHead;
}
