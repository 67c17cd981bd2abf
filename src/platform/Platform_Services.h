// What the runner uses of the platform subsystem: the builtin family and its registration, the
// frame and shut-down hooks, the extension packages, native library functions and Steam.
#pragma once

#include "platform/Extension_Main.h"
#include "platform/External_Functions.h"
#include "platform/Function_Platform.h"
#include "platform/Platform_Hooks.h"
#include "platform/Platform_System.h"
#include "platform/Steam_Services.h"

// Every module of the platform subsystem back to its start: between passes and in tests.
void Platform_Reset();
