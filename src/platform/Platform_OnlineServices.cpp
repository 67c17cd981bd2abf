/*
 * Answers online and device service calls with fixed values, leaving a line of text for the
 * operations that would have acted. Those operations turn their arguments into text with Text and
 * Number and pass them to Note, which appends to one shared log that grows until
 * Platform_ResetServiceCalls. Plain queries, such as the login status, ad sizes and orientation,
 * return their constant without logging. Two parts do real work: Cloud_BuildResultMap turns a
 * request's outcome into a ds map, and Platform_NextRequestId forwards to whichever counter was
 * installed.
 */
#include "platform/Platform_OnlineServices.h"

#include <cstring>

#include "data/DS_Map.h"

namespace {

std::vector<std::string> g_calls;
int32_t (*g_nextId)() = nullptr;

// A null text is logged as an empty one, since building a std::string from null is undefined.
std::string Text(const char* text) { return text ? text : ""; }

// One log line: the operation's name and its arguments, space-separated.
template <typename... Parts>
void Note(const char* operation, const Parts&... parts) {
    // Each part brings its own leading space, so an empty part still leaves one in the line. Parts
    // are not quoted: a text with spaces reads like several arguments.
    std::string line = operation;
    ((line += ' ', line += parts), ...);
    g_calls.push_back(std::move(line));
}

// The fraction is cut off toward zero, so 2.9 is logged as "2"; a bool becomes "1" or "0".
std::string Number(double value) { return std::to_string(int64_t(value)); }

}  // namespace

// With status 0 and the data "ok", a zero byte, "body", the description is "ok" and the result
// "body". With any other status the data is one text, the error or the result by sign.
int32_t Cloud_BuildResultMap(int32_t id, int32_t status, const uint8_t* data, int32_t length) {
    // Two zero bytes after the data, so that the text after the first zero always ends.
    std::vector<char> copy(size_t(length > 0 ? length : 0) + 2, '\0');
    // Null data or a length of 0 or less leaves the buffer all zeros, so the chosen texts are
    // empty rather than absent.
    if (length > 0 && data) std::memcpy(copy.data(), data, size_t(length));
    const char* first = copy.data();
    // For "abc" without a zero byte the buffer has five bytes and this points at the last one, an
    // empty text still inside it.
    const char* afterZero = first + std::strlen(first) + 1;
    const char* error = status < 0 ? first : nullptr;
    const char* result = status == 0 ? afterZero : status > 0 ? first : nullptr;
    const char* description = status == 0 ? first : nullptr;
    // The texts point into copy, which is freed when this function returns.
    return DS_CreateMapFromPairs({{"id", double(id), nullptr},
                                  {"errorString", 0, error},
                                  {"resultString", 0, result},
                                  {"status", double(status), nullptr},
                                  {"description", 0, description}});
}

// Passing null takes the counter out again, and Platform_NextRequestId returns to -1.
void Platform_SetNextRequestId(int32_t (*nextId)()) { g_nextId = nextId; }
int32_t Platform_NextRequestId() { return g_nextId ? g_nextId() : -1; }

// The data and the builder are ignored: only the length and description are logged, and no result
// map is built.
void Platform_CloudSave(const uint8_t*, int32_t length, const char* description, CloudResultBuilder) {
    Note("CloudSave", std::to_string(length), Text(description));
}
void Platform_CloudSynchronise(CloudResultBuilder) { Note("CloudSynchronise"); }

// The comma operator logs first and then yields the 0 that is returned; the operations below use
// the same form.
double Platform_FacebookInit() { return Note("FacebookInit"), 0; }
double Platform_FacebookLogin(int32_t permissions, int32_t mode) {
    return Note("FacebookLogin", Number(permissions), Number(mode)), 0;
}
const char* Platform_FacebookStatus() { return "IDLE"; }
double Platform_FacebookGraphRequest(const char* path, const char* method, int32_t parameters, int32_t result) {
    return Note("FacebookGraphRequest", Text(path), Text(method), Number(parameters), Number(result)), 0;
}
double Platform_FacebookDialog(const char* kind, int32_t parameters, int32_t result) {
    return Note("FacebookDialog", Text(kind), Number(parameters), Number(result)), 0;
}
double Platform_FacebookLogout() { return Note("FacebookLogout"), 0; }
const char* Platform_FacebookUserId() { return ""; }
const char* Platform_FacebookAccessToken() { return ""; }
// Only the first of the seven texts is read.
double Platform_FacebookPostMessage(const char* const texts[7]) { return Note("FacebookPostMessage", Text(texts[0])), 0; }
double Platform_FacebookSendInvite(const char* const texts[4], int32_t recipients) {
    return Note("FacebookSendInvite", Text(texts[0]), Number(recipients)), 0;
}

void Platform_AdsEnable(int32_t x, int32_t y, int32_t slot) { Note("AdsEnable", Number(x), Number(y), Number(slot)); }
void Platform_AdsDisable(int32_t slot) { Note("AdsDisable", Number(slot)); }
void Platform_AdsMove(int32_t x, int32_t y, int32_t slot) { Note("AdsMove", Number(x), Number(y), Number(slot)); }
double Platform_AdsGetDisplayWidth(int32_t) { return 0; }
double Platform_AdsGetDisplayHeight(int32_t) { return 0; }
void Platform_AdsEvent(const char* event) { Note("AdsEvent", Text(event)); }
void Platform_AdsEventPreload(const char* event) { Note("AdsEventPreload", Text(event)); }
void Platform_AdsSetup(const char* settings) { Note("AdsSetup", Text(settings)); }
void Platform_LeaveRating(const char* const texts[4]) { Note("LeaveRating", Text(texts[0])); }

void Platform_AnalyticsEvent(const char* name) { Note("AnalyticsEvent", Text(name)); }
// The pairs become one argument: a = 1.5 and b = 2 are logged as "a=1,b=2".
void Platform_AnalyticsEventExt(const char* name, const std::vector<std::pair<std::string, double>>& pairs) {
    std::string kept;
    for (const auto& [key, value] : pairs) kept += (kept.empty() ? "" : ",") + key + "=" + Number(value);
    Note("AnalyticsEventExt", Text(name), kept);
}
void Platform_SetPowerSave(bool enable) { Note("SetPowerSave", Number(enable)); }
int32_t Platform_GetOrientation() { return 0; }
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) {
    Note("SetOrientations", Number(landscape), Number(portrait), Number(landscapeFlipped), Number(portraitFlipped));
}
void Platform_ImmersionPlayEffect(int32_t effect) { Note("ImmersionPlayEffect", Number(effect)); }
void Platform_ImmersionStop() { Note("ImmersionStop"); }

// This is the live log, not a copy: later calls add to it and a reset empties it.
const std::vector<std::string>& Platform_ServiceCalls() { return g_calls; }
void Platform_ResetServiceCalls() { g_calls.clear(); }
