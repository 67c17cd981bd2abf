/*
 * Puts the platform modules back to their starting state by running each one's reset in turn.
 */
#include "platform/Platform_Services.h"

#include "platform/Achievement_Cache.h"
#include "platform/Platform_OnlineServices.h"

void Platform_Reset() {
    Platform_ResetHooks();
    Extension_Free();
    AchievementCache_Reset();
    Achievements_SetAvailable(false);
    Steam_Reset();
    Platform_ResetServiceCalls();
}
