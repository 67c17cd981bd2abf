/*
 * Answers the game's questions about the store's overlay, persona names and screenshot key. The
 * two callbacks only set flags in g_social, which the game reads later by polling; the other calls
 * go straight to the library. Another user's name is delivered as an event, under a request id
 * opened here.
 */
#include "platform/Steam_Social.h"

#include <memory>

#include "core/Console.h"
#include "data/DS_Map.h"
#include "data/Function_Data_Structures.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Cloud.h"
#include "platform/Steam_Events.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Modules.h"
#include "platform/Steam_Results.h"

namespace {

// The overlay's dialogs by the index steam_activate_overlay takes.
const char* const kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup", "Achievements"};

struct SocialState {
    bool overlayActive = false;
    bool screenshotRequested = false;
    std::unique_ptr<Steam_Callback> overlay;      // CSteamFriendsCallbacks
    std::unique_ptr<Steam_Callback> screenshots;  // ScreenshotCallbacks
};
SocialState g_social;

void OnOverlay(const void* data) {
    g_social.overlayActive = static_cast<const GameOverlayActivated_t*>(data)->active != 0;
    dbg_printf(g_social.overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
}

bool HaveFriends() { return Steam_GetInterface(eSteamFriends) != nullptr; }

}  // namespace

// The callback object is made before the hook is switched on, so a reported press has a receiver;
// without the screenshots interface no hook is asked for.
void Steam_Screenshots_Init() {
    g_social.screenshotRequested = false;
    g_social.screenshots = std::make_unique<Steam_Callback>(2302, int32_t(sizeof(ScreenshotRequested_t)),
                                                           [](const void*) { g_social.screenshotRequested = true; });
    if (Steam_GetInterface(eSteamScreenshots)) Steam_Method<void>(eISteamScreenshots_HookScreenshots, eSteamScreenshots, true);
}

void Steam_Screenshots_Shutdown() { g_social.screenshots.reset(); }

void Steam_Friends_Init() {
    g_social.overlayActive = false;
    g_social.overlay = std::make_unique<Steam_Callback>(331, int32_t(sizeof(GameOverlayActivated_t)), OnOverlay);
}

void Steam_Friends_Shutdown() { g_social.overlay.reset(); }

std::string Steam_Text(const char* text) { return text ? text : ""; }

bool Steam_ActivateOverlay(int32_t index) {
    if (!HaveFriends() || index < 0 || index >= int32_t(std::size(kOverlayDialogs))) return false;
    Steam_Method<void>(eISteamFriends_ActivateGameOverlay, eSteamFriends, kOverlayDialogs[index]);
    return true;
}

bool Steam_IsOverlayEnabled() {
    return Steam_GetInterface(eSteamUtils) && Steam_Method<bool>(eISteamUtils_IsOverlayEnabled, eSteamUtils);
}

// The flag alone would mislead: Steam_Friends_Shutdown drops the callback object but leaves the
// flag as it was, so a stop while the overlay is open would still read as active.
bool Steam_IsOverlayActivated() { return g_social.overlay && g_social.overlayActive; }

std::string Steam_GetPersonaName() {
    if (!HaveFriends()) return "Unknown";
    return Steam_Text(Steam_Method<const char*>(eISteamFriends_GetPersonaName, eSteamFriends));
}

int32_t Steam_GetUserPersonaName(uint64_t steamId) {
    const int32_t id = Steam_OpenRequest();
    // True: the library has yet to fetch the name, and says so by a callback the layer does not take.
    if (Steam_Method<bool>(eISteamFriends_RequestUserInformation, eSteamFriends, steamId, true)) {
        // No map builder is given, so the id is finished without an event; the caller still gets
        // it back.
        Steam_FinishRequest(id, nullptr);
        return id;
    }
    const std::string name = Steam_Text(Steam_Method<const char*>(eISteamFriends_GetFriendPersonaName, eSteamFriends, steamId));
    Steam_FinishRequest(id, [name, steamId](int32_t requestId) {
        const int32_t map = DS_CreateMapFromPairs({{"id", double(requestId), nullptr},
                                                   {"event_type", 0, "user_persona_name"},
                                                   {"persona_name", 0, name.c_str()}});
        // Added as a 64-bit integer, since the pairs carry numbers as doubles, exact only up to
        // 2^53: 9007199254740993 would come back as 9007199254740992.
        DS_MapAddInt64(map, "steamid", int64_t(steamId));
        return map;
    });
    return id;
}

bool Steam_IsScreenshotRequested() {
    if (!g_social.screenshotRequested) return false;
    // Reading takes the flag down, so two presses before one call give a single true, and the next
    // call answers false.
    g_social.screenshotRequested = false;
    return true;
}

int64_t Steam_SendScreenshot(const char* fileName, int32_t width, int32_t height) {
    const std::optional<SteamLocalFile> local = Steam_FindLocalFile(fileName);
    if (!local) {
        dbg_printf("steam_send_screenshot: failed to find file %s\n", fileName);
        return -1;
    }
    // The library's handle is unsigned 32-bit and widened to 64, so even 4294967295 stays positive
    // and cannot be taken for the -1 above.
    return Steam_Method<uint32_t>(eISteamScreenshots_AddScreenshotToLibrary, eSteamScreenshots, local->path.c_str(),
                                  static_cast<const char*>(nullptr), width, height);
}
