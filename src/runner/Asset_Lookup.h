// Finding any asset by name across every resource kind, for asset_get_index.
#pragma once

#include "core/Value_Script.h"

// The index of the first resource of that name, trying sprites, older sounds, objects, audio
// sounds, backgrounds, paths, fonts, time lines, scripts, rooms and shaders in that order; else a
// copy of the value of the last constant of exactly that name (case counts here). Without a
// match `out` is the real -1 and the result false.
bool Code_Constant_LookupAsset(const char* name, ScriptValue& out);
