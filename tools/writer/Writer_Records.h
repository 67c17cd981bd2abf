// Chunks and records that are a table of record offsets followed by the records: an empty slot
// is offset 0.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "writer/Writer_Body.h"
#include "writer/Writer_Image.h"

namespace qxwriter {

// Writes a u32 count, the offset of each record (0 for an empty slot), then each record.
template <typename Record, typename WriteRecord>
void WriteRecordTable(ImageWriter& image, ChunkBody& body, const std::vector<std::optional<Record>>& records,
                      WriteRecord write) {
    std::vector<Label> labels;
    body.U32(uint32_t(records.size()));
    for (const std::optional<Record>& record : records) {
        labels.push_back(image.NewLabel());
        if (record) body.Ref(labels.back());
        else body.U32(0);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        body.Mark(labels[i]);
        write(body, *records[i]);
    }
}

template <typename Record, typename WriteRecord>
ChunkBody& AddRecordTableChunk(ImageWriter& image, const char* tag, const std::vector<std::optional<Record>>& records,
                               WriteRecord write) {
    ChunkBody& body = image.AddChunk(tag);
    WriteRecordTable(image, body, records, write);
    return body;
}

}  // namespace qxwriter
