// The debug-information file that comes beside a bytecode game: "DBGI" gives each code unit a
// line block (pairs of an instruction's byte offset and a position in the unit's source text),
// "SCPT" each unit's source text. Offsets are file offsets.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qxwriter {

struct DebugUnitInfo {
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // {code offset, source position}
    std::optional<std::string> source;                 // none: the unit's entry is 0
};

// The whole file, a "FORM" of "DBGI" and "SCPT" with one entry per unit in code index order, and
// when names are given "INST": the names of instance creation codes, numbered across every room's
// instances, each entry a record naming its text as "SCPT"'s do (none: the entry is 0).
std::vector<uint8_t> BuildDebugInfo(const std::vector<DebugUnitInfo>& units,
                                    const std::vector<std::optional<std::string>>& instanceNames = {});

}  // namespace qxwriter
