// The platform layer's online and device services that this platform does not have: cloud
// storage, the social network, advertising, store rating, analytics, power saving, screen
// orientation and haptics. Each operation answers the fixed value that games written for several
// platforms expect and does nothing more; no cloud request is ever made, so no cloud event comes.
//
// Each call is noted in a short log (the operation's name and what it was given), which is all
// there is to see of them; the log is cleared with the platform's state.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The cloud result map of a finished cloud request, from its id, status and data (copied with
// two zero bytes after them): "id"; "errorString" (the data's text when the status is below 0);
// "resultString" (status 0: the text after the data's first zero byte; above 0: the data's
// text); "status"; "description" (status 0: the data's first text). A key without a text holds
// the real 0.
int32_t Cloud_BuildResultMap(int32_t id, int32_t status, const uint8_t* data, int32_t length);
using CloudResultBuilder = int32_t (*)(int32_t id, int32_t status, const uint8_t* data, int32_t length);

// The id the next asynchronous request will take, from the request list, which sits above the
// platform and installs its counter here; -1 before it does.
void Platform_SetNextRequestId(int32_t (*nextId)());
int32_t Platform_NextRequestId();

void Platform_CloudSave(const uint8_t* data, int32_t length, const char* description, CloudResultBuilder builder);
void Platform_CloudSynchronise(CloudResultBuilder builder);

double Platform_FacebookInit();
double Platform_FacebookLogin(int32_t permissions, int32_t mode);
const char* Platform_FacebookStatus();  // "IDLE"
double Platform_FacebookGraphRequest(const char* path, const char* method, int32_t parameters, int32_t result);
double Platform_FacebookDialog(const char* kind, int32_t parameters, int32_t result);
double Platform_FacebookLogout();
const char* Platform_FacebookUserId();       // empty
const char* Platform_FacebookAccessToken();  // empty
double Platform_FacebookPostMessage(const char* const texts[7]);
double Platform_FacebookSendInvite(const char* const texts[4], int32_t recipients);

void Platform_AdsEnable(int32_t x, int32_t y, int32_t slot);
void Platform_AdsDisable(int32_t slot);
void Platform_AdsMove(int32_t x, int32_t y, int32_t slot);
double Platform_AdsGetDisplayWidth(int32_t slot);   // 0
double Platform_AdsGetDisplayHeight(int32_t slot);  // 0
void Platform_AdsEvent(const char* event);
void Platform_AdsEventPreload(const char* event);
void Platform_AdsSetup(const char* settings);
void Platform_LeaveRating(const char* const texts[4]);

void Platform_AnalyticsEvent(const char* name);
void Platform_AnalyticsEventExt(const char* name, const std::vector<std::pair<std::string, double>>& pairs);
void Platform_SetPowerSave(bool enable);
// 0 landscape, 1 portrait, 2 landscape flipped, 3 portrait flipped; a desktop is landscape.
int32_t Platform_GetOrientation();
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
void Platform_ImmersionPlayEffect(int32_t effect);
void Platform_ImmersionStop();

// The calls made since the last reset, one line each ("AdsEnable 10 20 0").
const std::vector<std::string>& Platform_ServiceCalls();
void Platform_ResetServiceCalls();
