// The user-stats module of the Steam layer: the user's statistics and achievements, asked for at
// start and stored once a frame after a change; and leaderboards, looked up (or created) by name,
// with uploads and downloads for boards still being looked up queued until the look-up ends.
// Upload and download results reach the game as events of kind 69.
//
// Downloaded entries come from other players: their count is cut to 100, each entry's details to
// 64, and every name is read within the bytes the library hands over.
//
// State: the stats flags, the upload id counter, the board table, the queue and the finished
// downloads waiting for delivery, from Steam_UserStats_Init to Steam_UserStats_Shutdown. Main
// thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Steam_Results.h"

inline constexpr int32_t kSteamBoardNameSize = 128;  // terminator included
inline constexpr int32_t kSteamMaxEntries = 100;
inline constexpr int32_t kSteamMaxDetails = 64;
inline constexpr int32_t kSteamMaxDetailBytes = 256;

// Download kinds: global, around the user, the user's friends.
enum SteamDownloadKind : int32_t { eSteamDownload_Global, eSteamDownload_AroundUser, eSteamDownload_Friends };

bool Steam_StatsReady();
// Each gives false (0) without calling the library while the statistics have not arrived; an
// accepted change marks them for the next frame's store.
bool Steam_SetAchievement(const char* name);
bool Steam_ClearAchievement(const char* name);
bool Steam_GetAchievement(const char* name);
bool Steam_SetStatInt(const char* name, int32_t value);
bool Steam_SetStatFloat(const char* name, float value);
bool Steam_SetStatAvgRate(const char* name, float count, double sessionLength);
int32_t Steam_GetStatInt(const char* name);
float Steam_GetStatFloat(const char* name);
void Steam_ResetAllStats(bool achievementsToo);

// 1, or 0 with a console line when the user is not logged on.
bool Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType);
// The upload id, or -1 with a console line when the user is not logged on. `buffer` below 0: no
// details.
int32_t Steam_UploadScore(const char* name, int32_t score, int32_t buffer, bool force);
// The request id of the "leaderboard_download" event, or -1 when the user is not logged on.
int32_t Steam_DownloadScores(const char* name, int32_t kind, int32_t first, int32_t last);

// A finished download as it waits for its event.
struct LeaderboardDownloadResult {
    bool failed = false;
    uint64_t board = 0;
    std::string boardName;
    int32_t entryCount = 0;  // at most kSteamMaxEntries
    std::array<LeaderboardEntry_t, kSteamMaxEntries> entries{};
    std::array<std::array<int32_t, kSteamMaxDetails>, kSteamMaxEntries> details{};
};

// Reads entry `index` of a download into `entry` and up to `maxDetails` details, as
// GetDownloadedLeaderboardEntry does.
using SteamEntryReader = std::function<bool(int32_t index, LeaderboardEntry_t& entry, int32_t* details, int32_t maxDetails)>;
// Fills the result from the library's report: the count and each entry's detail count cut to
// their bounds.
void Steam_FillDownload(LeaderboardDownloadResult& out, const LeaderboardScoresDownloaded_t& report,
                        std::string_view boardName, const SteamEntryReader& read);

// The persona name of an entry's user.
using SteamNameOf = std::function<std::string(uint64_t user)>;
// A backslash before every '"' and '\'.
std::string Steam_EscapeJsonText(std::string_view text);
// The "entries" text of a download's event.
std::string Steam_BuildEntriesText(const LeaderboardDownloadResult& result, const SteamNameOf& nameOf);
// The download's event map; its index.
int32_t Steam_BuildDownloadEvent(int32_t id, const LeaderboardDownloadResult& result, const SteamNameOf& nameOf);
