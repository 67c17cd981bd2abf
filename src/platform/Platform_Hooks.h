// The platform's part in every frame and in shut-down: the per-frame tick, the one-frame pause
// that follows the window's loss of activation, and the queue of deferred script calls that
// platform services (possibly on other threads) leave for the main thread.
//
// Main thread, except the producers' side of the queue, which any thread may use under the
// script-call lock.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CMutex;

// Once a frame, right after the input update: Platform_Update, the achievement dispatcher, then
// Platform_ProcessPauseEvent.
void Platform_Tick();
// When a game ends its run: the achievement cache is saved, then Platform_Finalise.
void Platform_Shutdown();

// The window procedure's side: the main window lost activation to another application's window.
void Platform_RegisterPauseEvent();
// A registered pause becomes the paused state for one frame: "Pause event has been registered for
// this frame" when it starts, "Pause event has been unregistered" at the next tick.
void Platform_ProcessPauseEvent();
// What os_is_paused reports.
bool Platform_IsPaused();

// Called by the asynchronous stage before it polls the requests, in this order. Platform events
// do not exist on this platform.
void Platform_ProcessEvents();
// Runs every deferred call in the queue, oldest first, holding the script-call lock throughout;
// calls queued by the scripts it runs run in the same drain. Each script runs with a blank
// scratch instance as self and other; a script that fails is reported as a not-fatal runtime
// error and the drain goes on.
void Platform_RunQueuedScripts();

// ---- producers ----
// A deferred call is consecutive queue values: the script index (a real, 0 or more), the argument
// count n (a real), then the n arguments. A producer holds the lock ("comsvslcallbacks",
// re-entrant) for the whole call it adds, so that the drain never sees half a call.
CMutex& Platform_ScriptCallLock();
// Appends one value (a copy); the caller holds the lock. The first value makes the queue.
void Platform_EnqueueScriptValue(const ScriptValue& value);
// Appends a whole call under the lock.
void Platform_QueueScriptCall(int32_t script, int32_t argc, const ScriptValue* args);

// Forgets the pause state and every queued call: between passes and in tests.
void Platform_ResetHooks();
