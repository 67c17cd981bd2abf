// Saving the whole game to a buffer or a file in the save area, and loading it back at the start
// of the next frame.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

// game_save (file name), game_save_buffer (buffer index), game_load (file name),
// game_load_buffer (buffer index): each leaves the script's result undefined.
void F_GameSave(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_GameSaveBuffer(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_GameLoad(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_GameLoadBuffer(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
