// STAND-IN for the achievement cache; see the header.
#include "platform/Achievement_Cache.h"

namespace {
bool g_available = false;
}  // namespace

void AchievementCache_Load() {}
void AchievementCache_Process() {}
void AchievementCache_Save() {}
void AchievementCache_Reset() {}

void Achievements_SetAvailable(bool available) { g_available = available; }
bool Achievements_Available() { return g_available; }
