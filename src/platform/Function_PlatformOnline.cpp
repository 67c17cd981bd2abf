// The cloud, social, advertising, rating, analytics, device-service and phone-tile builtins: their
// argument checks and the fixed answers of the platform layer (Platform_OnlineServices).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Code_Args.h"
#include "core/Code_Builtins.h"
#include "core/Console.h"
#include "core/Error_Runtime.h"
#include "core/MemoryManager.h"
#include "core/Options_Runner.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "platform/Function_PlatformRoutines.h"
#include "platform/Platform_OnlineServices.h"

namespace {

// The advertising slots run from 0 to kAdSlots - 1; SlotGood is the one place that applies the
// limit.
constexpr int32_t kAdSlots = 5;
constexpr const char* kTileNotSupported = "Windows Phone functionality not supported on this platform\n";

// The cloud savers' shared checks: two arguments, both texts.
bool CloudArgumentsGood(int32_t argc, const ScriptValue* args) {
    // The count is settled first because the next test reads both arguments. The callers have
    // already set the result to 0, so a refusal here needs to write nothing.
    if (argc != 2) {
        Error_ReportRuntime("Illegal argument count", false);
        return false;
    }
    // This proves the kind and not that there is text: a string value can hold a null pointer,
    // which is why the savers replace a missing first text with an empty one.
    if (args[0].Kind() != VALUE_STRING || args[1].Kind() != VALUE_STRING) {
        Error_ReportRuntime("Illegal argument type", false);
        return false;
    }
    return true;
}

// A file's bytes, from the save area first and then the bundle, with a zero byte after them; the
// console line and nothing when it is in neither or cannot be read.
std::vector<uint8_t> ReadCloudFile(const char* name) {
    // When the name exists in both places, the save area wins. The flag is kept because it also
    // chooses the reader below and the path shown if that reader fails.
    const bool inSaves = LoadSave_SaveFileExists(name);
    if (!inSaves && !LoadSave_BundleFileExists(name)) {
        // This line shows the bare name, as the file was found nowhere. The one further down shows
        // the full path of a file that was found but could not be read, so the console tells the
        // two failures apart.
        dbg_printf("ERROR!!! :: Failed to open file: %s\n", name);
        return {};
    }
    int32_t size = 0;
    uint8_t* bytes = inSaves ? LoadSave_ReadSaveFile(name, &size) : LoadSave_ReadBundleFile(name, &size);
    if (!bytes) {
        const std::string path = inSaves ? LoadSave_MakeSavePath(name) : LoadSave_MakeBundlePath(name);
        dbg_printf("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return {};
    }
    // The bytes are copied so that the reader's buffer can be given back with MemoryManager_Free
    // before returning. No return lies between a successful read and that release; one added there
    // would leak the buffer.
    std::vector<uint8_t> data(bytes, bytes + size);
    // The added zero also separates an empty file from a failure: a file of 0 bytes gives a vector
    // of size 1, while a failed read gives one of size 0.
    data.push_back(0);
    MemoryManager_Free(bytes);
    return data;
}

// The slot of the advertising builtins: 0 to 4, else the not-fatal error and nothing more.
bool SlotGood(int32_t slot) {
    // A false return has already been reported, so the callers simply skip their platform call and
    // write no result.
    if (slot >= 0 && slot < kAdSlots) return true;
    Error_ReportRuntime("Illegal advertising slot number", false);
    return false;
}

// The word a phone tile's one-text builtin names its argument by in its own line.
std::string_view TileArgumentWord(std::string_view name) {
    // The ending is tested first, so a name that holds "content" but ends in "title" gives
    // "title". A name matching neither test falls through to "filename".
    if (name.ends_with("title")) return "title";
    if (name.find("content") != std::string_view::npos) return "content";
    return "filename";
}

// N is taken from the caller's array, so the array's length decides how many arguments are read: a
// texts[4] with first 0 reads args[0] to args[3]. The pointers are stored as they come and the
// characters are not copied, so the arguments must outlive their use.
template <size_t N>
void ReadTexts(const ScriptValue* args, int32_t first, const char* (&texts)[N]) {
    for (size_t i = 0; i < N; ++i) texts[i] = Arg_GetString(args, first + int32_t(i));
}

}  // namespace

// ---- cloud ----

void F_CloudFileSave(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Zero is the answer for every early return below; a request id replaces it only when there is
    // something to send.
    Result_SetReal(result, 0);
    if (!CloudArgumentsGood(argc, args)) return;
    const std::vector<uint8_t> data = ReadCloudFile(args[0].GetText() ? args[0].GetText() : "");
    // Empty means the read failed and has been logged. An existing file without content still
    // carries its zero byte and goes on to be saved.
    if (data.empty()) return;
    // The id is asked for before the request is made. All three cloud routines keep this order, so
    // a change to it belongs in each of them.
    Result_SetReal(result, Platform_NextRequestId());
    // The byte added after the file is not part of it, so it is taken off the length: a file of
    // 100 bytes gives a vector of 101 and passes 100.
    Platform_CloudSave(data.data(), int32_t(data.size() - 1), args[1].GetText(), &Cloud_BuildResultMap);
}

void F_CloudStringSave(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (!CloudArgumentsGood(argc, args)) return;
    // A string of its own turns a missing text into an empty one and keeps the bytes in place for
    // the whole call below.
    const std::string text = args[0].GetText() ? args[0].GetText() : "";
    Result_SetReal(result, Platform_NextRequestId());
    // The length is in bytes and leaves out the closing zero. An empty text is not refused: it is
    // sent with length 0 and still gets a request id.
    Platform_CloudSave(reinterpret_cast<const uint8_t*>(text.c_str()), int32_t(text.size()), args[1].GetText(),
                       &Cloud_BuildResultMap);
}

void F_CloudSynchronise(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    // There are no arguments to check, so this one answers with a request id on every call.
    Result_SetReal(result, Platform_NextRequestId());
    Platform_CloudSynchronise(&Cloud_BuildResultMap);
}

// ---- the social network ----

void F_FacebookInit(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_FacebookInit());
}
void F_FacebookLogin(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Platform_FacebookLogin(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
void F_FacebookStatus(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result.SetString(Platform_FacebookStatus());
}
void F_FacebookGraphRequest(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Platform_FacebookGraphRequest(Arg_GetString(args, 0), Arg_GetString(args, 1),
                                                         Arg_GetInt32(args, 2), Arg_GetInt32(args, 3)));
}
void F_FacebookDialog(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, Platform_FacebookDialog(Arg_GetString(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}
void F_FacebookLogout(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, Platform_FacebookLogout());
}
void F_FacebookUserId(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result.SetString(Platform_FacebookUserId());
}
void F_FacebookAccessToken(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    result.SetString(Platform_FacebookAccessToken());
}
void F_FacebookPostMessage(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* texts[7];
    // The array's length makes this read arguments 0 to 6. The platform function gets them as one
    // array in script order, so their positions carry the meaning.
    ReadTexts(args, 0, texts);
    Result_SetReal(result, Platform_FacebookPostMessage(texts));
}
void F_FacebookSendInvite(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* texts[4];
    ReadTexts(args, 0, texts);
    // Four texts fill positions 0 to 3, which puts the integer at 4. A longer array would move it.
    Result_SetReal(result, Platform_FacebookSendInvite(texts, Arg_GetInt32(args, 4)));
}

// ---- advertising and rating ----

void F_Nothing(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {}

void F_AdsEnable(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AdsEnable(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}
void F_TarrowEnableAds(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The fixed third argument is the slot, 0, which matches the slot F_AdsDisable falls back to
    // when called without arguments.
    Platform_AdsEnable(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), 0);
}
// Tarrow_DisableAds is registered without arguments: called so, it disables slot 0, the one
// Tarrow_EnableAds shows.
void F_AdsDisable(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // argc is tested before args is touched, since a builtin registered without arguments has no
    // args[0] to read.
    const int32_t slot = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    if (SlotGood(slot)) Platform_AdsDisable(slot);
}
void F_AdsMove(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    // The slot is the last argument here, while the disabling and size routines take it first. It
    // is checked before the position is read and passed on.
    const int32_t slot = Arg_GetInt32(args, 2);
    if (SlotGood(slot)) Platform_AdsMove(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), slot);
}
void F_AdsGetDisplayWidth(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t slot = Arg_GetInt32(args, 0);
    // A bad slot leaves the result slot unwritten; no zero is put in its place.
    if (SlotGood(slot)) Result_SetReal(result, Platform_AdsGetDisplayWidth(slot));
}
void F_AdsGetDisplayHeight(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const int32_t slot = Arg_GetInt32(args, 0);
    if (SlotGood(slot)) Result_SetReal(result, Platform_AdsGetDisplayHeight(slot));
}
void F_AdsEvent(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AdsEvent(Arg_GetString(args, 0));
}
void F_AdsEventPreload(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AdsEventPreload(Arg_GetString(args, 0));
}
void F_AdsSetup(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AdsSetup(Arg_GetString(args, 0));
}
void F_LeaveRating(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    const char* texts[4];
    ReadTexts(args, 0, texts);
    Platform_LeaveRating(texts);
}

// ---- analytics and device services ----

void F_AnalyticsEvent(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_AnalyticsEvent(Arg_GetString(args, 0));
}

void F_AnalyticsEventExt(ScriptValue&, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    // Without an event name there is nothing to send. Leaving here also keeps argc - 1 below from
    // going negative.
    if (argc < 1) return;
    const char* name = Arg_GetString(args, 0);
    std::vector<std::pair<std::string, double>> pairs;
    bool malformed = false;
    // The name is taken off and the rest is halved, so a last argument without a partner is
    // ignored and not counted as malformed. With argc 4 there are 3 left, giving 1 pair, and
    // args[3] is never looked at.
    const int32_t count = (argc - 1) / 2;
    for (int32_t i = 0; argc - 1 >= 2 && i < count; ++i) {
        // Pair i starts just after the name: pair 0 is args[1] and args[2], pair 1 is args[3] and
        // args[4].
        const ScriptValue& key = args[1 + 2 * i];
        const ScriptValue& value = args[2 + 2 * i];
        // The kinds must match exactly, so a number held as an integer counts as malformed too.
        // The loop goes on after a bad pair, but the flag already settles that nothing will be
        // sent.
        if (key.Kind() != VALUE_STRING || value.Kind() != VALUE_REAL) {
            malformed = true;
            continue;
        }
        // The real is read straight from the value because its kind was just proved. The key is
        // copied into the vector's own string, with an empty one for a missing text.
        pairs.emplace_back(key.GetText() ? key.GetText() : "", value.real);
    }
    // One bad pair drops the whole event, good pairs included. The check stands after the loop, so
    // several bad pairs still give a single message.
    if (malformed) return Error_Show("malformed analytics parameter must be string, number pair", false);
    // A name alone, or a name with one unpaired argument, goes out as a plain event, so the
    // extended call is made only with at least one pair.
    if (pairs.empty()) return Platform_AnalyticsEvent(name);
    Platform_AnalyticsEventExt(name, pairs);
}

void F_OsPowersaveEnable(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_SetPowerSave(Arg_GetBool(args, 0));
}

void F_OsLockOrientation(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Result_SetReal(result, 0);
    if (Arg_GetInt32(args, 0) > 0) {
        // The orientation is read once and compared four times, so at most one flag is true. For 1
        // the call is (false, true, false, false), which allows portrait alone, going by the order
        // of the options in the other branch.
        const int32_t o = Platform_GetOrientation();
        Platform_SetOrientations(o == 0, o == 1, o == 2, o == 3);
    } else {
        // Unlocking goes back to the orientations in the game's options. It does not allow all
        // four, nor restore what was in force before the lock.
        Platform_SetOrientations(g_Options.orientLandscape, g_Options.orientPortrait, g_Options.orientLandscapeFlipped,
                                 g_Options.orientPortraitFlipped);
    }
}

void F_ImmersionPlayEffect(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    Platform_ImmersionPlayEffect(Arg_GetInt32(args, 0));
}
void F_ImmersionStop(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) { Platform_ImmersionStop(); }

// ---- phone tiles ----

void F_TileText(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    // Correct arguments do not make the call work: they lead to the not-supported line, and
    // anything else to the usage line below. The result is 0 either way.
    if (argc == 1 && args[0].Kind() == VALUE_STRING) {
        dbg_printf("%s", kTileNotSupported);
        return;
    }
    // Several builtins share this routine, so the name for the message has to come from the
    // builtin now running.
    const std::string_view name = Code_CurrentBuiltinName();
    // For a builtin named x_title this builds "incorrect arguments to x_title( title )". The views
    // are turned into strings first because a view need not end in a zero, which %s relies on.
    const std::string line =
        "incorrect arguments to " + std::string(name) + "( " + std::string(TileArgumentWord(name)) + " )\n";
    dbg_printf("%s", line.c_str());
}

void F_TileNotSupported(ScriptValue&, CInstance*, CInstance*, int32_t, ScriptValue*) {
    dbg_printf("%s", kTileNotSupported);
}

void F_TileWideContent(ScriptValue& result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    Result_SetReal(result, 0);
    dbg_printf("%s", kTileNotSupported);
}

void F_TileCycleImages(ScriptValue& result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    Result_SetReal(result, 0);
    // One to nine arguments are accepted, and only the first one's kind is checked. The lower
    // bound stands before args[0] so that a call without arguments does not read it.
    if (argc >= 1 && argc <= 9 && args[0].Kind() == VALUE_STRING) {
        dbg_printf("%s", kTileNotSupported);
        return;
    }
    dbg_printf("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    // Here a bad call raises a runtime error as well as the console line; F_TileText leaves it at
    // the line.
    Error_ReportRuntime("Illegal argument count", false);
}
