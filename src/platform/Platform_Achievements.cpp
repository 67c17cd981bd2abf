// No achievement service on this platform; see the header.
#include "platform/Platform_Achievements.h"

// Points to a string literal, so callers may keep the pointer but must not free or modify it. As
// the id never changes, the cache file named after it is the same for every user of this platform.
const char* Platform_GetPlayerId() { return "player"; }

void Platform_AchievementsLogin() {}
void Platform_AchievementsLogout() {}
// A constant, so logging in does not change it: code that waits for the player to come online
// would wait forever.
bool Platform_AchievementsIsOnline() { return false; }
void Platform_AchievementPost(const char*, float) {}
void Platform_AchievementIncrement(const char*, float) {}
void Platform_AchievementPostScore(const char*, int32_t) {}
void Platform_AchievementEvent(const char*) {}
void Platform_AchievementReset() {}
void Platform_AchievementShowAll() {}
void Platform_AchievementShow(int32_t, const char*) {}
void Platform_AchievementShowLeaderboards() {}
void Platform_AchievementLoadFriends() {}
void Platform_AchievementLoadLeaderboard(const char*, int32_t, int32_t, int32_t) {}
void Platform_AchievementGetPicture(const char*) {}
void Platform_AchievementGetInfo(const char*) {}
void Platform_AchievementLoadProgress() {}
void Platform_AchievementSendChallenge(const char*, const char*, int32_t, int32_t, const char*) {}
void Platform_AchievementGetChallenges() {}
void Platform_AchievementShowChallengeNotifications(int32_t, int32_t, int32_t) {}
// False tells the dispatcher that the report was not taken; answering true would make it count an
// undelivered score as handed over.
bool Platform_AchievementResendScore(int32_t, const char*, int32_t) { return false; }
bool Platform_AchievementResendProgress(int32_t, const char*, float) { return false; }

void Platform_SocialStartDashboard() {}
void Platform_SocialMapAchievement(const char*, const char*) {}
void Platform_SocialMapLeaderboard(const char*, const char*, int32_t) {}
void Platform_SocialSendChallenge(const char*, const char*, const char*) {}
void Platform_SocialSendInvite(const char*) {}
void Platform_SocialSend(const char*, const char*, const char*) {}
void Platform_SocialSetUrl(const char*) {}
// An empty text rather than null, so callers can read it without a test.
const char* Platform_SocialAcceptChallenge() { return ""; }
void Platform_SocialSendChallengeResult(int32_t, const char*) {}
