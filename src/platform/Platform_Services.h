// What the runner uses of the platform layer, Steam and extension packages.
//
// STAND-IN: the platform work brings Steam, the platform builtins and extensions. Until then there
// is no extension to prepare or call and nothing to tick: every step succeeds, and the platform
// family registers only its digest and Base64 builtins. The platform work
// replaces this file and keeps these names.
#pragma once

void Platform_Tick();
void Platform_Shutdown();
void Steam_Update();
void Steam_Shutdown();
bool Extension_Prepare();
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();
void InitSteamFunctions();
void InitPushFunctions();
void InitTarrowFunctions();
// The platform's real constants (os_, device_, browser_, asset_, ds_type_, ...), added at the end
// of the builtin constants.
void Platform_RegisterConstants();
// The platform's read-only builtin variables (os_type, os_device, os_version, os_browser,
// browser_width, browser_height), added at the end of the global list. (Stand-in: the OS version
// and the display size are not known and read -1 and 0.)
void Platform_RegisterVariables();
void InitWin8Functions();

// ---- external (native library) functions ----
// STAND-IN: no native library can be bound on this platform. The define builtins fail as a
// definition that finds no library does (the console line "Error defining an external function."
// and -1); calls give the real 0 and free does nothing, as for a released library.
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

void External_Define(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void External_Call(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void External_Free(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
