// Arbitrary bytes as the achievement cache's file. Besides not crashing or reading past the end,
// the records read must be whole ones from the start of the file: written back they give exactly
// the bytes they were read from, and those read again give the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Achievement_Cache.h"

namespace {

bool Same(const std::vector<AchievementCacheRecord>& a, const std::vector<AchievementCacheRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].value != b[i].value) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<AchievementCacheRecord> records = AchievementCache_Decode(data, size);
    const std::vector<uint8_t> bytes = AchievementCache_Encode(records);
    if (bytes.size() > size || (!bytes.empty() && std::memcmp(bytes.data(), data, bytes.size()) != 0)) std::abort();
    if (!Same(AchievementCache_Decode(bytes.data(), bytes.size()), records)) std::abort();
    return 0;
}
