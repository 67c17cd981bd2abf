// A resource list addressed by index, each slot a record and its name: what backgrounds and
// fonts keep. A deleted slot stays empty and indices never move; new records go at the end.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Format_Number.h"
#include "image/Image_Reader.h"

template <typename Record>
class AssetList {
public:
    int32_t Count() const { return int32_t(records_.size()); }
    bool InRange(int32_t index) const { return index >= 0 && index < Count(); }
    bool IsValid(int32_t index) const { return InRange(index) && records_[size_t(index)]; }
    // Null out of range or for an empty slot.
    Record* Get(int32_t index) const { return InRange(index) ? records_[size_t(index)].get() : nullptr; }
    const char* GetName(int32_t index) const {
        return IsValid(index) && names_[size_t(index)] ? names_[size_t(index)]->c_str() : "<undefined>";
    }
    // The first slot holding a record of exactly that name; -1 when none.
    int32_t FindByName(const char* name) const {
        for (size_t i = 0; name && i < records_.size(); ++i)
            if (records_[i] && names_[i] && *names_[i] == name) return int32_t(i);
        return -1;
    }

    // A new last slot, named by `format` (one "%d") with its index; the index.
    int32_t Append(std::unique_ptr<Record> record, const char* format) {
        const int32_t index = Count();
        records_.push_back(std::move(record));
        names_.push_back(Format_Printf(format, index));
        return index;
    }
    // The record of a slot in range, made when the slot is empty. Its name stays as it was.
    Record& Refill(int32_t index) {
        std::unique_ptr<Record>& record = records_[size_t(index)];
        if (!record) record = std::make_unique<Record>();
        return *record;
    }
    // Puts a record into a slot in range; the slot's name stays.
    void Replace(int32_t index, std::unique_ptr<Record> record) { records_[size_t(index)] = std::move(record); }
    bool Delete(int32_t index) {
        if (!IsValid(index)) return false;
        records_[size_t(index)].reset();
        names_[size_t(index)].reset();
        return true;
    }
    void Clear() {
        records_.clear();
        records_.shrink_to_fit();
        names_.clear();
        names_.shrink_to_fit();
    }
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const std::unique_ptr<Record>& record : records_)
            if (record) visit(*record);
    }

    // Reads a chunk that is a u32 count, that many entry offsets (0: an empty slot) and the
    // entries, each starting with the offset of its name. `read` fills a new record from a reader
    // on `body` with its cursor at the entry; a damaged entry faults the reader and ends the load.
    template <typename Read>
    void LoadTable(ImageReader& body, const char* what, Read read) {
        const uint32_t count = body.U32();
        if (!body.Fits(count, 4, what)) return;
        Clear();
        records_.resize(count);
        names_.resize(count);
        for (uint32_t i = 0; i < count && body.Ok(); ++i) {
            const uint32_t at = body.U32();
            if (at == 0) continue;
            ImageReader entry = body;
            entry.Seek(at);
            auto record = std::make_unique<Record>();
            read(*record, entry);
            if (!body.Ok()) return;
            const char* name = body.StringAt(body.U32At(at));
            names_[i] = std::string(name ? name : "");
            records_[i] = std::move(record);
        }
    }

private:
    std::vector<std::unique_ptr<Record>> records_;
    std::vector<std::optional<std::string>> names_;  // empty for an empty slot
};
