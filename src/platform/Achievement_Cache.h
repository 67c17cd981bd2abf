// The achievement cache: reports waiting for an online achievement service, kept in the save area
// until the service accepts them, and the flag that says whether such a service is available.
//
// STAND-IN: the cache and its file come with the achievement work. Until then nothing is cached,
// loaded or saved, and the dispatcher has nothing to hand on; the flag is kept.
#pragma once

void AchievementCache_Load();
void AchievementCache_Process();
void AchievementCache_Save();
// Empties the cache list (the start of each registration pass).
void AchievementCache_Reset();

void Achievements_SetAvailable(bool available);
bool Achievements_Available();
