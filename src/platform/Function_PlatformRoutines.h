// The routines of the platform builtin family, shared by its registration table. Each only reads
// and checks its arguments and calls the platform layer.
#pragma once
#include <cstdint>

#include "core/Value_Script.h"

class CInstance;

// The builtin signature as a function type, so that one line declares several routines.
using PlatformRoutine = void(ScriptValue& result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// Fixed answers: the real 0, and a string without text.
PlatformRoutine F_RealZero, F_NoText;

// System, URL and launch (F_UrlOpenExt is url_open with only the URL of its arguments).
PlatformRoutine F_UrlOpen, F_UrlOpenExt, F_UrlGetDomain, F_OsGetInfo, F_OsGetLanguage, F_OsGetRegion, F_OsGetConfig,
    F_GetTimer, F_GetDevice, F_GetCPUDetails, F_CodeIsCompiled, F_ReleaseMode, F_PlayerRun, F_PlayerRestarted,
    F_PlayerLaunchArgs;

// The pause state and the screen's density.
PlatformRoutine F_OsIsPaused, F_DisplayGetDpiX, F_DisplayGetDpiY;

// Cloud, the social network, advertising and rating, analytics and device services, and phone
// tiles (Function_PlatformOnline.cpp). F_Nothing reads nothing and leaves no result.
PlatformRoutine F_CloudFileSave, F_CloudStringSave, F_CloudSynchronise, F_FacebookInit, F_FacebookLogin,
    F_FacebookStatus, F_FacebookGraphRequest, F_FacebookDialog, F_FacebookLogout, F_FacebookUserId,
    F_FacebookAccessToken, F_FacebookPostMessage, F_FacebookSendInvite, F_Nothing, F_AdsEnable, F_TarrowEnableAds,
    F_AdsDisable, F_AdsMove, F_AdsGetDisplayWidth, F_AdsGetDisplayHeight, F_AdsEvent, F_AdsEventPreload, F_AdsSetup,
    F_LeaveRating, F_AnalyticsEvent, F_AnalyticsEventExt, F_OsPowersaveEnable, F_OsLockOrientation,
    F_ImmersionPlayEffect, F_ImmersionStop, F_TileText, F_TileNotSupported, F_TileWideContent, F_TileCycleImages;

// The achievement and social-dashboard groups (Function_PlatformAchievements.cpp).
PlatformRoutine F_AchievementAvailable, F_AchievementLogin, F_AchievementLogout, F_AchievementPost,
    F_AchievementIncrement, F_AchievementPostScore, F_AchievementEvent, F_AchievementReset, F_AchievementShowAll,
    F_AchievementShow, F_AchievementShowLeaderboards, F_AchievementLoadFriends, F_AchievementLoadLeaderboard,
    F_AchievementGetPic, F_AchievementGetInfo, F_AchievementLoadProgress, F_AchievementSendChallenge,
    F_AchievementGetChallenges, F_AchievementShowChallengeNotifications, F_SocialStartDashboard,
    F_SocialMapAchievement, F_SocialMapLeaderboard, F_SocialSendChallenge, F_SocialSendInvite, F_SocialSend,
    F_SocialSetUrl, F_SocialAcceptChallenge, F_SocialIsOnline, F_SocialSendChallengeResult;

// The display, GUI and pointer groups (Function_PlatformDisplay.cpp).
PlatformRoutine F_DisplaySetGuiSize, F_DisplaySetGuiMaximise, F_DisplayGetGuiWidth, F_DisplayGetGuiHeight,
    F_DeviceMouseCheckButton, F_DeviceMouseCheckButtonPressed, F_DeviceMouseCheckButtonReleased, F_DeviceMouseX,
    F_DeviceMouseY, F_DeviceMouseRawX, F_DeviceMouseRawY, F_DeviceMouseXToGui, F_DeviceMouseYToGui, F_WindowHasFocus,
    F_AppSurfaceEnable, F_AppSurfaceDrawEnable, F_AppSurfaceIsEnabled, F_ApplicationGetPosition, F_VirtualKeyAdd,
    F_VirtualKeyDelete, F_VirtualKeyShow, F_VirtualKeyHide;
