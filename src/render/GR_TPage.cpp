// The table of texture-page entries and their handles.
#include "render/GR_TPage.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "image/Image_Data.h"

namespace {

constexpr uint32_t kRecordSize = 22;
constexpr uint32_t kPageAt = 20;
constexpr int32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerations = 2047;  // 1..2047: the handle stays a positive int32 of at least 2^20
static_assert((1 << kIndexBits) >= GR_TPE_HANDLE_MIN);

// Each place counts its own generations, and a place whose generations are spent is never used
// again: a handle, once its entry is freed, names nothing for good.
struct Place {
    TexturePageEntry entry;
    uint32_t generation = 0;   // the latest handed out here; 0 before the first
    bool live = false;
    uint32_t imageOffset = 0;  // 0 for a run-time entry
};

struct TPageState {
    // Places keep their addresses: entries are handed out by address.
    std::vector<std::unique_ptr<Place>> places;
    std::vector<uint32_t> freePlaces;
    std::unordered_map<uint32_t, int32_t> byImageOffset;
    int32_t live = 0;
    bool pagesPending = false;  // some image entry still counts the image's pages
};
// Never destroyed: resources free their entries from their own destructors, some of which run
// at exit after this file's statics would be gone, and the places outlive every reset.
TPageState& g_tpage = *new TPageState;

int16_t I16At(const std::vector<uint8_t>& bytes, uint32_t at) {
    return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
}

bool ImageHolds(uint32_t offset) {
    const std::vector<uint8_t>& bytes = Runner_Image().bytes;
    return offset > 0 && uint64_t(offset) + kRecordSize <= bytes.size();
}

TexturePageEntry ReadImageRecord(uint32_t offset) {
    const std::vector<uint8_t>& bytes = Runner_Image().bytes;
    int16_t field[11];
    for (uint32_t i = 0; i < 11; ++i) field[i] = I16At(bytes, offset + 2 * i);
    return {field[0], field[1], field[2], field[3], field[4], field[5],
            field[6], field[7], field[8], field[9], field[10]};
}

// The texture pages are made after the resources that name them were read; once they exist the
// image's record holds the page's texture slot.
bool PagesMade() { return !Runner_Image().textureIds.empty(); }

Place* Live(int64_t handle) {
    if (handle < GR_TPE_HANDLE_MIN || handle > INT32_MAX) return nullptr;
    const uint32_t index = uint32_t(handle) & kIndexMask;
    const uint32_t generation = uint32_t(handle) >> kIndexBits;
    if (index >= g_tpage.places.size()) return nullptr;
    Place* place = g_tpage.places[index].get();
    return place->live && place->generation == generation ? place : nullptr;
}

// The place's entry is gone; the place takes another unless its generations are spent.
void Vacate(uint32_t index) {
    Place& place = *g_tpage.places[index];
    place.entry = TexturePageEntry{};
    place.live = false;
    place.imageOffset = 0;
    if (place.generation < kGenerations) g_tpage.freePlaces.push_back(index);
}

int32_t Register(const TexturePageEntry& entry, uint32_t imageOffset) {
    TPageState& t = g_tpage;
    uint32_t index;
    if (!t.freePlaces.empty()) {
        index = t.freePlaces.back();
        t.freePlaces.pop_back();
    } else {
        if (t.places.size() > kIndexMask) return -1;
        index = uint32_t(t.places.size());
        t.places.push_back(std::make_unique<Place>());
    }
    Place& place = *t.places[index];
    place.entry = entry;
    ++place.generation;
    place.live = true;
    place.imageOffset = imageOffset;
    if (imageOffset != 0 && !PagesMade()) t.pagesPending = true;
    ++t.live;
    return int32_t(place.generation << kIndexBits | index);
}

// Once the pages exist, every image entry read before takes its page from the patched record.
void ResolvePendingPages() {
    if (!g_tpage.pagesPending || !PagesMade()) return;
    g_tpage.pagesPending = false;
    for (const std::unique_ptr<Place>& place : g_tpage.places)
        if (place->live && place->imageOffset != 0 && ImageHolds(place->imageOffset))
            place->entry.page = I16At(Runner_Image().bytes, place->imageOffset + kPageAt);
}

}  // namespace

int32_t GR_TPE_PageSlot(const TexturePageEntry& entry) {
    ResolvePendingPages();
    return int32_t(uint16_t(entry.page));
}

int32_t GR_TPE_Add(const TexturePageEntry& entry) { return Register(entry, 0); }

int32_t GR_TPE_FromImage(uint32_t offset) {
    const auto known = g_tpage.byImageOffset.find(offset);
    if (known != g_tpage.byImageOffset.end()) return known->second;
    if (!ImageHolds(offset)) return -1;
    const int32_t handle = Register(ReadImageRecord(offset), offset);
    if (handle != -1) g_tpage.byImageOffset.emplace(offset, handle);
    return handle;
}

TexturePageEntry* GR_TPE_Get(int64_t handle) {
    Place* place = Live(handle);
    if (!place) return nullptr;
    ResolvePendingPages();
    return &place->entry;
}

void GR_TPE_Free(int64_t handle) {
    Place* place = Live(handle);
    if (!place) return;
    if (place->imageOffset != 0) g_tpage.byImageOffset.erase(place->imageOffset);
    Vacate(uint32_t(handle) & kIndexMask);
    --g_tpage.live;
}

int32_t GR_TPE_Count() { return g_tpage.live; }

// The places stay with their generations: a handle kept from before the reset must not name an
// entry made after it.
void GR_TPE_ResetState() {
    std::vector<std::unique_ptr<Place>> places = std::move(g_tpage.places);
    g_tpage = TPageState{};
    g_tpage.places = std::move(places);
    for (uint32_t index = uint32_t(g_tpage.places.size()); index-- > 0;) Vacate(index);
}
