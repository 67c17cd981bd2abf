// Arbitrary downloaded leaderboard entries, as another player's data reaches the game through the
// store's library: a reported count, and per entry whatever the library writes (any detail count,
// details up to the room it was given, any user), through the entry reading, the entries text
// and the event's map. The count stays within 100, each entry's details within 64, and the text
// holds exactly one line per kept entry.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/DS_Map.h"
#include "platform/Steam_UserStats.h"

namespace {

// Reads the input front to back; zeros once it runs out.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <class T>
    T Take() {
        T value{};
        const size_t n = std::min(sizeof(T), size_ - at_);
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }
    std::string Text() {
        const size_t n = std::min<size_t>(Take<uint8_t>(), size_ - at_);
        std::string text(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    LeaderboardScoresDownloaded_t report{};
    report.board = input.Take<uint64_t>();
    report.entryCount = input.Take<int32_t>();
    const std::string boardName = input.Text();
    const std::string persona = input.Text();

    LeaderboardDownloadResult result;
    Steam_FillDownload(result, report, boardName, [&](int32_t, LeaderboardEntry_t& entry, int32_t* details, int32_t room) {
        if (room != kSteamMaxDetails) std::abort();
        entry = input.Take<LeaderboardEntry_t>();
        const int32_t written = std::clamp(entry.detailCount, 0, room);
        for (int32_t k = 0; k < written; ++k) details[k] = input.Take<int32_t>();
        return input.Take<uint8_t>() != 0;
    });
    if (result.entryCount < 0 || result.entryCount > kSteamMaxEntries) std::abort();
    if (result.boardName.size() >= size_t(kSteamBoardNameSize)) std::abort();
    for (int32_t i = 0; i < result.entryCount; ++i) {
        const int32_t details = result.entries[size_t(i)].detailCount;
        if (details < 0 || details > kSteamMaxDetails) std::abort();
    }

    const auto nameOf = [&](uint64_t user) { return (user & 1) ? persona : std::to_string(user); };
    const std::string text = Steam_BuildEntriesText(result, nameOf);
    if (std::count(text.begin(), text.end(), '\n') != 2 + result.entryCount) {
        // A persona name may hold line ends of its own.
        if (persona.find('\n') == std::string::npos) std::abort();
    }
    const int32_t map = Steam_BuildDownloadEvent(input.Take<int32_t>(), result, nameOf);
    DS_MapDestroy(map);
    return 0;
}
