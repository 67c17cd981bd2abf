#include "writer/Writer_DebugInfo.h"

#include "writer/Writer_Image.h"

namespace qxwriter {

std::vector<uint8_t> BuildDebugInfo(const std::vector<DebugUnitInfo>& units) {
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
        lines.U32(uint32_t(2 * units[k].lines.size()));
        for (const auto& [offset, position] : units[k].lines) {
            lines.U32(offset);
            lines.U32(position);
        }
    }
    ChunkBody& sources = file.AddChunk("SCPT");
    sources.U32(uint32_t(units.size()));
    std::vector<Label> records;
    for (const DebugUnitInfo& unit : units) {
        records.push_back(file.NewLabel());
        if (unit.source) sources.Ref(records.back());
        else sources.U32(0);
    }
    for (size_t k = 0; k < units.size(); ++k) {
        if (!units[k].source) continue;
        const Label text = file.NewLabel();
        sources.Mark(records[k]);
        sources.Ref(text);
        sources.Mark(text);
        const std::string& s = *units[k].source;
        sources.Bytes({reinterpret_cast<const uint8_t*>(s.c_str()), s.size() + 1});
    }
    return file.Build();
}

}  // namespace qxwriter
