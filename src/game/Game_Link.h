// The link record through which the runner finds the game: its embedded data image, the names
// of the variables and builtins its code uses, its 35 compiled routines and its stack-trace chain.
#pragma once
#include <cstdint>

#include "game/Game_Names.h"

struct GameCodeLinkInfo;

// Fills the record; cannot fail. The runner writes the names' ids into the game's tables once,
// after the image's second chunk pass.
void GameCode_GetLinkInfo(GameCodeLinkInfo& link);

namespace game {

inline constexpr int32_t kFunctionCount = 35;

// The ids the runner resolved for the game's names (0 before it did).
int32_t BuiltinVariableId(BuiltinVar variable);
int32_t BuiltinId(Builtin builtin);

}  // namespace game
