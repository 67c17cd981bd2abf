// A list of named resources by index, as paths and timelines keep theirs: slots are never removed
// (deleting empties one, every new resource takes a new slot at the end), so an index a script or
// an instance holds never comes to name another resource. Also the reader of a chunk that is such
// a list: a u32 count, u32 record offsets (0 leaves a slot empty), each record starting with its
// name's string reference. Main thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/Image_Reader.h"

// A view from image offset `at` to the end of the chunk; a fault when `at` lies outside it.
inline ImageReader ResourceList_ViewToEnd(const ImageReader& body, uint32_t at, const char* what) {
    return body.View(at, body.End() - std::min(at, body.End()), what);
}

template <typename T>
class ResourceList {
public:
    struct Slot {
        std::unique_ptr<T> item;  // null: an empty slot
        std::string name;
    };

    int32_t Number() const { return int32_t(slots_.size()); }
    bool InRange(int32_t index) const { return index >= 0 && size_t(index) < slots_.size(); }
    // Null when out of range or empty.
    T* Data(int32_t index) const { return InRange(index) ? slots_[size_t(index)].item.get() : nullptr; }
    const char* Name(int32_t index) const { return Data(index) ? slots_[size_t(index)].name.c_str() : "<undefined>"; }
    int32_t Find(const char* name) const {
        if (!name) return -1;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].item && slots_[i].name == name) return int32_t(i);
        return -1;
    }
    // A new slot at the end, named `prefix` and its index; the index.
    int32_t Add(std::unique_ptr<T> item, const char* prefix) {
        const auto index = int32_t(slots_.size());
        slots_.push_back({std::move(item), prefix + std::to_string(index)});
        return index;
    }
    // The slot at an index in range, empty or not.
    Slot& At(int32_t index) { return slots_[size_t(index)]; }
    bool Delete(int32_t index) {
        if (!Data(index)) return false;
        slots_[size_t(index)] = Slot{};
        return true;
    }
    void Clear() { slots_.clear(); }

    // Reads the chunk's slots: each record is a view from its offset to the chunk's end, checked
    // to hold `headerBytes`; `read(item, record, body)` reads what follows the name. A fault anywhere
    // leaves the list empty.
    template <typename Read>
    void Load(ImageReader& body, uint32_t headerBytes, const char* what, Read read) {
        Clear();
        const uint32_t count = body.U32();
        if (!body.Fits(count, 4, what)) return;
        std::vector<Slot> slots(count);
        for (Slot& slot : slots) {
            const uint32_t at = body.U32();
            if (at == 0) continue;
            ImageReader record = ResourceList_ViewToEnd(body, at, what);
            if (!record.Fits(1, headerBytes, what)) return;
            const char* name = record.String();
            slot.name = name ? name : "";
            slot.item = std::make_unique<T>();
            read(*slot.item, record, body);
            if (!body.Ok()) return;
        }
        slots_ = std::move(slots);
    }

private:
    std::vector<Slot> slots_;
};
