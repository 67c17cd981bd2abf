/*
 * Builds a separate image with the line tables, source texts and instance names for debugging.
 * "DBGI" gets one block per unit, and "SCPT" gets the units' sources in the same order, so one
 * index serves both. References are resolved by Build at the end, after the last chunk has been
 * added.
 */
#include "writer/Writer_DebugInfo.h"

#include "writer/Writer_Image.h"

namespace qxwriter {

namespace {

// A count, a table of record offsets (0 for none), and each record naming its text.
void AddTexts(ImageWriter& file, const char* tag, const std::vector<std::optional<std::string>>& texts) {
    ChunkBody& body = file.AddChunk(tag);
    body.U32(uint32_t(texts.size()));
    std::vector<Label> records;
    for (const std::optional<std::string>& text : texts) {
        // Absent texts get a label too, which stays unused, so that records[k] matches texts[k] in
        // the second loop.
        records.push_back(file.NewLabel());
        if (text)
            body.Ref(records.back());
        else
            body.U32(0);
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        if (!texts[k]) continue;
        const Label at = file.NewLabel();
        body.Mark(records[k]);
        // The record is a single word pointing just behind itself: at offset 100 it stores 104,
        // where the text starts.
        body.Ref(at);
        body.Mark(at);
        const std::string& s = *texts[k];
        // The text is stored in place and not in the string pool; the extra byte is its
        // terminator.
        body.Bytes({reinterpret_cast<const uint8_t*>(s.c_str()), s.size() + 1});
    }
}

}  // namespace

std::vector<uint8_t> BuildDebugInfo(const std::vector<DebugUnitInfo>& units,
                                    const std::vector<std::optional<std::string>>& instanceNames) {
    ImageWriter file;
    ChunkBody& lines = file.AddChunk("DBGI");
    lines.U32(uint32_t(units.size()));
    std::vector<Label> blocks;
    for (size_t k = 0; k < units.size(); ++k) {
        blocks.push_back(file.NewLabel());
        lines.Ref(blocks.back());
    }
    for (size_t k = 0; k < units.size(); ++k) {
        lines.Mark(blocks[k]);
        // Counts words, not pairs: three lines store 6, followed by 24 bytes.
        lines.U32(uint32_t(2 * units[k].lines.size()));
        for (const auto& [offset, position] : units[k].lines) {
            lines.U32(offset);
            lines.U32(position);
        }
    }
    std::vector<std::optional<std::string>> sources;
    for (const DebugUnitInfo& unit : units) sources.push_back(unit.source);
    AddTexts(file, "SCPT", sources);
    // An empty list leaves the chunk out, while a list holding only absent names still writes it.
    if (!instanceNames.empty()) AddTexts(file, "INST", instanceNames);
    return file.Build();
}

}  // namespace qxwriter
