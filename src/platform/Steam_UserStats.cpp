/*
 * Passes statistics, achievements and leaderboard requests between the game and the store's
 * library. Statistic calls answer false or 0 until the library has delivered the user's values; an
 * accepted change then marks the state dirty, and the next flush stores it. Leaderboards need a
 * handle first: a request for an unknown name adds a slot, starts a look-up and waits in a queue,
 * which is sent when the handle arrives or dropped when the board is not found. Results reach the
 * game as events, whose maps are built at delivery from copies taken in the callback.
 */
#include "platform/Steam_UserStats.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/Base64.h"
#include "core/Console.h"
#include "data/Buffer_Core.h"
#include "data/Buffer_Table.h"
#include "data/DS_Map.h"
#include "platform/Steam_Callbacks.h"
#include "platform/Steam_Events.h"
#include "platform/Steam_Interface.h"
#include "platform/Steam_Modules.h"
#include "platform/Steam_Social.h"

namespace {

// UploadLeaderboardScore's methods: keep the better score, or force the new one.
constexpr int32_t kKeepBest = 1;
constexpr int32_t kForceUpdate = 2;
// UserStatsStored_t's result when some values failed to validate.
constexpr int32_t kResultInvalidParam = 8;
constexpr int32_t kBoardSlotsStep = 64;

// One board by name, kept from the first request for it until a look-up reports it missing. While
// `found` is false the handle is 0 and must not be used; `createRequested` tells that a creating
// look-up was started. AddLeaderboardSlot fills the fields by position, so their order matters.
struct BoardSlot {
    uint64_t handle = 0;
    std::string name;  // at most kSteamBoardNameSize - 1 bytes
    bool found = false;
    bool createRequested = false;
};

// A request waiting for its board's look-up, in one of two shapes: an upload uses score, uploadId
// and details, a download uses kind, first, last and requestId. Both are built by position in
// Steam_UploadScore and Steam_DownloadScores, so a field moved or inserted here shifts their
// values.
struct QueuedRequest {
    std::string board;
    bool upload = false;
    int32_t score = 0;
    int32_t uploadId = 0;
    std::vector<int32_t> details;
    int32_t kind = 0, first = 0, last = 0;
    int32_t requestId = -1;
};

struct StatsState {
    bool ready = false;
    bool dirty = false;
    int32_t nextUploadId = 1;
    std::vector<std::unique_ptr<Steam_Callback>> callbacks;  // UserStatCallbacks
    std::vector<BoardSlot> boards;
    std::list<QueuedRequest> queue;  // newest first
};
StatsState g_stats;

// Cuts a name to the length a slot keeps; strnlen also stops the read there when no terminator
// comes earlier. Names that differ only past that length therefore share one slot.
std::string BoardName(const char* name) { return std::string(name, strnlen(name, kSteamBoardNameSize - 1)); }

bool LoggedOn() { return Steam_Method<bool>(eISteamUser_BLoggedOn, eSteamUser); }

// The board's name as the library tells it, read within its bound.
std::string LibraryBoardName(uint64_t handle) {
    const char* name = Steam_Method<const char*>(eISteamUserStats_GetLeaderboardName, eSteamUserStats, handle);
    return name ? BoardName(name) : std::string();
}

std::string PersonaOf(uint64_t user) {
    return Steam_Text(Steam_Method<const char*>(eISteamFriends_GetFriendPersonaName, eSteamFriends, user));
}

// Callbacks carrying a game id act for this game alone: low word the app id, high word 0.
bool ForThisGame(uint64_t gameId) {
    // The whole 64 bits are compared: with app id 1000, game id 1000 passes, while 4294968296
    // (high word 1, low word 1000) does not.
    return Steam_GetInterface(eSteamUtils) && gameId == uint64_t(Steam_Method<uint32_t>(eISteamUtils_GetAppID, eSteamUtils));
}

void OnStatsReceived(const void* data) {
    const auto& result = *static_cast<const UserStatsReceived_t*>(data);
    if (!ForThisGame(result.gameId)) return;
    if (result.result == kSteamResultOK) {
        dbg_printf("Received stats and achievements from Steam\n");
        g_stats.ready = true;
    } else {
        dbg_printf("RequestStats - failed: %d\n", result.result);
    }
}

void OnStatsStored(const void* data) {
    const auto& result = *static_cast<const UserStatsStored_t*>(data);
    if (!ForThisGame(result.gameId)) return;
    if (result.result == kSteamResultOK) {
        dbg_printf("StoreStats - success\n");
    } else if (result.result == kResultInvalidParam) {
        dbg_printf("StoreStats - some failed to validate\n");
    } else {
        dbg_printf("Error storing stats\n");
    }
}

void OnAchievementStored(const void* data) {
    if (ForThisGame(static_cast<const UserAchievementStored_t*>(data)->gameId)) dbg_printf("achievement store SUCCESS\n");
}

// A change the library accepted is stored with the next frame's flush.
bool Changed(bool accepted) {
    if (accepted) g_stats.dirty = true;
    return accepted;
}

// The pointer leads into the vector: adding a slot may move them all and RemoveSlot moves the last
// one, so it must not be kept across either.
BoardSlot* FindSlot(const std::string& name) {
    const auto found = std::find_if(g_stats.boards.begin(), g_stats.boards.end(),
                                    [&](const BoardSlot& slot) { return slot.name == name; });
    return found == g_stats.boards.end() ? nullptr : &*found;
}

void AddLeaderboardSlot(const std::string& name, bool createRequested) {
    if (g_stats.boards.size() == g_stats.boards.capacity()) g_stats.boards.reserve(g_stats.boards.size() + kBoardSlotsStep);
    g_stats.boards.push_back(BoardSlot{0, name, false, createRequested});
}

// The last slot is moved into the gap instead of shifting the rest down; the order of the slots
// carries no meaning, as FindSlot goes by name.
void RemoveSlot(const std::string& name) {
    BoardSlot* slot = FindSlot(name);
    if (!slot) return;
    *slot = std::move(g_stats.boards.back());
    g_stats.boards.pop_back();
}

// ---- uploads and downloads ----

void OnUploaded(int32_t uploadId, const LeaderboardScoreUploaded_t& result, bool ioFailure) {
    const std::string name = LibraryBoardName(result.board);
    bool success = false, updated = false;
    if (ioFailure) {
        dbg_printf("IO Error uploading score %d to \"%s\"\n", result.score, name.c_str());
    } else if (result.success == 0) {
        dbg_printf("Failed to upload score %d to \"%s\"\n", result.score, name.c_str());
    } else {
        success = true;
        updated = result.scoreChanged != 0;
        dbg_printf(updated ? "uploaded score %d to lb %s - score was updated\n"
                           : "uploaded score %d to lb %s - score was not updated\n",
                   result.score, name.c_str());
    }
    const double score = result.score;
    // The post_id is the number Steam_UploadScore returned, by which the game matches this event
    // to its upload. Success and updated are separate: a score that was accepted but did not
    // replace the kept one gives success 1 and updated 0.
    Steam_PostEvent([=](int32_t) {
        return DS_CreateMapFromPairs({{"event_type", 0, "leaderboard_upload"},
                                      {"lb_name", 0, name.c_str()},
                                      {"success", success ? 1.0 : 0.0, nullptr},
                                      {"updated", updated ? 1.0 : 0.0, nullptr},
                                      {"post_id", double(uploadId), nullptr},
                                      {"score", score, nullptr}});
    });
}

void Upload(uint64_t handle, int32_t method, int32_t score, const std::vector<int32_t>& details, int32_t uploadId) {
    const uint64_t call = Steam_Method<uint64_t>(eISteamUserStats_UploadLeaderboardScore, eSteamUserStats, handle, method,
                                                 score, details.empty() ? nullptr : details.data(), int32_t(details.size()));
    Steam_BindOnce(1106, sizeof(LeaderboardScoreUploaded_t), call, [uploadId](const void* data, bool ioFailure) {
        OnUploaded(uploadId, *static_cast<const LeaderboardScoreUploaded_t*>(data), ioFailure);
        return uint64_t(0);
    });
}

// The entries' names are asked for now, while the library is surely open; the map is made at the
// delivery.
void FinishDownload(int32_t id, std::shared_ptr<const LeaderboardDownloadResult> result) {
    auto names = std::make_shared<std::map<uint64_t, std::string>>();
    for (int32_t i = 0; i < result->entryCount; ++i) {
        const uint64_t user = result->entries[size_t(i)].user;
        (*names)[user] = PersonaOf(user);
    }
    Steam_FinishRequest(id, [result, names](int32_t requestId) {
        return Steam_BuildDownloadEvent(requestId, *result, [&names](uint64_t user) { return (*names)[user]; });
    });
}

void OnDownloaded(int32_t requestId, const LeaderboardScoresDownloaded_t& report, bool ioFailure) {
    if (!Steam_RequestIsOpen(requestId)) {
        dbg_printf("ERROR: failed to identify context for leaderboard download result\n");
        return;
    }
    auto result = std::make_shared<LeaderboardDownloadResult>();
    if (ioFailure) {
        dbg_printf("Download leaderboard scores: IO Failure\n");
        result->failed = true;
    } else {
        // The reader fetches one entry at a time through the report's handle. It captures by
        // reference, which holds because Steam_FillDownload runs it before returning.
        Steam_FillDownload(*result, report, LibraryBoardName(report.board),
                           [&](int32_t index, LeaderboardEntry_t& entry, int32_t* details, int32_t maxDetails) {
                               return Steam_Method<bool>(eISteamUserStats_GetDownloadedLeaderboardEntry, eSteamUserStats,
                                                         report.entries, index, &entry, details, maxDetails);
                           });
        dbg_printf("got scores for lb:%s %d entries\n", result->boardName.c_str(), result->entryCount);
    }
    FinishDownload(requestId, std::move(result));
}

void Download(uint64_t handle, int32_t kind, int32_t first, int32_t last, int32_t requestId) {
    const uint64_t call = Steam_Method<uint64_t>(eISteamUserStats_DownloadLeaderboardEntries, eSteamUserStats, handle,
                                                 kind, first, last);
    Steam_BindOnce(1105, sizeof(LeaderboardScoresDownloaded_t), call, [requestId](const void* data, bool ioFailure) {
        OnDownloaded(requestId, *static_cast<const LeaderboardScoresDownloaded_t*>(data), ioFailure);
        return uint64_t(0);
    });
}

void SendQueuedRequest(const QueuedRequest& request, uint64_t handle) {
    const std::string name = LibraryBoardName(handle);
    if (request.upload) {
        dbg_printf("Sending queued LB post: %s, %d \n", name.c_str(), request.score);
        // A queued upload keeps the better score whatever it asked for.
        Upload(handle, kKeepBest, request.score, request.details, request.uploadId);
    } else {
        dbg_printf("Sending queued LB get: %s, %d, %d, %d, %d \n", name.c_str(), request.requestId, request.kind,
                   request.first, request.last);
        Download(handle, request.kind, request.first, request.last, request.requestId);
    }
}

// Sends every waiting request whose board is now found, not just those of the board that has
// arrived. The queue runs newest first, so for one board the latest request goes out first.
void FlushLeaderboardQueue() {
    for (auto it = g_stats.queue.begin(); it != g_stats.queue.end();) {
        const BoardSlot* slot = FindSlot(it->board);
        if (slot && slot->found) {
            // Moved out and erased before it is sent: `it` already points to the next request when
            // the library is called, and the erased node is not read again.
            const QueuedRequest request = std::move(*it);
            it = g_stats.queue.erase(it);
            SendQueuedRequest(request, slot->handle);
        } else {
            ++it;
        }
    }
}

// For a board that was not found, downloads are answered with a failed event, because their
// request ids are open and must be finished; uploads have no open request and are just removed.
// One failed result serves all the downloads, as it is only read.
void DropQueuedRequests(const std::string& name) {
    auto failed = std::make_shared<LeaderboardDownloadResult>();
    failed->failed = true;
    for (auto it = g_stats.queue.begin(); it != g_stats.queue.end();) {
        if (it->board != name) {
            ++it;
            continue;
        }
        if (!it->upload) FinishDownload(it->requestId, failed);
        it = g_stats.queue.erase(it);
    }
}

// ---- look-ups ----

struct FindCall {
    std::string name;
    bool create;
    int32_t sortMethod, displayType;
};

uint64_t CallFind(const FindCall& find) {
    if (find.create) {
        return Steam_Method<uint64_t>(eISteamUserStats_FindOrCreateLeaderboard, eSteamUserStats, find.name.c_str(),
                                      find.sortMethod, find.displayType);
    }
    return Steam_Method<uint64_t>(eISteamUserStats_FindLeaderboard, eSteamUserStats, find.name.c_str());
}

// Gives the call to wait for again after an I/O failure, else 0.
uint64_t OnFound(const FindCall& find, const LeaderboardFindResult_t& result, bool ioFailure) {
    BoardSlot* slot = FindSlot(find.name);
    if (!slot) {
        dbg_printf("ERROR: failed to find entry for leaderboard: %s\n", find.name.c_str());
        return 0;
    }
    if (ioFailure) {
        dbg_printf("IO Error finding leaderboard \"%s\" - retrying\n", find.name.c_str());
        return CallFind(find);
    }
    if (result.found) {
        dbg_printf("found leaderboard: %s\n", find.name.c_str());
        // Both fields are set before the flush, which sends only for slots marked found and reads
        // the handle from them.
        slot->found = true;
        slot->handle = result.board;
        FlushLeaderboardQueue();
    } else {
        dbg_printf("Failed to find leaderboard \"%s\"\n", find.name.c_str());
        DropQueuedRequests(find.name);
        RemoveSlot(find.name);
    }
    return 0;
}

void StartFind(const FindCall& find) {
    // The handler keeps its own copy of `find`, so a retry after an I/O failure repeats the same
    // name, kind and settings; the call OnFound returns is the next one waited for, and 0 ends the
    // wait.
    Steam_BindOnce(1104, sizeof(LeaderboardFindResult_t), CallFind(find), [find](const void* data, bool ioFailure) {
        return OnFound(find, *static_cast<const LeaderboardFindResult_t*>(data), ioFailure);
    });
}

// The found board's handle; nothing while it is being looked up (a look-up starts for a new name).
std::optional<uint64_t> FindLeaderboard(const std::string& name) {
    if (const BoardSlot* slot = FindSlot(name)) {
        if (slot->found) return slot->handle;
        return std::nullopt;
    }
    // The slot comes before the look-up: OnFound gives up on a name without one, and a second
    // request made meanwhile sees the slot and starts no other look-up.
    AddLeaderboardSlot(name, false);
    StartFind({name, false, 0, 0});
    return std::nullopt;
}

// Starts a creating look-up at most once per slot. A board found or already being created is left
// as it is, so the given sort method and display type then have no effect; a board that is only
// being looked up gets a creating look-up besides the running one.
void FindOrCreateLeaderboard(const std::string& name, int32_t sortMethod, int32_t displayType) {
    BoardSlot* slot = FindSlot(name);
    if (slot && (slot->found || slot->createRequested)) return;
    if (slot) {
        slot->createRequested = true;
    } else {
        AddLeaderboardSlot(name, true);
    }
    StartFind({name, true, sortMethod, displayType});
}

// The first bytes written to the buffer as int32 details, the last one padded with zero bytes.
std::vector<int32_t> BufferDetails(int32_t index) {
    const IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        dbg_printf("buffer index %d does not exist - no data will be uploaded\n", index);
        return {};
    }
    int32_t count = buffer->m_cursor;
    if (count <= 0) return {};
    if (count > kSteamMaxDetailBytes) {
        dbg_printf("steam_upload_score_buffer: requested upload of %d bytes was truncated to max of %d bytes\n", count,
                   kSteamMaxDetailBytes);
        count = kSteamMaxDetailBytes;
    }
    uint8_t bytes[kSteamMaxDetailBytes] = {};
    // Copied through a zeroed array, and no more than the buffer holds, so the tail is zero: 6
    // bytes give (6 + 3) / 4 = 2 details, the second with two zero bytes at its end.
    std::memcpy(bytes, buffer->GetData(), size_t(std::min(count, buffer->m_size)));
    std::vector<int32_t> details(size_t((count + 3) / 4));
    std::memcpy(details.data(), bytes, details.size() * sizeof(int32_t));
    return details;
}

}  // namespace

// ---- the module ----

void Steam_UserStats_Init() {
    // Fresh state first, so nothing of an earlier run remains and upload ids start at 1 again. The
    // receivers are in place before the statistics are requested, whose arrival (1101) sets
    // `ready`.
    g_stats = StatsState{};
    g_stats.callbacks.push_back(std::make_unique<Steam_Callback>(1102, int32_t(sizeof(UserStatsStored_t)), OnStatsStored));
    g_stats.callbacks.push_back(
        std::make_unique<Steam_Callback>(1103, int32_t(sizeof(UserAchievementStored_t)), OnAchievementStored));
    g_stats.callbacks.push_back(std::make_unique<Steam_Callback>(1101, int32_t(sizeof(UserStatsReceived_t)), OnStatsReceived));
    g_stats.boards.reserve(kBoardSlotsStep);
    if (Steam_GetInterface(eSteamUserStats)) Steam_Method<bool>(eISteamUserStats_RequestCurrentStats, eSteamUserStats);
}

// Replacing the state frees the callback objects and forgets boards and queue, so requests still
// waiting for a board end without an event.
void Steam_UserStats_Shutdown() { g_stats = StatsState{}; }

// Gathers a frame's changes into one store: three achievements set in a frame give a single
// StoreStats call. Steam_Update calls it after the library's callbacks.
void Steam_UserStats_Flush() {
    if (!g_stats.ready || !g_stats.dirty) return;
    dbg_printf("StoreStats called\n");
    // A refused store is tried again next frame.
    g_stats.dirty = !Steam_Method<bool>(eISteamUserStats_StoreStats, eSteamUserStats);
}

bool Steam_StatsReady() { return g_stats.ready; }

// `ready` is tested first, so before the statistics arrive the library is not called and the
// answer is false. The other setters follow the same pattern.
bool Steam_SetAchievement(const char* name) {
    return g_stats.ready && Changed(Steam_Method<bool>(eISteamUserStats_SetAchievement, eSteamUserStats, name));
}

bool Steam_ClearAchievement(const char* name) {
    return g_stats.ready && Changed(Steam_Method<bool>(eISteamUserStats_ClearAchievement, eSteamUserStats, name));
}

bool Steam_GetAchievement(const char* name) {
    bool achieved = false;
    // True needs three things in this order: statistics ready, the library's call succeeding, and
    // `achieved`, which holds an answer only after that call.
    return g_stats.ready && Steam_Method<bool>(eISteamUserStats_GetAchievement, eSteamUserStats, name, &achieved) &&
           achieved;
}

bool Steam_SetStatInt(const char* name, int32_t value) {
    return g_stats.ready && Changed(Steam_Method<bool>(eISteamUserStats_SetStatInt32, eSteamUserStats, name, value));
}

bool Steam_SetStatFloat(const char* name, float value) {
    return g_stats.ready && Changed(Steam_Method<bool>(eISteamUserStats_SetStatFloat, eSteamUserStats, name, value));
}

bool Steam_SetStatAvgRate(const char* name, float count, double sessionLength) {
    return g_stats.ready && Changed(Steam_Method<bool>(eISteamUserStats_UpdateAvgRateStat, eSteamUserStats, name, count,
                                                       sessionLength));
}

int32_t Steam_GetStatInt(const char* name) {
    int32_t value = 0;
    if (!g_stats.ready || !Steam_Method<bool>(eISteamUserStats_GetStatInt32, eSteamUserStats, name, &value)) return 0;
    return value;
}

float Steam_GetStatFloat(const char* name) {
    float value = 0;
    if (!g_stats.ready || !Steam_Method<bool>(eISteamUserStats_GetStatFloat, eSteamUserStats, name, &value)) return 0;
    return value;
}

void Steam_ResetAllStats(bool achievementsToo) {
    if (!g_stats.ready) return;
    Steam_Method<bool>(eISteamUserStats_ResetAllStats, eSteamUserStats, achievementsToo);
    // Set whatever the library answered, unlike the setters, which ask for a store only when the
    // change was accepted.
    g_stats.dirty = true;
}

bool Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) {
    if (!LoggedOn()) {
        dbg_printf("Create leaderboard failed: must be logged on\n");
        return false;
    }
    FindOrCreateLeaderboard(BoardName(name), sortMethod, displayType);
    return true;
}

int32_t Steam_UploadScore(const char* name, int32_t score, int32_t buffer, bool force) {
    if (!LoggedOn()) {
        dbg_printf("Upload score failed: must be logged on\n");
        return -1;
    }
    const int32_t uploadId = g_stats.nextUploadId++;
    // The details are copied out now, so later changes to the buffer do not reach a queued upload;
    // a negative index means no details.
    std::vector<int32_t> details = buffer >= 0 ? BufferDetails(buffer) : std::vector<int32_t>{};
    const std::string board = BoardName(name);
    if (const std::optional<uint64_t> handle = FindLeaderboard(board)) {
        Upload(*handle, force ? kForceUpdate : kKeepBest, score, details, uploadId);
    } else {
        g_stats.queue.push_front(QueuedRequest{board, true, score, uploadId, std::move(details)});
    }
    return uploadId;
}

int32_t Steam_DownloadScores(const char* name, int32_t kind, int32_t first, int32_t last) {
    if (!LoggedOn()) {
        dbg_printf("Download scores failed: must be logged on\n");
        return -1;
    }
    // Opened only after the log-on check, so the -1 answer leaves no open request. From here the
    // id is finished by FinishDownload, reached through the download's callback or through
    // DropQueuedRequests.
    const int32_t requestId = Steam_OpenRequest();
    const std::string board = BoardName(name);
    if (const std::optional<uint64_t> handle = FindLeaderboard(board)) {
        Download(*handle, kind, first, last, requestId);
    } else {
        g_stats.queue.push_front(QueuedRequest{board, false, 0, 0, {}, kind, first, last, requestId});
    }
    return requestId;
}

// ---- the download's event ----

void Steam_FillDownload(LeaderboardDownloadResult& out, const LeaderboardScoresDownloaded_t& report,
                        std::string_view boardName, const SteamEntryReader& read) {
    out.failed = false;
    out.board = report.board;
    out.boardName = std::string(boardName.substr(0, kSteamBoardNameSize - 1));
    out.entryCount = std::clamp(report.entryCount, 0, kSteamMaxEntries);
    for (int32_t i = 0; i < out.entryCount; ++i) {
        LeaderboardEntry_t& entry = out.entries[size_t(i)];
        entry = LeaderboardEntry_t{};
        // A refused read may have written part of the entry, so it is blanked again; the entry
        // keeps its place, which keeps index and count in step.
        if (!read(i, entry, out.details[size_t(i)].data(), kSteamMaxDetails)) entry = LeaderboardEntry_t{};
        entry.detailCount = std::clamp(entry.detailCount, 0, kSteamMaxDetails);
    }
}

std::string Steam_EscapeJsonText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Without the added backslash a quote in a name would end the JSON string early: a"b
        // becomes a\"b, and a\b becomes a\\b.
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Builds the JSON text by hand, one entry per line: name Ann, score 50, rank 1 and no details give
// { "name":"Ann" , "score":50 , "rank":1 }. No entries give an empty list.
std::string Steam_BuildEntriesText(const LeaderboardDownloadResult& result, const SteamNameOf& nameOf) {
    std::string text = "{\n\"entries\": [\n";
    const int32_t count = std::clamp(result.entryCount, 0, kSteamMaxEntries);
    for (int32_t i = 0; i < count; ++i) {
        const LeaderboardEntry_t& entry = result.entries[size_t(i)];
        const std::string name = Steam_EscapeJsonText(nameOf(entry.user));
        // The longest text is 43 characters, with two 11-character numbers such as -2147483648,
        // plus the terminator.
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, " , \"score\":%d , \"rank\":%d", entry.score, entry.globalRank);
        text += "{ \"name\":\"" + name + "\"" + numbers;
        const int32_t details = std::clamp(entry.detailCount, 0, kSteamMaxDetails);
        if (details > 0) {
            text += ", \"data\":\"" + Base64_Encode(result.details[size_t(i)].data(), size_t(details) * sizeof(int32_t)) +
                    "\" }";
        } else {
            text += " }";
        }
        text += i + 1 < count ? ",\n" : "\n";
    }
    return text + "]}";
}

int32_t Steam_BuildDownloadEvent(int32_t id, const LeaderboardDownloadResult& result, const SteamNameOf& nameOf) {
    // The same keys are present as in a successful event, so the game can read them without first
    // asking which kind it got; status is -1 and both texts are replaced by the number 0.
    if (result.failed) {
        return DS_CreateMapFromPairs({{"event_type", 0, "leaderboard_download"},
                                      {"id", double(id), nullptr},
                                      {"status", -1, nullptr},
                                      {"lb_name", 0, nullptr},
                                      {"num_entries", 0, nullptr},
                                      {"entries", 0, nullptr}});
    }
    const std::string entries = Steam_BuildEntriesText(result, nameOf);
    return DS_CreateMapFromPairs({{"event_type", 0, "leaderboard_download"},
                                  {"id", double(id), nullptr},
                                  {"status", 0, nullptr},
                                  {"lb_name", 0, result.boardName.c_str()},
                                  {"num_entries", double(std::clamp(result.entryCount, 0, kSteamMaxEntries)), nullptr},
                                  {"entries", 0, entries.c_str()}});
}
