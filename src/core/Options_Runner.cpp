/*
 * Holds the runner's start-up options in one global and sets the debugging ones.
 */
#include "core/Options_Runner.h"

RunnerOptions g_Options;

void Runner_ResetOptions() { g_Options = RunnerOptions{}; }

void Runner_SwitchOnDebug() {
    g_Options.debugOverlayFlags = DEBUG_OVERLAY_TIMING;
    g_Options.installPhysicsAssertHandler = true;
}
