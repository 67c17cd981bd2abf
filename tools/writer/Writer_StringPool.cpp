/*
 * Gives each distinct text an index and a label on first use, then writes a reference table and
 * the texts those labels mark.
 */
#include "writer/Writer_StringPool.h"

#include "writer/Writer_Body.h"

namespace qxwriter {

uint32_t StringPool::Intern(std::string_view text) {
    std::string key(text);
    if (key.find('\0') != std::string::npos) throw WriterError("a pooled string cannot hold a NUL byte");
    // The current entry count is the candidate index; for a known text try_emplace keeps the old
    // one, so index_ and entries_ stay in step.
    auto [it, added] = index_.try_emplace(key, uint32_t(entries_.size()));
    if (added) entries_.push_back({std::move(key), labels_.New()});
    return it->second;
}

void StringPool::Emit(ChunkBody& body) const {
    body.U32(Count());
    for (const Entry& e : entries_) body.Ref(e.label);
    for (const Entry& e : entries_) {
        if (e.text.size() > UINT32_MAX) throw WriterError("a pooled string is longer than an image can hold");
        body.U32(uint32_t(e.text.size()));
        body.Mark(e.label);
        body.Bytes({reinterpret_cast<const uint8_t*>(e.text.data()), e.text.size()});
        body.U8(0);
    }
}

}  // namespace qxwriter
