// The steam_* builtins. Each row names the interfaces its work calls through, so that no builtin
// ever calls through one the library did not give: it answers as if the layer were not started.
// Rows whose answer without an interface is their own (the overlay and persona-name rows) name
// none and test it in their work.
//
#include "platform/Function_Steam.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "platform/Steam_Cloud.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Services.h"
#include "platform/Steam_Social.h"
#include "platform/Steam_UserStats.h"
#include "platform/Steam_Workshop.h"

namespace {

// ORs one bit per interface, 1 << its enumerator, so the order of the list and repeats make no
// difference. InterfacesPresent reads the same layout, and the two must change together. The masks
// below are constants, so an enumerator too large for 32 bits would stop the build.
constexpr uint32_t Uses(std::initializer_list<SteamInterface> interfaces) {
    uint32_t bits = 0;
    for (SteamInterface which : interfaces) bits |= 1u << which;
    return bits;
}

// An empty mask passes InterfacesPresent at once, so only the start test guards such a row. Its
// work has to cope by itself with an interface that is absent.
constexpr uint32_t kNone = 0;
constexpr uint32_t kUser = Uses({eSteamUser});
constexpr uint32_t kFriends = Uses({eSteamFriends});
constexpr uint32_t kUtils = Uses({eSteamUtils});
constexpr uint32_t kApps = Uses({eSteamApps});
constexpr uint32_t kStats = Uses({eSteamUserStats});
constexpr uint32_t kCloud = Uses({eSteamRemoteStorage});
constexpr uint32_t kShots = Uses({eSteamScreenshots});
constexpr uint32_t kUGC = Uses({eSteamUGC});
// Leaderboards test the log-on and name their entries' users.
constexpr uint32_t kBoards = Uses({eSteamUser, eSteamUserStats, eSteamFriends});
// Shares and publishes test the log-on; a publish names the app.
constexpr uint32_t kShare = Uses({eSteamUser, eSteamRemoteStorage});
// Covers the whole publish path: a mask must name what the called module function reaches, not
// just what the wrapper itself touches.
constexpr uint32_t kPublish = Uses({eSteamUser, eSteamRemoteStorage, eSteamUtils});
// User queries of the workshop ask for the user's account and the app.
constexpr uint32_t kUserQuery = Uses({eSteamUGC, eSteamUser, eSteamUtils});
// One interface fewer than the user query, since a query over all items needs no account. The app
// id still comes through the utilities interface.
constexpr uint32_t kAllQuery = Uses({eSteamUGC, eSteamUtils});

// Short names that keep the table's rows readable; each stands for one case of SetIdleAnswer.
constexpr SteamIdleAnswer kMinus = eSteamIdle_MinusOne;
constexpr SteamIdleAnswer kZero = eSteamIdle_Zero;
constexpr SteamIdleAnswer kText = eSteamIdle_NoText;
constexpr SteamIdleAnswer kMinus64 = eSteamIdle_Int64MinusOne;
// Used by the reset rows, whose work sets no result either, and by the start of an item update,
// where a script sees undefined instead of a handle.
constexpr SteamIdleAnswer kUndefined = eSteamIdle_Undefined;

// Steam_RunBuiltin gets here only after Steam_IsInitialised has held, so a constant 1 is enough.
// The 0 of the other case is the row's idle answer.
void W_Initialised(ScriptValue& result, int32_t, ScriptValue*) { Result_SetReal(result, 1); }

// Texts go on to the library and the modules, which take none as empty.
const char* ArgText(const ScriptValue* args, int32_t i) {
    const char* text = Arg_GetString(args, i);
    return text ? text : "";
}

// ---- overlay, persona names, user, app and languages ----

template <bool (*Ask)()>
void W_Flag(ScriptValue& result, int32_t, ScriptValue*) {
    // The question is a template argument because a row holds a plain function pointer with no
    // room for context. The rows using this have an empty mask, so Ask must have an answer even
    // without an interface.
    Result_SetBool(result, Ask());
}

// Which has to be among the interfaces in the row's mask: the gate tests row.uses and knows
// nothing of this template argument. A row naming another interface there would let the call
// through unguarded.
template <SteamEntryPoint Entry, SteamInterface Which>
void W_LibraryFlag(ScriptValue& result, int32_t, ScriptValue*) {
    Result_SetBool(result, Steam_Method<bool>(Entry, Which));
}

// The interface is fixed here, so a row can vary only the entry point and must carry kApps.
template <SteamEntryPoint Entry>
void W_AppsText(ScriptValue& result, int32_t, ScriptValue*) {
    Result_SetText(result, Steam_Text(Steam_Method<const char*>(Entry, eSteamApps)));
}

// The full 64-bit id. Steam keeps the account number in its low 32 bits, which is what the callers
// that cast it to uint32_t rely on.
uint64_t UserSteamId() { return Steam_Method<uint64_t>(eISteamUser_GetSteamID, eSteamUser); }

void W_ActivateOverlay(ScriptValue& result, int32_t, ScriptValue* args) {
    Result_SetBool(result, Steam_ActivateOverlay(Arg_GetInt32(args, 0)));
}
void W_PersonaName(ScriptValue& result, int32_t, ScriptValue*) { Result_SetText(result, Steam_GetPersonaName()); }
// Answered as an int64 because a real holds whole numbers exactly only up to 2^53:
// 9007199254740993 would come back as 9007199254740992, and an id changed like that names another
// user.
void W_UserSteamId(ScriptValue& result, int32_t, ScriptValue*) { result = ScriptValue::FromInt64(int64_t(UserSteamId())); }
// The cast drops the upper half of the id and keeps the account number: 0x0110000100000005 gives
// 5. Any 32-bit value fits a real exactly, so no int64 is needed here.
void W_UserAccountId(ScriptValue& result, int32_t, ScriptValue*) { Result_SetReal(result, uint32_t(UserSteamId())); }
void W_AppId(ScriptValue& result, int32_t, ScriptValue*) {
    Result_SetReal(result, Steam_Method<uint32_t>(eISteamUtils_GetAppID, eSteamUtils));
}
void W_OverlayBrowser(ScriptValue& result, int32_t, ScriptValue* args) {
    // The library call returns nothing, so the 1 below says only that the request was handed over,
    // not that a page opened. The row's idle answer is 0 to keep the two cases apart.
    Steam_Method<void>(eISteamFriends_ActivateGameOverlayToWebPage, eSteamFriends, ArgText(args, 0));
    Result_SetReal(result, 1);
}
void W_OverlayUser(ScriptValue& result, int32_t, ScriptValue* args) {
    // C++ does not fix the order in which a call's arguments are evaluated. Reading this one into
    // a local first makes sure argument 0 is read before argument 1; other wrappers below do the
    // same.
    const char* dialog = ArgText(args, 0);
    Steam_Method<void>(eISteamFriends_ActivateGameOverlayToUser, eSteamFriends, dialog, uint64_t(Arg_GetInt64(args, 1)));
    Result_SetReal(result, 1);
}
void W_OverlayStore(ScriptValue& result, int32_t, ScriptValue* args) {
    // The script chooses only the first value; the last is fixed at 0.
    Steam_Method<void>(eISteamFriends_ActivateGameOverlayToStore, eSteamFriends, Arg_GetUInt32(args, 0), int32_t(0));
    Result_SetReal(result, 1);
}
void W_UserPersonaName(ScriptValue& result, int32_t, ScriptValue* args) {
    // The answer is a number, not the name itself: whatever Steam_GetUserPersonaName returns is
    // set as a real.
    Result_SetReal(result, Steam_GetUserPersonaName(uint64_t(Arg_GetInt64(args, 0))));
}

// ---- statistics, achievements and leaderboards ----

template <bool (*Do)(const char*)>
void W_NameFlag(ScriptValue& result, int32_t, ScriptValue* args) {
    // Setting, reading and clearing an achievement share this shape, a name in and a flag out, and
    // differ only in the function the row plugs in.
    Result_SetBool(result, Do(ArgText(args, 0)));
}
void W_SetStatInt(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    Result_SetBool(result, Steam_SetStatInt(name, Arg_GetInt32(args, 1)));
}
void W_SetStatFloat(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    Result_SetBool(result, Steam_SetStatFloat(name, Arg_GetFloat(args, 1)));
}
void W_SetStatAvgRate(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    // The count is read in single precision, while the last argument is read as a real and keeps
    // its full precision up to the call.
    const float count = Arg_GetFloat(args, 1);
    Result_SetBool(result, Steam_SetStatAvgRate(name, count, Arg_GetReal(args, 2)));
}
void W_GetStatInt(ScriptValue& result, int32_t, ScriptValue* args) { Result_SetReal(result, Steam_GetStatInt(ArgText(args, 0))); }
void W_GetStatFloat(ScriptValue& result, int32_t, ScriptValue* args) {
    // Also serves steam_get_stat_avg_rate: an average-rate statistic takes two numbers when it is
    // set but is read back as one float.
    Result_SetReal(result, Steam_GetStatFloat(ArgText(args, 0)));
}
// Leaves the result untouched, which agrees with the undefined idle answer of both its rows. The
// template flag is all that separates the row that also clears achievements from the one that
// keeps them.
template <bool AchievementsToo>
void W_ResetAllStats(ScriptValue&, int32_t, ScriptValue*) {
    Steam_ResetAllStats(AchievementsToo);
}
void W_CreateLeaderboard(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    const int32_t sortMethod = Arg_GetInt32(args, 1);
    Result_SetBool(result, Steam_CreateLeaderboard(name, sortMethod, Arg_GetInt32(args, 2)));
}
// The score's buffer and force flag: after the name and the score, when the row takes them.
template <bool WithBuffer, bool WithForce>
void W_UploadScore(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    const int32_t score = Arg_GetInt32(args, 1);
    // Rows without a buffer pass -1 in its place. The conditional evaluates only the chosen side,
    // so argument 2 is not read as a buffer when the row does not take one.
    const int32_t buffer = WithBuffer ? Arg_GetInt32(args, 2) : -1;
    // The flag's index depends on the buffer: steam_upload_score_buffer_ext has it at 3, after
    // name, score and buffer, and steam_upload_score_ext at 2. With WithForce false the && stops
    // before any argument is read, and force is false.
    const bool force = WithForce && Arg_GetBool(args, WithBuffer ? 3 : 2);
    Result_SetReal(result, Steam_UploadScore(name, score, buffer, force));
}
// Around-user and global downloads take the same three arguments, so only the kind differs. The
// two range numbers are passed on as given, without a check of their order or sign.
template <SteamDownloadKind Kind>
void W_DownloadScores(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    const int32_t first = Arg_GetInt32(args, 1);
    Result_SetReal(result, Steam_DownloadScores(name, Kind, first, Arg_GetInt32(args, 2)));
}
void W_DownloadFriendsScores(ScriptValue& result, int32_t, ScriptValue* args) {
    // A friends download takes no range from the script, and both bounds are passed as 0.
    Result_SetReal(result, Steam_DownloadScores(ArgText(args, 0), eSteamDownload_Friends, 0, 0));
}

// ---- workshop items ----

uint64_t ArgId(const ScriptValue* args, int32_t i) { return uint64_t(Arg_GetInt64(args, i)); }

void W_UGCDownload(ScriptValue& result, int32_t, ScriptValue* args) {
    // Handles and ids are int64 values in scripts and unsigned in the library. ArgId's cast keeps
    // the bits, so a handle with the top bit set, negative in the script, becomes the same
    // unsigned value again.
    const uint64_t handle = ArgId(args, 0);
    Result_SetReal(result, Steam_UGCDownload(handle, ArgText(args, 1)));
}
// One body for both directions; the flag decides whether the item is subscribed or unsubscribed.
template <bool Subscribe>
void W_UGCSubscribe(ScriptValue& result, int32_t, ScriptValue* args) {
    Result_SetReal(result, Steam_UGCSubscribe(ArgId(args, 0), Subscribe));
}
void W_UGCNumSubscribed(ScriptValue& result, int32_t, ScriptValue*) { Result_SetReal(result, Steam_UGCNumSubscribedItems()); }
void W_UGCGetSubscribed(ScriptValue& result, int32_t, ScriptValue* args) {
    Result_SetReal(result, Steam_UGCGetSubscribedItems(Arg_GetInt32(args, 0)));
}
// Ask is a module function taking the item id and the script's number. Only its flag becomes the
// result, so further details have to reach the script another way.
template <bool (*Ask)(uint64_t, int32_t)>
void W_UGCItemInfo(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t id = ArgId(args, 0);
    Result_SetBool(result, Ask(id, Arg_GetInt32(args, 1)));
}
void W_UGCCreateItem(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint32_t app = Arg_GetUInt32(args, 0);
    Result_SetReal(result, Steam_UGCCreateItem(app, Arg_GetInt32(args, 1)));
}
void W_UGCStartItemUpdate(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint32_t app = Arg_GetUInt32(args, 0);
    // The handle opens an update that the set_item builtins fill in and
    // steam_ugc_submit_item_update sends. Each of them takes it back as argument 0, so it must
    // survive the trip through the script without losing a bit.
    const uint64_t handle = Steam_Method<uint64_t>(eISteamUGC_StartItemUpdate, eSteamUGC, app, ArgId(args, 1));
    result = ScriptValue::FromInt64(int64_t(handle));
}
template <SteamEntryPoint Entry>
void W_UGCSetItemText(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t handle = ArgId(args, 0);
    Result_SetBool(result, Steam_Method<bool>(Entry, eSteamUGC, handle, ArgText(args, 1)));
}
void W_UGCSetItemVisibility(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t handle = ArgId(args, 0);
    // The visibility number is not checked here; the library judges it and its flag is the answer.
    Result_SetBool(result, Steam_Method<bool>(eISteamUGC_SetItemVisibility, eSteamUGC, handle, Arg_GetInt32(args, 1)));
}
// The texts of the array's first row whose kind is string with no flag bits, in order; a value
// that is no array gives none.
std::vector<const char*> TagTexts(const ScriptValue& value) {
    // The pointers are borrowed from the array's strings, not copied. The list may be used only
    // while the array is unchanged, so it should not be kept beyond the current call.
    std::vector<const char*> tags;
    // The kind is tested first, because arr means something only for an array. The null and
    // row-count tests then guard the access to rows[0] below.
    if (value.Kind() != VALUE_ARRAY || !value.arr || value.arr->rowCount < 1) return tags;
    const ScriptArrayRow& row = value.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i) {
        const ScriptValue& item = row.items[i];
        // Other items are skipped without an error: the row ["a", 5, "b"] gives "a" and "b". Null
        // texts are left out too, so every pointer in the list can be read.
        if (item.Kind() == VALUE_STRING && item.flags == 0 && item.GetText()) tags.push_back(item.GetText());
    }
    return tags;
}
void W_UGCSetItemTags(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t handle = ArgId(args, 0);
    // Argument 1 is taken as a raw value because TagTexts has to see its kind. If it is no array,
    // the empty list is still handed on rather than the call being dropped.
    Result_SetBool(result, Steam_UGCSetItemTags(handle, TagTexts(args[1])));
}
template <bool (*Set)(uint64_t, const char*)>
void W_UGCSetItemPath(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t handle = ArgId(args, 0);
    Result_SetBool(result, Set(handle, ArgText(args, 1)));
}
void W_UGCSubmitItemUpdate(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t handle = ArgId(args, 0);
    Result_SetReal(result, Steam_UGCSubmitItemUpdate(handle, ArgText(args, 1)));
}
void W_UGCItemUpdateProgress(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t handle = ArgId(args, 0);
    Steam_UGCGetItemUpdateProgress(handle, Arg_GetInt32(args, 1));
    // This 1 means that the question was put, not how far the update has come; the progress is no
    // part of the result.
    Result_SetReal(result, 1);
}
// Queries: the enumeration values go to the library as the script gave them.
uint32_t ArgU32(const ScriptValue* args, int32_t i) { return Arg_GetUInt32(args, i); }
// Query handles use all 64 bits and so go out as int64. Steam's invalid query handle has every bit
// set, which reads as -1 here, the same value as the idle answer of the create rows, so one test
// in a script covers both.
void SetQuery(ScriptValue& result, uint64_t query) { result = ScriptValue::FromInt64(int64_t(query)); }
uint32_t AppId() { return Steam_Method<uint32_t>(eISteamUtils_GetAppID, eSteamUtils); }

// Shared by the short and the ex form, which differ only in where account, creator and consumer
// come from. The script gives the page as its fourth argument, but the library wants it last,
// after the two app ids.
void QueryUser(ScriptValue& result, ScriptValue* args, uint32_t account, uint32_t creator, uint32_t consumer) {
    const int32_t list = Arg_GetInt32(args, 0), matching = Arg_GetInt32(args, 1), sort = Arg_GetInt32(args, 2);
    const uint32_t page = ArgU32(args, 3);
    SetQuery(result, Steam_Method<uint64_t>(eISteamUGC_CreateQueryUserUGCRequest, eSteamUGC, account, list, matching,
                                            sort, creator, consumer, page));
}
void W_UGCQueryUser(ScriptValue& result, int32_t, ScriptValue* args) {
    // Asks for the current user's items with creator 0 and the running app as consumer.
    // UserSteamId and AppId go through two further interfaces, which is why this row carries
    // kUserQuery.
    QueryUser(result, args, uint32_t(UserSteamId()), 0, AppId());
}
void W_UGCQueryUserEx(ScriptValue& result, int32_t, ScriptValue* args) {
    // Account and both apps come from the script, so the row needs only kUGC. They are read before
    // QueryUser reads arguments 0 to 3.
    QueryUser(result, args, ArgU32(args, 4), ArgU32(args, 5), ArgU32(args, 6));
}
// Works like QueryUser but without an account, list or sort order, so the page is already argument
// 2 and the ex form's app ids are 3 and 4.
void QueryAll(ScriptValue& result, ScriptValue* args, uint32_t creator, uint32_t consumer) {
    const int32_t type = Arg_GetInt32(args, 0), matching = Arg_GetInt32(args, 1);
    const uint32_t page = ArgU32(args, 2);
    SetQuery(result, Steam_Method<uint64_t>(eISteamUGC_CreateQueryAllUGCRequest, eSteamUGC, type, matching, creator,
                                            consumer, page));
}
void W_UGCQueryAll(ScriptValue& result, int32_t, ScriptValue* args) { QueryAll(result, args, 0, AppId()); }
void W_UGCQueryAllEx(ScriptValue& result, int32_t, ScriptValue* args) {
    QueryAll(result, args, ArgU32(args, 3), ArgU32(args, 4));
}
template <SteamEntryPoint Entry>
void W_UGCQueryText(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t query = ArgId(args, 0);
    Result_SetBool(result, Steam_Method<bool>(Entry, eSteamUGC, query, ArgText(args, 1)));
}
template <SteamEntryPoint Entry>
void W_UGCQueryFlag(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t query = ArgId(args, 0);
    // Any nonzero integer counts as true, -1 and 2 included.
    Result_SetBool(result, Steam_Method<bool>(Entry, eSteamUGC, query, Arg_GetInt32(args, 1) != 0));
}
// For query settings whose value is an unsigned 32-bit number: the trend days and the
// cached-response setting.
template <SteamEntryPoint Entry>
void W_UGCQueryNumber(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t query = ArgId(args, 0);
    Result_SetBool(result, Steam_Method<bool>(Entry, eSteamUGC, query, ArgU32(args, 1)));
}
void W_UGCSendQuery(ScriptValue& result, int32_t, ScriptValue* args) { Result_SetReal(result, Steam_UGCSendQuery(ArgId(args, 0))); }
void W_UGCRequestItemDetails(ScriptValue& result, int32_t, ScriptValue* args) {
    const uint64_t item = ArgId(args, 0);
    Result_SetReal(result, Steam_UGCRequestItemDetails(item, ArgU32(args, 1)));
}

// ---- cloud files, publishing and screenshots ----

template <SteamEntryPoint Entry>
void W_CloudNameFlag(ScriptValue& result, int32_t, ScriptValue* args) {
    // Persisted, exists and delete differ only in the entry point, so the same body either asks
    // about the named file or removes it.
    Result_SetBool(result, Steam_Method<bool>(Entry, eSteamRemoteStorage, ArgText(args, 0)));
}

// Each of the two quota builtins asks for the quota afresh and keeps one field, so a script
// reading both may see values from different moments.
void W_QuotaTotal(ScriptValue& result, int32_t, ScriptValue*) { Result_SetReal(result, double(Steam_GetQuota().total)); }
void W_QuotaFree(ScriptValue& result, int32_t, ScriptValue*) {
    Result_SetReal(result, double(Steam_GetQuota().available));
}
void W_FileWrite(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* name = ArgText(args, 0);
    // The view's length is found by scanning to the first zero byte, so data cannot contain one.
    // ArgText's promise of a non-null text matters here, as a view built from a null pointer is
    // undefined behaviour.
    const std::string_view data = ArgText(args, 1);
    // The count may not reach past the text: the bytes written are the script's own.
    const int32_t count = std::clamp(Arg_GetInt32(args, 2), 0, int32_t(std::min<size_t>(data.size(), INT32_MAX)));
    // For the text "hello", counts of 3, 10 and -3 write 3, 5 and 0 bytes. The upper bound is cut
    // to INT32_MAX before the cast, so a huge text cannot turn it negative.
    Result_SetBool(result, Steam_FileWrite(name, data.data(), count));
}
void W_FileWriteFile(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* cloudName = ArgText(args, 0);
    Result_SetBool(result, Steam_FileWriteFile(cloudName, ArgText(args, 1)));
}
void W_FileRead(ScriptValue& result, int32_t, ScriptValue* args) {
    // A read that yields nothing answers the empty text, so a script cannot tell it from an empty
    // file by this result alone.
    Result_SetText(result, Steam_FileRead(ArgText(args, 0)).value_or(""));
}
void W_FileSize(ScriptValue& result, int32_t, ScriptValue* args) {
    Result_SetReal(result, Steam_Method<int32_t>(eISteamRemoteStorage_GetFileSize, eSteamRemoteStorage, ArgText(args, 0)));
}
void W_FileShare(ScriptValue& result, int32_t, ScriptValue* args) {
    Result_SetBool(result, Steam_FileShare(ArgText(args, 0)));
}
void W_PublishWorkshopFile(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* file = ArgText(args, 0);
    const char* preview = ArgText(args, 1);
    const char* title = ArgText(args, 2);
    Result_SetBool(result, Steam_PublishWorkshopFile(file, preview, title, ArgText(args, 3)));
}
void W_SendScreenshot(ScriptValue& result, int32_t, ScriptValue* args) {
    const char* file = ArgText(args, 0);
    const int32_t width = Arg_GetInt32(args, 1);
    Result_SetReal(result, double(Steam_SendScreenshot(file, width, Arg_GetInt32(args, 2))));
}

// A row's index is its identity: F_Steam is instantiated for it, and table order is registration
// order. The argument count must cover the highest index the work reads, as in
// steam_upload_score_buffer_ext, which reads index 3 and declares 4. The mask must name every
// interface the work depends on, unless the work tests for it.
constexpr SteamBuiltin kRows[] = {
    // Overlay, persona name and start state.
    {"steam_activate_overlay", 1, kMinus, kNone, W_ActivateOverlay},
    {"steam_is_overlay_enabled", 0, kMinus, kNone, W_Flag<Steam_IsOverlayEnabled>},
    {"steam_is_overlay_activated", 0, kMinus, kNone, W_Flag<Steam_IsOverlayActivated>},
    {"steam_get_persona_name", 0, kText, kNone, W_PersonaName},
    {"steam_initialised", 0, kZero, kNone, W_Initialised},
    // Cloud files, workshop publish and screenshots.
    {"steam_is_cloud_enabled_for_app", 0, kMinus, kCloud, W_LibraryFlag<eISteamRemoteStorage_IsCloudEnabledForApp, eSteamRemoteStorage>},
    {"steam_is_cloud_enabled_for_account", 0, kMinus, kCloud, W_LibraryFlag<eISteamRemoteStorage_IsCloudEnabledForAccount, eSteamRemoteStorage>},
    {"steam_file_persisted", 1, kMinus, kCloud, W_CloudNameFlag<eISteamRemoteStorage_FilePersisted>},
    {"steam_get_quota_total", 0, kMinus, kCloud, W_QuotaTotal},
    {"steam_get_quota_free", 0, kMinus, kCloud, W_QuotaFree},
    {"steam_file_write", 3, kMinus, kCloud, W_FileWrite},
    {"steam_file_write_file", 2, kMinus, kCloud, W_FileWriteFile},
    {"steam_file_read", 1, kText, kCloud, W_FileRead},
    {"steam_file_delete", 1, kMinus, kCloud, W_CloudNameFlag<eISteamRemoteStorage_FileDelete>},
    {"steam_file_exists", 1, kMinus, kCloud, W_CloudNameFlag<eISteamRemoteStorage_FileExists>},
    {"steam_file_size", 1, kMinus, kCloud, W_FileSize},
    {"steam_file_share", 1, kMinus, kShare, W_FileShare},
    {"steam_publish_workshop_file", 4, kMinus, kPublish, W_PublishWorkshopFile},
    {"steam_is_screenshot_requested", 0, kMinus, kNone, W_Flag<Steam_IsScreenshotRequested>},
    {"steam_send_screenshot", 3, kMinus, kShots, W_SendScreenshot},
    // User, languages, overlay targets and persona names.
    {"steam_is_user_logged_on", 0, kMinus, kUser, W_LibraryFlag<eISteamUser_BLoggedOn, eSteamUser>},
    {"steam_get_user_steam_id", 0, kMinus64, kUser, W_UserSteamId},
    {"steam_current_game_language", 1, kText, kApps, W_AppsText<eISteamApps_GetCurrentGameLanguage>},
    {"steam_available_languages", 1, kText, kApps, W_AppsText<eISteamApps_GetAvailableGameLanguages>},
    {"steam_activate_overlay_browser", 1, kZero, kFriends, W_OverlayBrowser},
    {"steam_activate_overlay_user", 2, kZero, kFriends, W_OverlayUser},
    {"steam_activate_overlay_store", 1, kZero, kFriends, W_OverlayStore},
    {"steam_get_user_persona_name", 1, kZero, kFriends, W_UserPersonaName},
    // Statistics, achievements and leaderboards; the last two rows are the user's and the app's.
    {"steam_set_achievement", 1, kMinus, kStats, W_NameFlag<Steam_SetAchievement>},
    {"steam_get_achievement", 1, kMinus, kStats, W_NameFlag<Steam_GetAchievement>},
    {"steam_clear_achievement", 1, kMinus, kStats, W_NameFlag<Steam_ClearAchievement>},
    {"steam_set_stat_int", 2, kMinus, kStats, W_SetStatInt},
    {"steam_set_stat_float", 2, kMinus, kStats, W_SetStatFloat},
    {"steam_set_stat_avg_rate", 3, kMinus, kStats, W_SetStatAvgRate},
    {"steam_get_stat_int", 1, kMinus, kStats, W_GetStatInt},
    {"steam_get_stat_float", 1, kMinus, kStats, W_GetStatFloat},
    {"steam_get_stat_avg_rate", 1, kMinus, kStats, W_GetStatFloat},
    {"steam_reset_all_stats", 0, kUndefined, kStats, W_ResetAllStats<false>},
    {"steam_reset_all_stats_achievements", 0, kUndefined, kStats, W_ResetAllStats<true>},
    {"steam_stats_ready", 0, kMinus, kNone, W_Flag<Steam_StatsReady>},
    {"steam_create_leaderboard", 3, kMinus, kBoards, W_CreateLeaderboard},
    {"steam_upload_score", 2, kMinus, kBoards, W_UploadScore<false, false>},
    {"steam_download_scores_around_user", 3, kMinus, kBoards, W_DownloadScores<eSteamDownload_AroundUser>},
    {"steam_download_scores", 3, kMinus, kBoards, W_DownloadScores<eSteamDownload_Global>},
    {"steam_download_friends_scores", 1, kMinus, kBoards, W_DownloadFriendsScores},
    {"steam_upload_score_buffer", 3, kMinus, kBoards, W_UploadScore<true, false>},
    {"steam_upload_score_ext", 3, kMinus, kBoards, W_UploadScore<false, true>},
    {"steam_upload_score_buffer_ext", 4, kMinus, kBoards, W_UploadScore<true, true>},
    {"steam_get_app_id", 0, kMinus, kUtils, W_AppId},
    {"steam_get_user_account_id", 0, kMinus, kUser, W_UserAccountId},
    // Workshop items.
    {"steam_ugc_download", 2, kMinus, kCloud, W_UGCDownload},
    {"steam_ugc_create_item", 2, kMinus, kUGC, W_UGCCreateItem},
    {"steam_ugc_start_item_update", 2, kUndefined, kUGC, W_UGCStartItemUpdate},
    {"steam_ugc_set_item_title", 2, kMinus, kUGC, W_UGCSetItemText<eISteamUGC_SetItemTitle>},
    {"steam_ugc_set_item_description", 2, kMinus, kUGC, W_UGCSetItemText<eISteamUGC_SetItemDescription>},
    {"steam_ugc_set_item_visibility", 2, kMinus, kUGC, W_UGCSetItemVisibility},
    {"steam_ugc_set_item_tags", 2, kMinus, kUGC, W_UGCSetItemTags},
    {"steam_ugc_set_item_content", 2, kMinus, kUGC, W_UGCSetItemPath<Steam_UGCSetItemContent>},
    {"steam_ugc_set_item_preview", 2, kMinus, kUGC, W_UGCSetItemPath<Steam_UGCSetItemPreview>},
    {"steam_ugc_submit_item_update", 2, kMinus, kUGC, W_UGCSubmitItemUpdate},
    {"steam_ugc_get_item_update_progress", 2, kMinus, kUGC, W_UGCItemUpdateProgress},
    {"steam_ugc_subscribe_item", 1, kMinus, kUGC, W_UGCSubscribe<true>},
    {"steam_ugc_unsubscribe_item", 1, kMinus, kUGC, W_UGCSubscribe<false>},
    {"steam_ugc_num_subscribed_items", 0, kMinus, kUGC, W_UGCNumSubscribed},
    {"steam_ugc_get_subscribed_items", 1, kMinus, kUGC, W_UGCGetSubscribed},
    {"steam_ugc_get_item_install_info", 2, kMinus, kUGC, W_UGCItemInfo<Steam_UGCGetItemInstallInfo>},
    {"steam_ugc_get_item_update_info", 2, kMinus, kUGC, W_UGCItemInfo<Steam_UGCGetItemUpdateInfo>},
    {"steam_ugc_request_item_details", 2, kMinus, kUGC, W_UGCRequestItemDetails},
    {"steam_ugc_create_query_user", 4, kMinus64, kUserQuery, W_UGCQueryUser},
    {"steam_ugc_create_query_user_ex", 7, kMinus64, kUGC, W_UGCQueryUserEx},
    {"steam_ugc_create_query_all", 3, kMinus64, kAllQuery, W_UGCQueryAll},
    {"steam_ugc_create_query_all_ex", 5, kMinus64, kUGC, W_UGCQueryAllEx},
    {"steam_ugc_query_set_cloud_filename_filter", 2, kMinus, kUGC, W_UGCQueryText<eISteamUGC_SetCloudFileNameFilter>},
    {"steam_ugc_query_set_match_any_tag", 2, kMinus, kUGC, W_UGCQueryFlag<eISteamUGC_SetMatchAnyTag>},
    {"steam_ugc_query_set_search_text", 2, kMinus, kUGC, W_UGCQueryText<eISteamUGC_SetSearchText>},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, kMinus, kUGC, W_UGCQueryNumber<eISteamUGC_SetRankedByTrendDays>},
    {"steam_ugc_query_add_required_tag", 2, kMinus, kUGC, W_UGCQueryText<eISteamUGC_AddRequiredTag>},
    {"steam_ugc_query_add_excluded_tag", 2, kMinus, kUGC, W_UGCQueryText<eISteamUGC_AddExcludedTag>},
    {"steam_ugc_query_set_return_long_description", 2, kMinus, kUGC, W_UGCQueryFlag<eISteamUGC_SetReturnLongDescription>},
    {"steam_ugc_query_set_return_total_only", 2, kMinus, kUGC, W_UGCQueryFlag<eISteamUGC_SetReturnTotalOnly>},
    {"steam_ugc_query_set_allow_cached_response", 2, kMinus, kUGC, W_UGCQueryNumber<eISteamUGC_SetAllowCachedResponse>},
    {"steam_ugc_send_query", 1, kMinus, kUGC, W_UGCSendQuery},
};

// Has no default case, so compilers that check switches over enumerations can point out an idle
// answer added without a case here.
void SetIdleAnswer(SteamIdleAnswer idle, ScriptValue& result) {
    switch (idle) {
        case eSteamIdle_MinusOne: Result_SetReal(result, -1); break;
        case eSteamIdle_Zero: Result_SetReal(result, 0); break;
        case eSteamIdle_NoText: Result_SetText(result, ""); break;
        case eSteamIdle_Int64MinusOne: result = ScriptValue::FromInt64(-1); break;
        // Writes nothing, so the script sees whatever the caller put in result beforehand.
        case eSteamIdle_Undefined: break;
    }
}

bool InterfacesPresent(uint32_t uses) {
    for (int32_t i = 0; i < eSteamInterfaceCount; ++i) {
        // Only interfaces named in the mask are asked for, and the first one missing settles the
        // answer. An absent interface that the row does not use has no effect.
        if ((uses & (1u << i)) && !Steam_GetInterface(SteamInterface(i))) return false;
    }
    return true;
}

// One routine per row: the call gate gives a routine no context, so the row is its template
// argument.
template <size_t Row>
void F_Steam(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Both instances are dropped, since no row's work depends on the calling object.
    Steam_RunBuiltin(kRows[Row], result, argc, args);
}

// The fold over the comma operator expands to one registration per index and runs strictly left to
// right, which is what keeps the table's order.
template <size_t... Row>
void RegisterRows(std::index_sequence<Row...>) {
    (Code_Function_Add(kRows[Row].name, F_Steam<Row>, kRows[Row].argCount, 0), ...);
}

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const SteamBuiltin> Steam_Builtins() { return kRows; }

// The sequence's length comes from the table itself, so a new row is registered without any change
// here.
void Steam_RegisterFunctions() { RegisterRows(std::make_index_sequence<std::size(kRows)>{}); }

void Steam_RunBuiltin(const SteamBuiltin& row, ScriptValue& result, int32_t argc, ScriptValue* args) {
    // The start test comes first, so no interface is asked for while the layer is down. Both tests
    // run on every call, and so a builtin begins to work as soon as its interfaces are there.
    if (!Steam_IsInitialised() || !InterfacesPresent(row.uses)) {
        SetIdleAnswer(row.idle, result);
        return;
    }
    // The work functions in the table leave argc unnamed and index args directly, relying on the
    // argument count their row was registered with.
    row.work(result, argc, args);
}
