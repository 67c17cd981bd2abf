// The platform layer's achievement and social-dashboard services. This platform has no
// achievement service: every operation does nothing, the resend operations answer false, the
// dashboard's challenge text is empty and the player is never online. The player id, which names
// the achievement cache's file, is "player".
#pragma once
#include <cstdint>

const char* Platform_GetPlayerId();

void Platform_AchievementsLogin();
void Platform_AchievementsLogout();
bool Platform_AchievementsIsOnline();
void Platform_AchievementPost(const char* name, float percent);
void Platform_AchievementIncrement(const char* name, float amount);
void Platform_AchievementPostScore(const char* name, int32_t score);
void Platform_AchievementEvent(const char* name);
void Platform_AchievementReset();
void Platform_AchievementShowAll();
void Platform_AchievementShow(int32_t kind, const char* name);
void Platform_AchievementShowLeaderboards();
void Platform_AchievementLoadFriends();
void Platform_AchievementLoadLeaderboard(const char* name, int32_t first, int32_t last, int32_t filter);
void Platform_AchievementGetPicture(const char* name);
void Platform_AchievementGetInfo(const char* name);
void Platform_AchievementLoadProgress();
void Platform_AchievementSendChallenge(const char* to, const char* name, int32_t score, int32_t kind,
                                       const char* message);
void Platform_AchievementGetChallenges();
void Platform_AchievementShowChallengeNotifications(int32_t received, int32_t completed, int32_t won);
// The dispatcher's hand-overs of a cached report; true when the service took it.
bool Platform_AchievementResendScore(int32_t kind, const char* name, int32_t value);
bool Platform_AchievementResendProgress(int32_t kind, const char* name, float value);

void Platform_SocialStartDashboard();
void Platform_SocialMapAchievement(const char* ours, const char* theirs);
void Platform_SocialMapLeaderboard(const char* ours, const char* theirs, int32_t kind);
void Platform_SocialSendChallenge(const char* a, const char* b, const char* c);
void Platform_SocialSendInvite(const char* text);
void Platform_SocialSend(const char* a, const char* b, const char* c);
void Platform_SocialSetUrl(const char* url);
const char* Platform_SocialAcceptChallenge();
void Platform_SocialSendChallengeResult(int32_t result, const char* text);
