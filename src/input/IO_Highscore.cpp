// The highscore table: ten places kept sorted high to low, and their file.
#include "input/IO_Highscore.h"

#include <array>
#include <cstring>
#include <optional>

#include "core/MemoryManager.h"
#include "core/Text_Support.h"
#include "data/LoadSave_Files.h"
#include "data/LoadSave_Paths.h"
#include "render/GR_Text.h"

namespace {

struct HighscoreEntry {
    // Unset and empty differ for readers: Score_GetName returns null for an unset name and "" for
    // an empty one. Both are written to the file as length 0, so both come back unset.
    std::optional<std::string> name;
    int32_t value = 0;
};

struct ScoreState {
    std::array<HighscoreEntry, kScorePlaces> places;
    // Raised by Score_Insert alone; Score_SetEntry and Score_Clear leave it as it is, so filling
    // the table with defaults causes no save.
    bool changed = false;
    HighscoreSettings settings;
} g_score;

constexpr uint32_t kMagic = 0x43534948;  // "HISC"
constexpr uint8_t kPadByte = 0xF0;
constexpr const char* kFileName = "hiscore.dat";

bool ValidPlace(int32_t place) { return place >= 1 && place <= kScorePlaces; }

// At most kScoreNameMax bytes, never ending inside a UTF-8 sequence.
std::string CutName(const char* name) {
    std::string cut(name);
    Text_CutUtf8(cut, kScoreNameMax);
    return cut;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// Reads little-endian fields from the file image without ever passing its end.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    // Written as a subtraction so that a huge count cannot wrap round; this relies on `at` staying
    // within `size`, so check before advancing it.
    bool Has(size_t count) const { return count <= size - at; }
    bool U32(uint32_t& value) {
        if (!Has(4)) return false;
        value = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                uint32_t(data[at + 3]) << 24;
        at += 4;
        return true;
    }
};

// Rounds up to the next multiple of 4: 5 gives 8, while 0 and 8 stay as they are.
size_t Padded(size_t length) { return (length + 3) & ~size_t(3); }

}  // namespace

// Overwrites the place without sorting, so keeping the order is up to the caller. A null name is
// stored as an empty one, not as unset.
void Score_SetEntry(int32_t place, const char* name, int32_t value) {
    if (!ValidPlace(place)) return;
    HighscoreEntry& entry = g_score.places[size_t(place - 1)];
    entry.name = CutName(name ? name : "");
    entry.value = value;
}

int32_t Score_GetValue(int32_t place) { return ValidPlace(place) ? g_score.places[size_t(place - 1)].value : 0; }

// The pointer leads into the table itself, so it holds only until the place is next written.
const char* Score_GetName(int32_t place) {
    if (!ValidPlace(place)) return nullptr;
    const auto& name = g_score.places[size_t(place - 1)].name;
    return name ? name->c_str() : nullptr;
}

void Score_Insert(const char* name, int32_t value) {
    auto& places = g_score.places;
    // Equal scores count as better, so a newcomer goes below its ties: 40 put into 50, 40, 30
    // lands at index 2.
    size_t p = 0;
    while (p < places.size() && places[p].value >= value) ++p;
    if (p == places.size()) return;
    // Runs from the bottom up so that each entry moves down one before its slot is overwritten;
    // the last entry drops out.
    for (size_t i = places.size() - 1; i > p; --i) places[i] = std::move(places[i - 1]);
    places[p].name = name ? std::optional<std::string>(CutName(name)) : std::nullopt;
    places[p].value = value;
    g_score.changed = true;
}

void Score_Clear() {
    // A copy: the setting may be replaced while the places are filled.
    const std::string empty = g_score.settings.emptyName;
    for (int32_t place = 1; place <= kScorePlaces; ++place) Score_SetEntry(place, empty.c_str(), 0);
}

void Score_Reset() { Score_Clear(); }
bool Score_Changed() { return g_score.changed; }

std::vector<uint8_t> Score_Encode() {
    std::vector<uint8_t> out;
    PutU32(out, kMagic);
    // Room for the total length, filled in once the records are written and the size is known.
    PutU32(out, 0);
    for (const HighscoreEntry& entry : g_score.places) {
        const std::string& name = entry.name ? *entry.name : std::string();
        PutU32(out, uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        // `out` has already grown by the name, so the difference is just the padding: a 5-byte
        // name adds 3 bytes.
        out.resize(out.size() + Padded(name.size()) - name.size(), kPadByte);
        PutU32(out, name.empty() ? 0 : uint32_t(entry.value));
    }
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(total >> (8 * i));
    g_score.changed = false;
    return out;
}

bool Score_Decode(const uint8_t* data, size_t size) {
    g_score.changed = false;
    Reader in{data, size};
    uint32_t magic = 0;
    uint32_t total = 0;
    if (!in.U32(magic) || !in.U32(total) || magic != kMagic || total > size) return false;
    // Every record is checked before any place changes, so a damaged file leaves the table whole.
    std::array<HighscoreEntry, kScorePlaces> read;
    for (HighscoreEntry& entry : read) {
        uint32_t length = 0;
        uint32_t value = 0;
        // The limit is tested first, which keeps the rounding in Padded from overflowing on a huge
        // length.
        if (!in.U32(length) || length > uint32_t(kScoreNameMax) || !in.Has(Padded(length))) return false;
        if (length > 0) entry.name = std::string(reinterpret_cast<const char*>(data + in.at), length);
        in.at += Padded(length);
        if (!in.U32(value)) return false;
        entry.value = int32_t(value);
    }
    g_score.places = std::move(read);
    return true;
}

void Score_WriteFile(const char* name) {
    const std::vector<uint8_t> image = Score_Encode();
    // A file that cannot be written is skipped: the table stays in memory.
    LoadSave_WriteFile(name, image.data(), int32_t(image.size()));
}

void Score_ReadFile(const char* name) {
    int32_t size = 0;
    // Without a save area there is no file to read, and asking for one would only log a refusal.
    uint8_t* data = LoadSave_GetSavePrePend().empty() ? nullptr : LoadSave_ReadSaveFile(name, &size);
    if (!data) {
        g_score.changed = false;
        return;
    }
    Score_Decode(data, size_t(size));
    // The read hands over a buffer that is released here, whether or not the image was accepted.
    MemoryManager_Free(data);
}

void Score_Load() { Score_ReadFile(kFileName); }

void Score_Save() {
    if (g_score.changed) Score_WriteFile(kFileName);
}

void Score_Show(int32_t) {}

void Score_Draw(float x1, float y1, float x2, float y2) {
    // Whole pixels: y1 = 100 and y2 = 405 give rows 30 apart, the last at 370.
    const int32_t step = (int32_t(y2) - int32_t(y1)) / kScorePlaces;
    int32_t y = int32_t(y1);
    for (int32_t place = 1; place <= kScorePlaces; ++place) {
        GR_Text_Draw(float(int32_t(x1)), float(y), Score_GetName(place), -1, -1);
        char value[256];
        std::snprintf(value, sizeof value, "%d", Score_GetValue(place));
        GR_Text_Draw(float(int32_t(x2) - GR_Text_Width(value, -1, -1)), float(y), value, -1, -1);
        y += step;
    }
}

HighscoreSettings& Score_Settings() { return g_score.settings; }

void Score_ResetAll() {
    // The settings must be fresh before the places are filled, because Score_Clear takes the empty
    // name from them.
    g_score = ScoreState{};
    Score_Reset();
}
