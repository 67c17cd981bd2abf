// Arbitrary text through the INI parser. Besides not crashing, what the writer makes of a parsed
// INI must parse back to the same sections, keys and values, and the lookups must find every
// entry the INI holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "data/Ini_File.h"

namespace {

using Contents = std::map<std::pair<std::string, std::string>, std::string>;

Contents ContentsOf(const IniFile& ini) {
    Contents contents;
    for (const IniSection& section : ini.Sections()) {
        for (const IniEntry& entry : section.entries) {
            if (!contents.emplace(std::make_pair(section.name, entry.key), entry.value).second) std::abort();
            if (ini.FindKey(section.name, entry.key) != &entry) std::abort();
        }
    }
    return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    IniFile first;
    first.LoadFromString(text);
    const Contents contents = ContentsOf(first);

    IniFile second;
    second.LoadFromString(first.Save());
    if (ContentsOf(second) != contents || second.Sections().size() != first.Sections().size()) std::abort();

    // Writing back every value the parser gave must be accepted.
    for (const auto& [place, value] : contents) {
        if (!second.WriteString(place.first, place.second, value)) std::abort();
    }
    return 0;
}
