// The image's strings, each stored once; emitted as the body of the "STRG" chunk.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "writer/Writer_Label.h"

namespace qxwriter {

class ChunkBody;

class StringPool {
public:
    explicit StringPool(LabelSource& labels) : labels_(labels) {}
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // The text's index in the pool's table (its first use decides it); the same text gives the
    // same index. Text holding a NUL byte is refused: its length and its terminator would disagree.
    uint32_t Intern(std::string_view text);
    // The label of the text itself (the byte after its length), which string references point at.
    Label TextLabel(uint32_t index) const { return entries_.at(index).label; }
    uint32_t Count() const { return uint32_t(entries_.size()); }

    // u32 count, the count string references in index order, then each text as u32 byte length,
    // the bytes and a NUL.
    void Emit(ChunkBody& body) const;

private:
    struct Entry {
        std::string text;
        Label label;
    };
    LabelSource& labels_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, uint32_t> index_;
};

}  // namespace qxwriter
