// Arbitrary bytes through json_decode's text path, then the resulting map back to JSON text.
// Besides not crashing: a decoded map always encodes, and its text decodes again unless the
// "default" wrapper took it past the reader's nesting limit, which a short text cannot reach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/DS_Pool.h"
#include "data/Json_Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t map = Json_DecodeText(text.c_str());
    if (map >= 0) {
        std::string json;
        if (!Json_EncodeMap(map, json) || json.empty()) std::abort();
        if (Json_DecodeToMap(json, -1) < 0 && json.size() < 64) std::abort();
    }
    DS_ResetState();
    return 0;
}
