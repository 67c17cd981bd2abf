// STAND-IN: the game-save work fills these in; until then saving and loading do nothing.
#include "runner/Game_Save.h"

void F_GameSave(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void F_GameSaveBuffer(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void F_GameLoad(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void F_GameLoadBuffer(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}
